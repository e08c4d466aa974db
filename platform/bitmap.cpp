#include "platform/bitmap.h"

#include <algorithm>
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

namespace {

// Narrow [a, a + len) and [b, b + len) to where both lie inside [0, limit).
// 64-bit so that no position or length a caller passes can overflow.
void Clip(int64_t& a, int64_t& b, int64_t& len, int64_t limitA, int64_t limitB) {
  const int64_t shift = std::max({int64_t{0}, -a, -b});
  a += shift;
  b += shift;
  len = std::min({len - shift, limitA - a, limitB - b});
}

template <typename Op>
void CombineRow(uint32_t* d, const uint32_t* s, int w, Op op) {
  // A blit of a bitmap onto itself may overlap within a row; walk away from
  // the overlap so no source pixel is overwritten before it is read.
  if (d > s && d < s + w) {
    for (int i = w - 1; i >= 0; --i) d[i] = op(d[i], s[i]);
  } else {
    for (int i = 0; i < w; ++i) d[i] = op(d[i], s[i]);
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

  // Rows likewise: copying a bitmap downwards onto itself goes bottom up.
  const bool upwards = &dst == &src && cy > csy;
  for (int i = 0; i < height; ++i) {
    const int row = upwards ? height - 1 - i : i;
    uint32_t* d = dst.Row(cy + row) + cx;
    const uint32_t* s = src.Row(csy + row) + csx;
    switch (rop) {
      case SRCCOPY:
        std::memmove(d, s, static_cast<std::size_t>(width) * sizeof(uint32_t));
        break;
      case SRCAND:
        CombineRow(d, s, width, [](uint32_t a, uint32_t b) { return a & b; });
        break;
      case SRCINVERT:
        // XOR would clear the alpha byte; keep every pixel opaque.
        CombineRow(d, s, width, [](uint32_t a, uint32_t b) { return (a ^ b) | 0xff000000u; });
        break;
    }
  }
  if (dst.Listener) dst.Listener->Changed(cx, cy, width, height);
}
