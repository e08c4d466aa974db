#pragma once

#include <cstdint>
#include <random>

// The one source of chance in a game: the deal, the stock shuffles and the
// computer players' timing all draw from it, so a test that injects its own
// source can predict every draw.
class TRandom {
 public:
  virtual ~TRandom() = default;
  // A whole number from 0 to n - 1, uniformly; n is at least 1.
  virtual uint32_t Random(uint32_t n) = 0;
};

// Mersenne twister with rejection sampling, so the same seed gives the same
// game with every standard library.
class TMtRandom : public TRandom {
 public:
  explicit TMtRandom(uint32_t seed) : Engine(seed) {}
  uint32_t Random(uint32_t n) override;

  // A seed from the time of day, for the one seeding at start-up.
  static uint32_t SeedFromTimeOfDay();

 private:
  std::mt19937 Engine;
};
