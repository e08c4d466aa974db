#include "resources/noise.h"

#include <cassert>
#include <cstdint>

namespace Noise {

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9e3779b9u;
  h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xc2b2ae35u;
  // The finaliser of MurmurHash3: every input bit reaches every output bit.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

namespace {

int Lattice(int64_t x, int64_t y, uint32_t seed) {
  return static_cast<int>(Hash(static_cast<int>(x), static_cast<int>(y), seed) % One);
}

// Smoothstep keeps the slope continuous across cell borders, so no grid
// lines show in the texture.
int64_t Ease(int64_t f) { return f * f * (3 * One - 2 * f) / (int64_t{One} * One); }

int64_t Lerp(int64_t a, int64_t b, int64_t t) { return a + (b - a) * t / One; }

// The one place the four corners of a cell are blended, so that Value and
// TFractalRow cannot drift apart by a rounding.
int Blend(int topLeft, int topRight, int bottomLeft, int bottomRight, int64_t x, int64_t ty) {
  const int64_t tx = Ease(x & (One - 1));
  const int64_t top = Lerp(topLeft, topRight, tx);
  const int64_t bottom = Lerp(bottomLeft, bottomRight, tx);
  return static_cast<int>(Lerp(top, bottom, ty));
}

uint32_t OctaveSeed(uint32_t seed, int octave) {
  return seed + static_cast<uint32_t>(octave) * 0x632be5abu;
}

int64_t FirstWeight(int octaves) { return int64_t{1} << octaves; }

}  // namespace

int Value(int64_t x, int64_t y, uint32_t seed) {
  // Arithmetic shifts floor negative positions too.
  const int64_t gx = x >> Shift;
  const int64_t gy = y >> Shift;
  return Blend(Lattice(gx, gy, seed), Lattice(gx + 1, gy, seed), Lattice(gx, gy + 1, seed),
               Lattice(gx + 1, gy + 1, seed), x, Ease(y & (One - 1)));
}

int Fractal(int64_t x, int64_t y, int octaves, uint32_t seed) {
  int64_t sum = 0;
  int64_t weights = 0;
  int64_t weight = FirstWeight(octaves);
  for (int i = 0; i < octaves; ++i) {
    sum += Value(x, y, OctaveSeed(seed, i)) * weight;
    weights += weight;
    weight /= 2;
    x *= 2;
    y *= 2;
  }
  return static_cast<int>(sum / weights);
}

TFractalRow::TFractalRow(int64_t y, int octaves, uint32_t seed) : Octaves(octaves) {
  assert(octaves <= MaxOctaves);
  for (int i = 0; i < octaves; ++i) {
    TOctave& o = Octave[i];
    o.Gy = y >> Shift;
    o.Ty = Ease(y & (One - 1));
    o.Seed = OctaveSeed(seed, i);
    o.Weight = FirstWeight(octaves) >> i;
    Weights += o.Weight;
    // No cell yet: the first At hashes the corners of its own.
    o.Left = o.Right = {INT64_MIN, 0, 0};
    y *= 2;
  }
}

TFractalRow::TColumn TFractalRow::Column(const TOctave& o, int64_t gx) const {
  return {gx, Lattice(gx, o.Gy, o.Seed), Lattice(gx, o.Gy + 1, o.Seed)};
}

int TFractalRow::At(int64_t x) {
  int64_t sum = 0;
  for (int i = 0; i < Octaves; ++i) {
    TOctave& o = Octave[i];
    const int64_t gx = x >> Shift;
    if (gx != o.Left.Gx) {
      o.Left = gx == o.Right.Gx ? o.Right : Column(o, gx);
      o.Right = Column(o, gx + 1);
    }
    sum += Blend(o.Left.Top, o.Right.Top, o.Left.Bottom, o.Right.Bottom, x, o.Ty) * o.Weight;
    x *= 2;
  }
  return static_cast<int>(sum / Weights);
}

}  // namespace Noise
