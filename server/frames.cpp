/*
 * Walks a client's bytes frame by frame and keeps its place between calls, so a header or a close
 * code may be split across reads. Feed collects a header, has Header check the limits and set up
 * the payload, then skips the payload, looking only at a close's first two bytes. A returned
 * reason leaves the position mid-frame: Feed must not be called again after it.
 */
#include "server/frames.h"

#include <algorithm>

namespace server {

bool ValidCloseCode(uint16_t code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) ||
         (code >= 3000 && code <= 4999);
}

const char* TFrameCounter::Feed(std::span<uint8_t> bytes, int64_t now) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (!InPayload) {
      Head[HeadSize++] = bytes[at++];
      // The second byte settles the header's size: a length of 5 makes 6 bytes, 126 makes 8, and
      // 127 makes 14, all that Head holds.
      if (HeadSize == 2) {
        const uint8_t length = Head[1] & 0x7f;
        // A client's frames are masked: four bytes of key after the length.
        HeadWanted = 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + 4;
      }
      if (HeadSize < HeadWanted) continue;
      if (const char* why = Header(now)) return why;
      continue;
    }
    const uint64_t take = std::min<uint64_t>(PayloadLeft, bytes.size() - at);
    if (IsClose && PayloadAt < 2) {
      // The code's two bytes, unmasked with the key's first two.
      const uint8_t* key = Head + HeadWanted - 4;
      for (uint64_t i = 0; i < take && PayloadAt + i < 2; ++i) {
        const size_t k = static_cast<size_t>(PayloadAt + i);
        Code[k] = static_cast<uint8_t>(bytes[at + i] ^ key[k]);
        if (k == 1) {
          const auto code = static_cast<uint16_t>(Code[0] << 8 | Code[1]);
          if (!ValidCloseCode(code)) {
            // Both bytes must still be here to be rewritten.
            if (i == 0) return "a close code no peer may send";
            // 1002 is 0x03EA; its two bytes are masked with the same key, so that unmasking gives
            // 1002 again.
            bytes[at] = static_cast<uint8_t>((1002 >> 8) ^ key[0]);
            bytes[at + 1] = static_cast<uint8_t>((1002 & 0xff) ^ key[1]);
          }
        }
      }
    }
    at += static_cast<size_t>(take);
    PayloadAt += take;
    PayloadLeft -= take;
    if (PayloadLeft == 0) {
      InPayload = false;
      HeadSize = 0;
      HeadWanted = 2;
    }
  }
  return nullptr;
}

const char* TFrameCounter::Header(int64_t now) {
  const bool fin = (Head[0] & 0x80) != 0;
  const uint8_t opcode = Head[0] & 0x0f;
  uint64_t length = Head[1] & 0x7f;
  if (length == 126) length = uint64_t{Head[2]} << 8 | Head[3];
  if (length == 127) {
    length = 0;
    for (int i = 2; i < 10; ++i) length = length << 8 | Head[i];
  }
  if (Window.Over(now, MaxPerSecond)) return "too many frames";
  // Control frames (8 and up) may come between a message's frames.
  if (opcode < 8) {
    // With a maximum of 4, three unfinished frames and a final one pass; a fourth unfinished one
    // is refused at once.
    InMessage = fin ? 0 : InMessage + 1;
    if (InMessage >= MaxPerMessage) return "a message in too many frames";
  }
  IsClose = opcode == 8;
  PayloadAt = 0;
  PayloadLeft = length;
  InPayload = length > 0;
  // An empty payload never reaches Feed's payload step, so the next header is prepared here.
  if (!InPayload) {
    HeadSize = 0;
    HeadWanted = 2;
  }
  return nullptr;
}

}  // namespace server
