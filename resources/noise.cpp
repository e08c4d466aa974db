#include "resources/noise.h"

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

}  // namespace

int Value(int64_t x, int64_t y, uint32_t seed) {
  // Arithmetic shifts floor negative positions too.
  const int64_t gx = x >> Shift;
  const int64_t gy = y >> Shift;
  const int64_t tx = Ease(x & (One - 1));
  const int64_t ty = Ease(y & (One - 1));
  const int64_t top = Lerp(Lattice(gx, gy, seed), Lattice(gx + 1, gy, seed), tx);
  const int64_t bottom = Lerp(Lattice(gx, gy + 1, seed), Lattice(gx + 1, gy + 1, seed), tx);
  return static_cast<int>(Lerp(top, bottom, ty));
}

int Fractal(int64_t x, int64_t y, int octaves, uint32_t seed) {
  int64_t sum = 0;
  int64_t weights = 0;
  int64_t weight = int64_t{1} << octaves;
  for (int i = 0; i < octaves; ++i) {
    sum += Value(x, y, seed + static_cast<uint32_t>(i) * 0x632be5abu) * weight;
    weights += weight;
    weight /= 2;
    x *= 2;
    y *= 2;
  }
  return static_cast<int>(sum / weights);
}

}  // namespace Noise
