#include "game/random.h"

#include <chrono>

uint32_t TMtRandom::Random(uint32_t n) {
  // Reject the top partial block of 2^32 so every result is equally likely.
  const uint64_t range = uint64_t{1} << 32;
  const uint64_t limit = range - range % n;
  uint64_t r;
  do {
    r = Engine();
  } while (r >= limit);
  return static_cast<uint32_t>(r % n);
}

uint32_t TMtRandom::SeedFromTimeOfDay() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<uint32_t>(micros ^ (micros >> 32));
}
