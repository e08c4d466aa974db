#include "resources/pictures.h"

// Placeholder pictures: the exact mask and flat colours.
namespace {
constexpr int CornerRuns[7] = {7, 5, 3, 2, 2, 1, 1};
bool InCorner(int x, int y) {
  const int r = y < 7 ? y : (y >= 53 ? 59 - y : -1);
  if (r < 0) return false;
  return x < CornerRuns[r] || x >= 45 - CornerRuns[r];
}
void FillTile(TBitmap& b, int ox, int oy, uint32_t c) {
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 45; ++x) b.SetPixel(ox + x, oy + y, InCorner(x, y) ? Black : c);
}
}  // namespace

TPictures MakePictures() {
  TPictures p;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 45; ++x) p.Mask.SetPixel(x, y, InCorner(x, y) ? White : Black);
  const uint32_t body[4] = {Rgb(85, 0, 255), Rgb(255, 0, 4), Rgb(0, 172, 29), Rgb(236, 244, 0)};
  for (int r = 0; r < 4; ++r)
    for (int v = 0; v < 10; ++v) FillTile(p.CardImages, v * 45, r * 60, body[r]);
  FillTile(p.Back, 0, 0, Rgb(0, 0, 102));
  FillTile(p.Back, 45, 0, FeltColour);
  for (int y = 0; y < 414; ++y)
    for (int x = 0; x < 612; ++x) p.TableImage.SetPixel(x, y, FeltColour);
  return p;
}

TBitmap MakeIcon(int size) { return TBitmap(size, size, Rgb(0, 0, 255)); }
