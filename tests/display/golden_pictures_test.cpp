#include <gtest/gtest.h>

#include <cstdint>

#include "resources/pictures.h"

namespace {

// FNV-1a, 64-bit, over the size and then every pixel in row order.
struct TFnv {
  uint64_t Value = 0xcbf29ce484222325u;
  void Add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      Value ^= (word >> (8 * i)) & 0xff;
      Value *= 0x100000001b3u;
    }
  }
  void Add(const TBitmap& b) {
    Add(static_cast<uint32_t>(b.Width()));
    Add(static_cast<uint32_t>(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) Add(b.Pixel(x, y));
  }
};

uint64_t Hash(const TBitmap& b) {
  TFnv h;
  h.Add(b);
  return h.Value;
}

// These hashes pin every pixel of the pictures and the icon, so that a
// speed-up of the code that draws them cannot change what it draws. They were
// recorded from the drawing code before it was first optimised; when a
// picture is meant to change, record its new hash in the same commit.
TEST(PicturesGolden, EveryPictureKeepsItsPixels) {
  const TPictures p = MakePictures();
  EXPECT_EQ(Hash(p.TableImage), 0x2b19ff0437f14e55u);
  EXPECT_EQ(Hash(p.CardImages), 0x6776332cabd2f1d4u);
  EXPECT_EQ(Hash(p.Mask), 0x9f732d3a36ed0a14u);
  EXPECT_EQ(Hash(p.Back), 0x5d29224d25462a0eu);
}

// The faces with colour marks; the other pictures are the plain ones, which
// the test above pins.
TEST(PicturesGolden, MarkedFacesKeepTheirPixels) {
  EXPECT_EQ(Hash(MakeCardSheet(true)), 0x4494a65488e209f4u);
}

// Every size from 16 to 256, since the window, the page and the icon theme
// each ask for different ones.
TEST(PicturesGolden, IconKeepsItsPixelsAtEverySize) {
  TFnv all;
  for (int size = 16; size <= 256; ++size) all.Add(MakeIcon(size));
  EXPECT_EQ(all.Value, 0xaf41d7e5ba466057u);
  EXPECT_EQ(Hash(MakeIcon(32)), 0xa9941bc438dc4fcdu);
}

}  // namespace
