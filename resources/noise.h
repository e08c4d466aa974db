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

// Fractal() along one row y: each octave keeps the lattice columns on either
// side of the cell it is in, so when x only grows a lattice point is
// hashed once per row rather than for every pixel near it. At(x) is exactly
// Fractal(x, y, octaves, seed), whatever the order of the x.
class TFractalRow {
 public:
  static constexpr int MaxOctaves = 4;
  TFractalRow(int64_t y, int octaves, uint32_t seed);
  int At(int64_t x);

 private:
  // The lattice values above and below the row at one lattice column.
  struct TColumn {
    int64_t Gx;
    int Top;
    int Bottom;
  };
  struct TOctave {
    int64_t Gy;
    int64_t Ty;
    uint32_t Seed;
    int64_t Weight;
    TColumn Left;
    TColumn Right;
  };
  TColumn Column(const TOctave& o, int64_t gx) const;

  int Octaves;
  int64_t Weights = 0;
  TOctave Octave[MaxOctaves];
};

}  // namespace Noise
