#include "platform/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

TBitmap::TBitmap(int width, int height, uint32_t fill)
    : W(width),
      H(height),
      Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
             fill | 0xff000000u) {}

bool TBitmap::operator==(const TBitmap& other) const {
  return W == other.W && H == other.H &&
         std::memcmp(Pixels.data(), other.Pixels.data(), Pixels.size() * sizeof(uint32_t)) == 0;
}

// GCC on x86-64 builds the row loops twice and picks one at load time; other
// compilers and processors get the one portable build.
#if defined(__x86_64__) && !defined(__clang__)
#define ROWS_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define ROWS_CLONES
#endif

namespace {

// Narrow [a, a + len) and [b, b + len) to where both lie inside [0, limit).
// 64-bit so that no position or length a caller passes can overflow.
void Clip(int64_t& a, int64_t& b, int64_t& len, int64_t limitA, int64_t limitB) {
  const int64_t shift = std::max({int64_t{0}, -a, -b});
  a += shift;
  b += shift;
  len = std::min({len - shift, limitA - a, limitB - b});
}

uint32_t Copy(uint32_t, uint32_t s) { return s; }
uint32_t And(uint32_t d, uint32_t s) { return d & s; }
// XOR would clear the alpha byte; keep every pixel opaque.
uint32_t Xor(uint32_t d, uint32_t s) { return (d ^ s) | 0xff000000u; }

// Two different bitmaps never overlap, so the rows can be combined as plain
// vector loops: one build for AVX2 and one for any x86-64, picked at load
// time. A sprite's 45-pixel rows are too short to repay a library call each.
template <uint32_t (*Op)(uint32_t, uint32_t)>
ROWS_CLONES void Rows(uint32_t* __restrict d, std::ptrdiff_t dStride, const uint32_t* __restrict s,
                      std::ptrdiff_t sStride, int w, int h) {
  for (int y = 0; y < h; ++y, d += dStride, s += sStride)
    for (int x = 0; x < w; ++x) d[x] = Op(d[x], s[x]);
}

// A bitmap onto itself may overlap: walk away from the overlap, rows bottom
// up when moving down, pixels right to left when moving right within a row,
// so no source pixel is overwritten before it is read.
template <uint32_t (*Op)(uint32_t, uint32_t)>
void RowsWithin(TBitmap& b, int dx, int dy, int sx, int sy, int w, int h) {
  const bool upwards = dy > sy;
  const bool leftwards = dy == sy && dx > sx;
  for (int i = 0; i < h; ++i) {
    const int row = upwards ? h - 1 - i : i;
    uint32_t* d = b.Row(dy + row) + dx;
    const uint32_t* s = b.Row(sy + row) + sx;
    if (leftwards) {
      for (int x = w - 1; x >= 0; --x) d[x] = Op(d[x], s[x]);
    } else {
      for (int x = 0; x < w; ++x) d[x] = Op(d[x], s[x]);
    }
  }
}

template <uint32_t (*Op)(uint32_t, uint32_t)>
void Combine(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  if (&dst == &src) {
    RowsWithin<Op>(dst, dx, dy, sx, sy, w, h);
  } else {
    Rows<Op>(dst.Row(dy) + dx, dst.Width(), src.Row(sy) + sx, src.Width(), w, h);
  }
}

}  // namespace

void BitBlt(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy,
            TRop rop) {
  int64_t x = dx, sx64 = sx, cw = w;
  int64_t y = dy, sy64 = sy, ch = h;
  Clip(x, sx64, cw, dst.Width(), src.Width());
  Clip(y, sy64, ch, dst.Height(), src.Height());
  if (cw <= 0 || ch <= 0) return;
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  const int csx = static_cast<int>(sx64), csy = static_cast<int>(sy64);
  const int width = static_cast<int>(cw), height = static_cast<int>(ch);

  switch (rop) {
    case SRCCOPY:
      Combine<Copy>(dst, cx, cy, src, csx, csy, width, height);
      break;
    case SRCAND:
      Combine<And>(dst, cx, cy, src, csx, csy, width, height);
      break;
    case SRCINVERT:
      Combine<Xor>(dst, cx, cy, src, csx, csy, width, height);
      break;
  }
  if (dst.Listener) dst.Listener->Changed(cx, cy, width, height);
}
