#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels are 0xAARRGGBB with alpha always 0xff, so black has every colour bit
// clear and white every colour bit set: what masked drawing relies on.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xff000000u | (r << 16) | (g << 8) | b;
}
constexpr uint32_t Black = Rgb(0, 0, 0);
constexpr uint32_t White = Rgb(255, 255, 255);

// Told of every rectangle a block transfer changed, so a window can present it.
class TDamageListener {
 public:
  virtual ~TDamageListener() = default;
  virtual void Changed(int x, int y, int w, int h) = 0;
};

// An off-screen true-colour bitmap, row-major, no padding.
class TBitmap {
 public:
  TBitmap(int width, int height, uint32_t fill = Black);

  int Width() const { return W; }
  int Height() const { return H; }
  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y * W + x)]; }
  void SetPixel(int x, int y, uint32_t c) {
    Pixels[static_cast<std::size_t>(y * W + x)] = c | 0xff000000u;
  }
  uint32_t* Row(int y) {
    return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
  }
  const uint32_t* Row(int y) const {
    return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
  }
  uint32_t* Data() { return Pixels.data(); }
  const uint32_t* Data() const { return Pixels.data(); }
  // Same size and same pixels; which listener watches a bitmap is no part of
  // its picture.
  bool operator==(const TBitmap& other) const;

  TDamageListener* Listener = nullptr;  // only the table surface has one

 private:
  int W;
  int H;
  std::vector<uint32_t> Pixels;
};

enum TRop { SRCCOPY, SRCAND, SRCINVERT };

// Combine a w x h rectangle of src at (sx, sy) into dst at (dx, dy). Whatever
// lies outside either bitmap is clipped away, so a rectangle wholly outside
// has no effect at all; a negative 16-bit position read as unsigned (65535 for
// -1) lies far outside and draws nothing. src may be dst itself, overlapping.
void BitBlt(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy,
            TRop rop);
