#pragma once

// Plain sockets to 127.0.0.1, for what no well-behaved client library would
// send. Every wait is bounded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace servertest {

class TRaw {
 public:
  // Connects, from `from` (an address of 127/8) if given; Ok() says whether it did.
  // A `receiveBuffer` above 0 sets the socket's SO_RCVBUF before it connects.
  // A `fromPort` above 0 is the port it connects from; such a socket ends
  // with a reset, leaving no TIME_WAIT to hold the port.
  explicit TRaw(uint16_t port, const std::string& from = "", int receiveBuffer = 0,
                uint16_t fromPort = 0);
  ~TRaw();
  TRaw(const TRaw&) = delete;
  TRaw& operator=(const TRaw&) = delete;
  bool Ok() const { return Fd >= 0; }
  bool Send(std::string_view bytes);
  // Reads until the server ends the connection or `ms` pass; true if it ended.
  bool ReadToEnd(int ms = 5000);
  // Reads until `text` has come, the connection ends or `ms` pass.
  bool ReadUntil(std::string_view text, int ms = 5000);
  // Reads what has come within `ms`, once; false if nothing came or it ended.
  bool ReadSome(int ms);
  const std::string& Got() const { return Received; }

 private:
  int Fd = -1;
  std::string Received;
};

struct THttpReply {
  int Status = 0;  // 0: no answer
  std::string Head;
  std::string Body;
};
// `request` (a whole HTTP request) on a connection of its own.
THttpReply Http(uint16_t port, const std::string& request, const std::string& from = "");
THttpReply Get(uint16_t port, const std::string& target, const std::string& extraHeaders = "");
// A WebSocket frame as a client sends it (masked): `first` is the FIN bit
// and opcode byte (0x82 a whole binary message, 0x02 its first part, 0x00 a
// continuation, 0x88 close, 0x89 ping, 0x8a pong).
std::string ClientFrame(uint8_t first, std::string_view payload);
// The server's frames in `bytes` (unmasked), each its first byte and payload;
// a frame cut short at the end is left out.
struct TServerFrame {
  uint8_t First = 0;
  std::string Payload;
};
std::vector<TServerFrame> ServerFrames(std::string_view bytes);
// A PROXY protocol v2 header naming `address` (IPv4 or IPv6) as the client.
std::string ProxyHeader(const std::string& address);
// The opening of a table's socket, as a browser asks for it.
std::string UpgradeRequest(const std::string& code,
                           const std::string& key = "dGhlIHNhbXBsZSBub25jZQ==");

// A new table's code; empty if refused (the status in `status`).
std::string CreateTable(uint16_t port, int* status = nullptr, const std::string& from = "");

}  // namespace servertest
