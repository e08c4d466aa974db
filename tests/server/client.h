#pragma once

// A table socket as a test drives it: an honest client's messages, and
// whatever a hostile one might send instead. Every wait is bounded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/protocol.h"

namespace servertest {

class TTableClient {
 public:
  TTableClient();
  ~TTableClient();

  // Opens a socket at table `code` on 127.0.0.1:port, from `from` (an address
  // of 127/8) if given; false if refused.
  bool Connect(uint16_t port, const std::string& code, const std::string& from = "");
  // Bytes every later Connect sends before its request (a PROXY header).
  void SetPreamble(std::string bytes) { Preamble = std::move(bytes); }
  // The message, numbered one after the last.
  void Send(const online::TMessage& message);
  // The message under any number; the count goes on from `seq`.
  void SendNumbered(const online::TMessage& message, uint32_t seq);
  uint32_t LastSeq() const { return OutSeq; }
  void SendBinary(const std::vector<uint8_t>& bytes);
  void SendText(const std::string& text);
  void Ping();

  // The next message within `ms`; nothing if the socket ended or the time
  // ran out (Ended() tells which). A frame that does not decode is a failure
  // of the server and counted in BadFrames().
  std::optional<online::TMessage> Next(int ms = 5000);
  // Reads and drops messages until the server ends the socket, for up to `ms`.
  bool WaitEnded(int ms = 5000);
  bool Ended() const { return Gone; }
  int BadFrames() const { return Bad; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
  std::string Preamble;
  uint32_t OutSeq = 0;
  uint32_t InSeq = 0;
  bool Gone = false;
  bool Stuck = false;  // a read ran out of time; the socket is closed
  int Bad = 0;
};

}  // namespace servertest
