#pragma once

// A table socket's frames as they arrive, before the WebSocket library reads
// them: every frame counted, whatever its kind (a pong, an empty
// continuation, a close), against the frames a second and the frames of one
// message; and a close frame's code as a peer may send it. No network here:
// bytes in, a verdict out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "server/rate.h"

namespace server {

class TFrameCounter {
 public:
  TFrameCounter(int maxPerSecond, int maxPerMessage)
      : MaxPerSecond(maxPerSecond), MaxPerMessage(maxPerMessage) {}
  // The next bytes from the client, in order. A close frame whose code no
  // peer may send has it rewritten to 1002 (protocol error) in place, which
  // is what the close then answers. Null, or why the socket must end.
  const char* Feed(std::span<uint8_t> bytes, int64_t now);

 private:
  const char* Header(int64_t now);

  int MaxPerSecond;
  int MaxPerMessage;
  TRateWindow Window;
  int InMessage = 0;  // frames of the data message not yet finished
  // The frame being read: its header so far, then its payload.
  uint8_t Head[14] = {};
  size_t HeadSize = 0;
  size_t HeadWanted = 2;
  uint64_t PayloadLeft = 0;
  uint64_t PayloadAt = 0;
  bool InPayload = false;
  bool IsClose = false;
  uint8_t Code[2] = {};
};

// What a peer may close with (RFC 6455, 7.4): a code the protocol defines
// for endpoints to send, or one of an application's.
bool ValidCloseCode(uint16_t code);

}  // namespace server
