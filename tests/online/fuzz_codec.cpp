// libFuzzer: any bytes into the decoder, either way. What it takes must come
// back byte for byte from the encoder: one message, one frame.
#include <cstdint>
#include <cstdlib>

#include "online/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace online;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::span<const uint8_t> frame(data + 1, size - 1);
  const TDirection direction = mode & 1 ? TDirection::ToClient : TDirection::ToServer;
  // Mostly the number the frame expects, so that the bodies get decoded too.
  uint32_t lastSeq = mode >> 1;
  if (mode & 2 && frame.size() >= HeaderSize) {
    lastSeq = static_cast<uint32_t>(frame[4] | frame[5] << 8 | frame[6] << 16) |
              static_cast<uint32_t>(frame[7]) << 24;
    lastSeq -= 1;
  }
  TMessage message;
  if (Decode(frame, direction, lastSeq, message) != TDecodeError::None) return 0;
  const std::vector<uint8_t> again = Encode(message, lastSeq + 1);
  if (again.size() != frame.size() || !std::equal(again.begin(), again.end(), frame.begin()))
    abort();
  return 0;
}
