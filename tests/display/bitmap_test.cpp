/*
 * Tests BitBlt against a slow model that works pixel by pixel, and tests what equality of two
 * TBitmaps covers. The clipping and overlap tests build bitmaps with Numbered, run Reference on a
 * copy and BitBlt on the bitmap itself, then compare the two results. In the clipping test a
 * TRecorder attached as the destination's listener also collects the reported changes, which must
 * match the rectangle Reference returns.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct TRect {
  int x, y, w, h;
  bool operator==(const TRect&) const = default;
};

class TRecorder : public TDamageListener {
 public:
  void Changed(int x, int y, int w, int h) override { Rects.push_back({x, y, w, h}); }
  std::vector<TRect> Rects;
};

// Every pixel different, so a pixel taken from the wrong place shows.
TBitmap Numbered(int w, int h, uint32_t base) {
  // Pixels differ only while w is at most 256, since x fills the low byte and y counts from the
  // next: (3, 2) gets base + 515.
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, base + static_cast<uint32_t>(y * 256 + x));
  return b;
}

uint32_t Apply(TRop rop, uint32_t d, uint32_t s) {
  switch (rop) {
    case SRCCOPY:
      return s;
    case SRCAND:
      return d & s;
    case SRCINVERT:
      // The alphas of two opaque pixels cancel, 0xff ^ 0xff = 0, so alpha is put back here; SRCAND
      // keeps 0xff by itself.
      return (d ^ s) | 0xff000000u;
  }
  return d;
}

// The transfer pixel by pixel: whatever pair of pixels lies inside both
// bitmaps is combined, nothing else is touched.
std::optional<TRect> Reference(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src,
                               int sx, int sy, TRop rop) {
  // An empty box: the first combined pixel replaces all four bounds, and x1 stays -1 if there is
  // none.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Summed in 64 bits because the extreme case has dy = INT32_MAX, where adding j = 1 would
      // overflow an int.
      const int64_t tx = int64_t{dx} + i, ty = int64_t{dy} + j;
      const int64_t fx = int64_t{sx} + i, fy = int64_t{sy} + j;
      if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height()) continue;
      if (fx < 0 || fy < 0 || fx >= src.Width() || fy >= src.Height()) continue;
      const int X = static_cast<int>(tx), Y = static_cast<int>(ty);
      // Writes while still reading src, so src must not be the same bitmap as dst.
      dst.SetPixel(
          X, Y, Apply(rop, dst.Pixel(X, Y), src.Pixel(static_cast<int>(fx), static_cast<int>(fy))));
      x0 = std::min(x0, X), y0 = std::min(y0, Y), x1 = std::max(x1, X), y1 = std::max(y1, Y);
    }
  if (x1 < 0) return std::nullopt;
  // The bounds are inclusive, hence the + 1: columns 8 to 9 are 2 wide.
  return TRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(BitBlt, CombinesEveryColourBitAndKeepsAlphaOpaque) {
  // 0x3 against 0x5 in every nibble gives all four bit pairs.
  const uint32_t d = Rgb(0x33, 0x33, 0x33), s = Rgb(0x55, 0x55, 0x55);
  struct {
    TRop rop;
    uint32_t expected;
  } const cases[] = {
      {SRCCOPY, Rgb(0x55, 0x55, 0x55)},
      {SRCAND, Rgb(0x11, 0x11, 0x11)},
      {SRCINVERT, Rgb(0x66, 0x66, 0x66)},
  };
  for (const auto& c : cases) {
    TBitmap dst(3, 2, d);
    const TBitmap src(3, 2, s);
    BitBlt(dst, 0, 0, 3, 2, src, 0, 0, c.rop);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel(x, y), c.expected) << "rop " << c.rop;
  }
  // An opaque pixel XORed with itself is black, not transparent.
  TBitmap dst(1, 1, White);
  BitBlt(dst, 0, 0, 1, 1, TBitmap(1, 1, White), 0, 0, SRCINVERT);
  EXPECT_EQ(dst.Pixel(0, 0), Black);
}

TEST(BitBlt, ClipsOnEverySideOfSourceAndDestination) {
  struct TCase {
    const char* name;
    int dx, dy, w, h, sx, sy;
  } const cases[] = {
      {"inside", 3, 2, 4, 3, 1, 1},
      {"dst left", -2, 1, 5, 3, 0, 0},
      {"dst top", 1, -2, 5, 4, 0, 0},
      {"dst right", 8, 1, 5, 3, 0, 0},
      {"dst bottom", 1, 6, 5, 4, 0, 0},
      {"src left", 2, 1, 5, 3, -3, 0},
      {"src top", 2, 1, 5, 4, 0, -2},
      {"src right", 0, 0, 6, 3, 4, 0},
      {"src bottom", 0, 0, 4, 6, 0, 3},
      {"both clip, differently", -1, 5, 9, 9, 2, -2},
      {"larger than either", -5, -5, 100, 100, -3, -4},
      {"wholly left", -6, 0, 5, 3, 0, 0},
      {"wholly below", 0, 8, 5, 3, 0, 0},
      {"source wholly outside", 0, 0, 5, 3, 7, 0},
      {"x 65535", 65535, 0, 45, 60, 0, 0},
      {"y 65535", 0, 65535, 45, 60, 0, 0},
      {"x 65500", 65500, 2, 45, 60, 0, 0},
      {"source x 65535", 0, 0, 45, 60, 65535, 0},
      {"empty", 2, 2, 0, 3, 0, 0},
      {"negative size", 2, 2, -3, 3, 0, 0},
      {"extreme positions", INT32_MIN, INT32_MAX, 5, 3, INT32_MAX, INT32_MIN},
  };
  // For "both clip, differently", the destination's left edge needs i >= 1 and the source's right
  // edge i <= 3, while the source's top and the destination's bottom leave only j = 2, so the
  // rectangle is {0, 7, 3, 1}.
  for (const auto& c : cases)
    for (const TRop rop : {SRCCOPY, SRCAND, SRCINVERT}) {
      SCOPED_TRACE(testing::Message() << c.name << ", rop " << rop);
      const TBitmap src = Numbered(6, 5, Rgb(0x40, 0, 0));
      TBitmap dst = Numbered(10, 8, Rgb(0, 0x80, 0));
      // Copied before the recorder is attached, so that Reference's writes are not recorded as
      // BitBlt's.
      TBitmap expected = dst;
      const auto rect = Reference(expected, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, rop);
      TRecorder recorder;
      dst.Listener = &recorder;
      BitBlt(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, rop);
      EXPECT_TRUE(dst == expected);
      if (rect) {
        // Stops here on a wrong count, because Rects[0] does not exist when nothing was reported.
        ASSERT_EQ(recorder.Rects.size(), 1u);
        EXPECT_EQ(recorder.Rects[0], *rect);
      } else {
        EXPECT_TRUE(recorder.Rects.empty()) << "told of a change that did not happen";
      }
    }
}

TEST(BitBlt, CopiesWithinOneBitmapAsIfFromACopy) {
  struct {
    // The 6 by 4 blocks overlap and are shifted both ways, so no single fixed scan order would
    // suit every case.
    int dx, dy, sx, sy;
  } const cases[] = {{2, 1, 0, 0}, {0, 0, 2, 1}, {3, 0, 0, 0}, {0, 2, 0, 0}, {1, 3, 2, 0}};
  for (const auto& c : cases)
    for (const TRop rop : {SRCCOPY, SRCAND, SRCINVERT}) {
      TBitmap b = Numbered(9, 7, Rgb(0x10, 0x20, 0));
      TBitmap expected = b;
      // Reads from a snapshot: with {3, 0, 0, 0}, column 3 is overwritten before it is read as a
      // source.
      Reference(expected, c.dx, c.dy, 6, 4, TBitmap(b), c.sx, c.sy, rop);
      BitBlt(b, c.dx, c.dy, 6, 4, b, c.sx, c.sy, rop);
      EXPECT_TRUE(b == expected) << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy
                                 << ", rop " << rop;
    }
}

TEST(TBitmap, EqualityIsSizeAndPixelsOnly) {
  TBitmap a = Numbered(4, 3, 0), b = Numbered(4, 3, 0);
  TRecorder recorder;
  a.Listener = &recorder;
  EXPECT_TRUE(a == b);
  // The last pixel, so a comparison that stops early is noticed.
  b.SetPixel(3, 2, White);
  EXPECT_FALSE(a == b);
  // Both hold 12 pixels, so comparing the pixel count alone would not be enough.
  EXPECT_FALSE(TBitmap(4, 3) == TBitmap(3, 4));
  EXPECT_FALSE(TBitmap(4, 3) == TBitmap(4, 6));
  // A fill without alpha still gives opaque pixels.
  EXPECT_EQ(TBitmap(1, 1, 0x00123456u).Pixel(0, 0), 0xff123456u);
}

}  // namespace
