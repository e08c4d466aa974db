#pragma once

// Plain sockets to 127.0.0.1, for what no well-behaved client library would
// send. Every wait is bounded.
#include <cstdint>
#include <string>
#include <string_view>

namespace servertest {

class TRaw {
 public:
  // Connects, from `from` (an address of 127/8) if given; Ok() says whether it did.
  explicit TRaw(uint16_t port, const std::string& from = "");
  ~TRaw();
  TRaw(const TRaw&) = delete;
  TRaw& operator=(const TRaw&) = delete;
  bool Ok() const { return Fd >= 0; }
  bool Send(std::string_view bytes);
  // Reads until the server ends the connection or `ms` pass; true if it ended.
  bool ReadToEnd(int ms = 5000);
  // Reads until `text` has come, the connection ends or `ms` pass.
  bool ReadUntil(std::string_view text, int ms = 5000);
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
// A new table's code; empty if refused (the status in `status`).
std::string CreateTable(uint16_t port, int* status = nullptr, const std::string& from = "");

}  // namespace servertest
