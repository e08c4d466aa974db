#pragma once

#include <cstdint>

// Integer-only noise for the pictures' textures: no floating point and no
// library distributions, so that every machine draws the same pixels.
namespace Noise {

constexpr int Shift = 12;
constexpr int One = 1 << Shift;  // fixed-point 1.0 of every value below

// A well-mixed 32-bit value for one lattice point.
uint32_t Hash(int x, int y, uint32_t seed);

// Smooth value noise in [0, One) at (x, y), given in lattice cells scaled by
// One, so x = One is the second lattice column.
int Value(int64_t x, int64_t y, uint32_t seed);

// Octaves of value noise, each at twice the frequency and half the weight of
// the last, averaged into [0, One).
int Fractal(int64_t x, int64_t y, int octaves, uint32_t seed);

}  // namespace Noise
