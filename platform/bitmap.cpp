#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

TBitmap::TBitmap(int width, int height, uint32_t fill)
    : W(width), H(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

void BitBlt(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy,
            TRop rop) {
  // Clip against the source, then the destination, moving both origins alike.
  auto clip = [&](int& a, int& b, int& len, int limitA, int limitB) {
    const int shift = std::max({0, -a, -b});
    a += shift;
    b += shift;
    len -= shift;
    len = std::min({len, limitA - a, limitB - b});
  };
  clip(dx, sx, w, dst.Width(), src.Width());
  clip(dy, sy, h, dst.Height(), src.Height());
  if (w <= 0 || h <= 0) return;

  for (int row = 0; row < h; ++row) {
    uint32_t* d = dst.Row(dy + row) + dx;
    const uint32_t* s = src.Row(sy + row) + sx;
    switch (rop) {
      case SRCCOPY:
        std::memmove(d, s, static_cast<size_t>(w) * sizeof(uint32_t));
        break;
      case SRCAND:
        for (int i = 0; i < w; ++i) d[i] &= s[i];
        break;
      case SRCINVERT:
        // XOR would clear the alpha byte; keep it opaque.
        for (int i = 0; i < w; ++i) d[i] = (d[i] ^ s[i]) | 0xff000000u;
        break;
    }
  }
  if (dst.Listener) dst.Listener->Changed(dx, dy, w, h);
}
