#include "resources/noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The row sampler must give Fractal's values exactly, whether x steps within
// a cell, across cells, jumps ahead or goes back, and on both sides of zero.
TEST(Noise, FractalRowMatchesFractalInAnyOrder) {
  const std::vector<int64_t> xs = {-9000, -4097, -4096, -1,  0,     1,     585, 1170, 4095,
                                   4096,  4097,  12000, 300, 20000, 20001, 5,   -3};
  for (const int octaves : {1, 2, 3, 4}) {
    for (const int64_t y : {int64_t{-5000}, int64_t{0}, int64_t{2049}, int64_t{123456}}) {
      Noise::TFractalRow row(y, octaves, 21);
      for (const int64_t x : xs)
        ASSERT_EQ(row.At(x), Noise::Fractal(x, y, octaves, 21)) << octaves << " " << x << "," << y;
      for (int64_t x = 0; x < 3 * Noise::One; x += 97)
        ASSERT_EQ(row.At(x), Noise::Fractal(x, y, octaves, 21)) << octaves << " " << x << "," << y;
    }
  }
}

}  // namespace
