#include <algorithm>
#include <cstdint>
#include <span>

#include "resources/palette.h"
#include "resources/pictures.h"

namespace {

// The icon is laid out on a 32 x 32 grid and every size is drawn from that
// layout, not scaled from the 32-pixel picture, so larger icons get finer
// corners and numerals instead of bigger blocks.
constexpr int Grid = 32;
constexpr int CardW = 15;
constexpr int CardH = 20;
constexpr int CornerRadius = 2;
constexpr uint32_t ShadowColour = Rgb(0, 61, 31);

struct TCardSpot {
  int X;
  int Y;
  uint32_t Body;
};
// Blue at the lower left, each next card up and to the right and on top.
constexpr TCardSpot Fan[4] = {
    {1, 11, BodyColours[0]},
    {6, 8, BodyColours[2]},
    {11, 5, BodyColours[1]},
    {16, 2, BodyColours[3]},
};

struct TRect {
  int X0, Y0, X1, Y1;  // pixels, right and bottom exclusive
};

// Whether the pixel's centre lies in the rectangle with corners rounded to
// the given radius; in doubled coordinates so that centres are integers.
bool InRounded(const TRect& r, int radius, int x, int y) {
  if (x < r.X0 || x >= r.X1 || y < r.Y0 || y >= r.Y1) return false;
  const int cx = 2 * x + 1;
  const int cy = 2 * y + 1;
  const int dx = std::max({0, 2 * (r.X0 + radius) - cx, cx - 2 * (r.X1 - radius)});
  const int dy = std::max({0, 2 * (r.Y0 + radius) - cy, cy - 2 * (r.Y1 - radius)});
  return dx * dx + dy * dy <= 4 * radius * radius;
}

struct TPoint {
  int X;
  int Y;
};

// The one in card units (a face is 45 x 60): stem and a chamfered flag.
constexpr TPoint One[] = {{19, 9}, {27, 9}, {27, 26}, {19, 26}, {19, 15}, {15, 15}, {15, 12}};

// Fills the polygon given in card units, placed on the card rectangle and,
// when turned, rotated by 180 degrees about the card's centre. A pixel is
// inside when its centre is, by the even-odd rule.
void FillCardPolygon(TBitmap& icon, const TRect& card, std::span<const TPoint> poly, bool turned,
                     uint32_t colour) {
  const int64_t w = card.X1 - card.X0;
  const int64_t h = card.Y1 - card.Y0;
  for (int y = card.Y0; y < card.Y1; ++y) {
    for (int x = card.X0; x < card.X1; ++x) {
      // The pixel centre in card units times 2 * w * h, to stay in integers.
      int64_t px = (2 * (x - card.X0) + 1) * 45 * h;
      int64_t py = (2 * (y - card.Y0) + 1) * 60 * w;
      if (turned) {
        px = 2 * 45 * w * h - px;
        py = 2 * 60 * w * h - py;
      }
      bool inside = false;
      for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const int64_t xi = poly[i].X * 2 * w * h;
        const int64_t yi = poly[i].Y * 2 * w * h;
        const int64_t xj = poly[j].X * 2 * w * h;
        const int64_t yj = poly[j].Y * 2 * w * h;
        if ((yi > py) == (yj > py)) continue;
        // Crossing x of the edge at height py, compared without division.
        const int64_t lhs = (px - xi) * (yj - yi);
        const int64_t rhs = (xj - xi) * (py - yi);
        if ((yj > yi) ? lhs < rhs : lhs > rhs) inside = !inside;
      }
      if (inside) icon.SetPixel(x, y, colour);
    }
  }
}

}  // namespace

TBitmap MakeIcon(int size) {
  TBitmap icon(size, size, FeltColour);
  const auto scale = [size](int u) { return (u * size + Grid / 2) / Grid; };
  const int line = std::max(1, (size + 20) / 40);
  const int shadow = std::max(1, size / Grid);
  const int radius = std::max(1, scale(CornerRadius));

  TRect cards[4];
  for (int k = 0; k < 4; ++k) {
    cards[k] = {scale(Fan[k].X), scale(Fan[k].Y), scale(Fan[k].X + CardW), scale(Fan[k].Y + CardH)};
  }
  for (const TRect& c : cards) {
    const TRect s{c.X0 + shadow, c.Y0 + shadow, c.X1 + shadow, c.Y1 + shadow};
    for (int y = s.Y0; y < std::min(size, s.Y1); ++y)
      for (int x = s.X0; x < std::min(size, s.X1); ++x)
        if (InRounded(s, radius, x, y)) icon.SetPixel(x, y, ShadowColour);
  }
  for (int k = 0; k < 4; ++k) {
    const TRect& c = cards[k];
    const TRect inner{c.X0 + line, c.Y0 + line, c.X1 - line, c.Y1 - line};
    const int middle = (c.Y0 + c.Y1 - line) / 2;
    for (int y = c.Y0; y < c.Y1; ++y) {
      for (int x = c.X0; x < c.X1; ++x) {
        if (!InRounded(c, radius, x, y)) continue;
        const bool edge = !InRounded(inner, std::max(0, radius - line), x, y);
        const bool divider = y >= middle && y < middle + line;
        icon.SetPixel(x, y, edge || divider ? Black : Fan[k].Body);
      }
    }
  }
  // Below the design size a numeral would be a blot of a few pixels.
  if (size >= Grid) {
    FillCardPolygon(icon, cards[3], One, false, Black);
    FillCardPolygon(icon, cards[3], One, true, Black);
  }
  return icon;
}
