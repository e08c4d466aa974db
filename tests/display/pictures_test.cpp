/*
 * Checks the generated pictures pixel by pixel against fixed geometry and colours: card mask,
 * faces, back, table and icon. One set of pictures, built on first use, is shared through
 * Pictures(); the marked faces, the icons and the two-builds comparison are made where they are
 * tested. The mask is the reference shape: its corners are held to fixed run lengths, and the face
 * and back tests then ask MaskWhite which pixels lie outside the card. Card coordinates are
 * relative to a 45 by 60 tile, with colour r and value v counted from 1. The table tests go by
 * position instead: a pixel's place on a plate, a band or the felt decides which colours it may
 * have.
 */
#include "resources/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/layout.h"

namespace {

// The static is built at the first call and kept for the rest of the run, so the tests pay for
// drawing once. It is const because they all read the same bitmaps.
const TPictures& Pictures() {
  static const TPictures p = MakePictures();
  return p;
}

// The three channel readers take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7;
// a byte above these is ignored.
int R(uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
int B(uint32_t c) { return static_cast<int>(c & 0xff); }

bool MaskWhite(int x, int y) { return Pictures().Mask.Pixel(x, y) == White; }

// White pixels at each end of a mask row.
int CornerRun(int y) {
  // The table runs from the edge inwards and is mirrored for the bottom: row 53 reads top[6],
  // which is 1, and row 59 reads top[0], which is 7. Rows 7 to 52 have no corner pixels.
  constexpr int top[7] = {7, 5, 3, 2, 2, 1, 1};
  return y < 7 ? top[y] : (y >= 53 ? top[59 - y] : 0);
}

// Indexed by colour minus one. The icon test looks for these same values, so the faces and the
// icon must share their body colours exactly.
constexpr uint32_t Bodies[4] = {Rgb(85, 0, 255), Rgb(255, 0, 4), Rgb(0, 172, 29), Rgb(236, 244, 0)};

// The sheet has a row of tiles for each colour and a column for each value. For r = 2, v = 3 the
// tile starts at (90, 60). Nothing checks the range, so x and y must stay inside the tile or a
// neighbouring one is read.
uint32_t FacePixel(int r, int v, int x, int y) {
  return Pictures().CardImages.Pixel((v - 1) * 45 + x, (r - 1) * 60 + y);
}

TEST(PicturesMask, CornersHaveTheGivenRunsAndNothingButBlackAndWhite) {
  const TBitmap& m = Pictures().Mask;
  ASSERT_EQ(m.Width(), 45);
  ASSERT_EQ(m.Height(), 60);
  int white = 0;
  for (int y = 0; y < 60; ++y) {
    const int run = CornerRun(y);
    for (int x = 0; x < 45; ++x) {
      const uint32_t c = m.Pixel(x, y);
      ASSERT_TRUE(c == White || c == Black) << x << "," << y;
      // With a run of 0 both halves are false, as x is never below 0 or above 44, so the middle
      // rows must be black right across.
      const bool corner = x < run || x >= 45 - run;
      EXPECT_EQ(c == White, corner) << x << "," << y;
      white += c == White;
    }
  }
  // The seven run lengths add up to 21, and with two ends per row and two mirrored halves that
  // makes 4 * 21 = 84.
  EXPECT_EQ(white, 84);
}

// Masked drawing shows the table through a tile only where the tile is pure
// black under the mask's white; every sprite's tile must obey that.
TEST(Pictures, EveryTileIsBlackExactlyUnderTheMaskCorners) {
  struct TTile {
    const TBitmap* Sheet;
    int X, Y;
    std::string Name;
  };
  std::vector<TTile> tiles;
  for (int r = 1; r <= 4; ++r)
    for (int v = 1; v <= 10; ++v)
      tiles.push_back({&Pictures().CardImages, (v - 1) * 45, (r - 1) * 60,
                       "face " + std::to_string(r) + "/" + std::to_string(v)});
  // The tiles keep a pointer to this sheet, so it has to outlive the list.
  static const TBitmap marked = MakeCardSheet(true);
  for (int r = 1; r <= 4; ++r)
    for (int v = 1; v <= 10; ++v)
      tiles.push_back({&marked, (v - 1) * 45, (r - 1) * 60,
                       "marked face " + std::to_string(r) + "/" + std::to_string(v)});
  tiles.push_back({&Pictures().Back, 0, 0, "back"});
  // The back sheet holds two tiles side by side: the card back at column 0 and the empty place at
  // column 45.
  tiles.push_back({&Pictures().Back, 45, 0, "empty"});
  for (const TTile& t : tiles) {
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 45; ++x) {
        if (MaskWhite(x, y)) {
          ASSERT_EQ(t.Sheet->Pixel(t.X + x, t.Y + y), Black) << t.Name << " " << x << "," << y;
        }
      }
    }
  }
  // The body reaches the shape's edge: no black seam where a card meets felt.
  for (const TTile& t : tiles) {
    for (int y = 0; y < 60; ++y) {
      // The run length is also the first column inside the shape, and 44 minus it is the last: 7
      // and 37 on row 0, 0 and 44 on row 30.
      const int first = CornerRun(y);
      EXPECT_NE(t.Sheet->Pixel(t.X + first, t.Y + y), Black) << t.Name << " row " << y;
      EXPECT_NE(t.Sheet->Pixel(t.X + 44 - first, t.Y + y), Black) << t.Name << " row " << y;
    }
  }
}

TEST(PicturesFaces, InsideTheShapeOnlyTheRowsBodyColourAndBlack) {
  for (int r = 1; r <= 4; ++r) {
    for (int v = 1; v <= 10; ++v) {
      int body = 0;
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 45; ++x) {
          if (MaskWhite(x, y)) continue;
          const uint32_t c = FacePixel(r, v, x, y);
          ASSERT_TRUE(c == Bodies[r - 1] || c == Black) << r << "/" << v << " " << x << "," << y;
          body += c == Bodies[r - 1];
        }
      }
      // Most of the face is body; frame, divider and numerals are lines on it.
      EXPECT_GT(body, 45 * 60 * 2 / 3) << r << "/" << v;
    }
  }
}

TEST(PicturesFaces, FrameAndDividerLieOnTheirLines) {
  for (int r = 1; r <= 4; ++r) {
    for (int v = 1; v <= 10; ++v) {
      const uint32_t body = Bodies[r - 1];
      for (int y = 10; y <= 49; ++y) {
        // The divider crosses this row from column 2 to 42, so columns 3 and 41 are black here and
        // would fail the body check below.
        if (y == 30) continue;
        for (const int x : {2, 42}) EXPECT_EQ(FacePixel(r, v, x, y), Black) << x << "," << y;
        for (const int x : {1, 3, 41, 43}) EXPECT_EQ(FacePixel(r, v, x, y), body) << x << "," << y;
      }
      for (int x = 9; x <= 35; ++x) {
        for (const int y : {2, 57}) EXPECT_EQ(FacePixel(r, v, x, y), Black) << x << "," << y;
        for (const int y : {1, 3, 56, 58}) EXPECT_EQ(FacePixel(r, v, x, y), body) << x << "," << y;
      }
      for (int x = 2; x <= 42; ++x) EXPECT_EQ(FacePixel(r, v, x, 30), Black) << x;
      // One column shorter at each end than the divider, because columns 2 and 42 belong to the
      // black frame.
      for (int x = 3; x <= 41; ++x) {
        EXPECT_EQ(FacePixel(r, v, x, 29), body) << x;
        EXPECT_EQ(FacePixel(r, v, x, 31), body) << x;
      }
    }
  }
}

// The corner arcs must close the frame: body colour outside it never
// reaches the field inside it.
TEST(PicturesFaces, FrameIsClosed) {
  for (int r = 1; r <= 4; ++r) {
    const uint32_t body = Bodies[r - 1];
    std::vector<bool> seen(45 * 60);
    // A flood fill over body-coloured pixels, starting at the tile's left edge, outside the frame.
    // Pixels are marked as seen when pushed, so none is queued twice.
    std::vector<std::pair<int, int>> todo = {{0, 30}};
    seen[30 * 45] = true;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      // Only straight neighbours are followed, so black pixels that touch just at their corners
      // still count as a closed line.
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= 45 || n[1] < 0 || n[1] >= 60) continue;
        const size_t i = static_cast<size_t>(n[1] * 45 + n[0]);
        if (seen[i] || FacePixel(r, 1, n[0], n[1]) != body) continue;
        seen[i] = true;
        todo.push_back({n[0], n[1]});
      }
    }
    // One probe near the upper left corner arc, one just above the divider and one in the lower
    // field, since the divider splits the inside into two parts that could leak separately.
    for (const auto& inside : {std::pair{4, 12}, std::pair{5, 28}, std::pair{40, 47}})
      EXPECT_FALSE(seen[static_cast<size_t>(inside.second * 45 + inside.first)]) << r;
    // Guards against an empty pass: if the fill had stuck at its start, the probes above would be
    // unseen too. Reaching the top margin shows that it travelled round the frame.
    EXPECT_TRUE(seen[static_cast<size_t>(1 * 45 + 22)]) << r;
  }
}

// Black pixels strictly inside the upper field: the frame and divider left out.
struct TInk {
  // The bounds start inside out, so the first ink pixel sets all four. With no ink they stay that
  // way and the width comes out as -45, which fails the size checks.
  int Left = 45, Right = -1, Top = 60, Bottom = -1;
  std::vector<bool> Pixels = std::vector<bool>(45 * 60);
};
// Scans between the frame line on row 2 and the divider on row 30. Positions are kept relative to
// the tile, so numerals of different colours can be compared directly.
TInk UpperNumeral(int r, int v) {
  TInk ink;
  for (int y = 3; y <= 29; ++y) {
    for (int x = 3; x <= 41; ++x) {
      if (FacePixel(r, v, x, y) != Black) continue;
      // The frame's corner arcs end on row 9, outside columns 9 to 35.
      if ((x < 9 || x > 35) && y <= 9) continue;
      ink.Pixels[static_cast<size_t>(y * 45 + x)] = true;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
    }
  }
  return ink;
}

TEST(PicturesFaces, NumeralsFillTheirRowsAndAreCentred) {
  for (int r = 1; r <= 4; ++r) {
    for (int v = 1; v <= 10; ++v) {
      const TInk ink = UpperNumeral(r, v);
      EXPECT_EQ(ink.Top, 9) << r << "/" << v;
      EXPECT_EQ(ink.Bottom, 25) << r << "/" << v;
      const int width = ink.Right - ink.Left + 1;
      if (v == 1) {
        EXPECT_EQ(width, 8);
      } else if (v == 10) {
        EXPECT_EQ(width, 25);
      } else {
        EXPECT_GE(width, 11) << v;
        EXPECT_LE(width, 13) << v;
      }
      // Compares the left and right margins. A difference of 1 is allowed because an even width
      // cannot be centred in 45 columns: a width of 8 leaves 37, split into 18 and 19.
      EXPECT_LE(std::abs(ink.Left - (44 - ink.Right)), 1) << r << "/" << v;
    }
  }
}

TEST(PicturesFaces, OneHasASixPixelStem) {
  for (const int v : {1, 10}) {
    int run = 0;
    int best = 0;
    for (int x = 3; x <= 41; ++x) {
      // Keeps the longest unbroken black run on a row that crosses the numeral. For 10 this also
      // means that no stroke of the zero is wider there than the stem.
      run = FacePixel(1, v, x, 20) == Black ? run + 1 : 0;
      best = std::max(best, run);
    }
    EXPECT_EQ(best, 6) << v;
  }
}

// The half turn maps (x, y) to (44 - x, 60 - y), about column 22 and the divider's row 30, not
// about the tile's middle. Row 29 therefore pairs with row 31, and row 5 with row 55.
TEST(PicturesFaces, LowerNumeralIsTheUpperTurnedHalfway) {
  for (int r = 1; r <= 4; ++r) {
    for (int v = 1; v <= 10; ++v) {
      // Columns 8 to 36 and rows 5 to 29 hold the numeral but none of the
      // frame's corner arcs, which the turn would not map onto each other.
      for (int y = 5; y <= 29; ++y)
        for (int x = 8; x <= 36; ++x)
          ASSERT_EQ(FacePixel(r, v, x, y) == Black, FacePixel(r, v, 44 - x, 60 - y) == Black)
              << r << "/" << v << " " << x << "," << y;
    }
  }
}

// The ink is stored as black or not black, so the same numeral on two body colours compares equal.
TEST(PicturesFaces, ValuesDifferAndColoursShareTheirNumerals) {
  for (int v = 1; v <= 10; ++v) {
    const TInk blue = UpperNumeral(1, v);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(UpperNumeral(r, v).Pixels, blue.Pixels) << r << "/" << v;
    for (int w = v + 1; w <= 10; ++w)
      EXPECT_NE(UpperNumeral(1, w).Pixels, blue.Pixels) << v << "/" << w;
  }
}

TEST(PicturesBack, MarbleUsesTwentyNineBluesFromNavyToNearWhite) {
  // The set sorts by packed value, where red outweighs green and green outweighs blue. As red
  // equals green in each shade, its first entry is the darkest and its last the lightest.
  std::set<uint32_t> shades;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 45; ++x) {
      if (MaskWhite(x, y)) continue;
      const uint32_t c = Pictures().Back.Pixel(x, y);
      ASSERT_NE(c, Black) << x << "," << y;
      ASSERT_EQ(R(c), G(c)) << x << "," << y;
      ASSERT_GE(B(c), 102);
      ASSERT_LE(R(c), 243);
      shades.insert(c);
    }
  }
  EXPECT_EQ(shades.size(), 29u);
  EXPECT_EQ(*shades.begin(), Rgb(0, 0, 102));
  EXPECT_EQ(*shades.rbegin(), Rgb(243, 243, 255));
  // Lighter shades are bluer too: one ramp, not a random palette.
  for (auto c = std::next(shades.begin()); c != shades.end(); ++c)
    EXPECT_GT(B(*c), B(*std::prev(c))) << std::hex << *c;
}

TEST(PicturesBack, EmptyPlaceIsFeltInsideTheShape) {
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 45; ++x)
      EXPECT_EQ(Pictures().Back.Pixel(45 + x, y), MaskWhite(x, y) ? Black : FeltColour)
          << x << "," << y;
}

// The whole 45 by 60 rectangle is checked, corners included, because the table shows through there
// when a card is drawn with the mask. The places are 4 * 5 slots and 16 piles, both counted from
// 1.
TEST(PicturesTable, EveryPlaceLiesOnPlainFelt) {
  std::vector<TPos> places;
  for (int p = 1; p <= 4; ++p)
    for (int s = 1; s <= 5; ++s) places.push_back(SlotPos[p][s]);
  for (int i = 1; i <= 16; ++i) places.push_back(PilePos[i]);
  ASSERT_EQ(places.size(), 36u);
  for (const TPos& at : places)
    for (int y = at.y; y < at.y + 60; ++y)
      for (int x = at.x; x < at.x + 45; ++x)
        ASSERT_EQ(Pictures().TableImage.Pixel(x, y), FeltColour) << x << "," << y;
}

// X and Y are the plate's top left corner on the table; each plate is 108 by 25. The label serves
// only to name the plate in failure messages.
struct TPlate {
  int X, Y;
  const char* Label;
};
constexpr TPlate Plates[4] = {
    {90, 100, "Human"}, {411, 99, "CPU 1"}, {90, 280, "CPU 2"}, {411, 280, "CPU 3"}};

bool InPlateRect(int x, int y) {
  for (const TPlate& p : Plates)
    if (x >= p.X && x < p.X + 108 && y >= p.Y && y < p.Y + 25) return true;
  return false;
}

// The values index the shade sets in the table test, and the loop there runs from HumanBand to
// Cpu3Band, so the four bands must stay consecutive and last.
enum TArea { Felt, HumanBand, Cpu1Band, Cpu2Band, Cpu3Band };

// Each band is a bar across the table with a 12-column stem running to the nearer edge: up from
// rows 106 to 114, down from rows 288 to 297. Colours change between columns 306 and 307, the
// middle of the stem, so (306, 50) is HumanBand and (307, 50) is Cpu1Band.
TArea AreaAt(int x, int y) {
  const bool upper = (y >= 106 && y <= 114) || (y < 106 && x >= 301 && x <= 312);
  const bool lower = (y >= 288 && y <= 297) || (y > 297 && x >= 301 && x <= 312);
  if (upper) return x <= 306 ? HumanBand : Cpu1Band;
  if (lower) return x <= 306 ? Cpu2Band : Cpu3Band;
  return Felt;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Felt must match exactly, while a band's speckles may vary only within its channel ranges.
// Cpu1Band also ties red to green, so its shades stay yellow.
bool Fits(TArea area, uint32_t c) {
  switch (area) {
    case Felt:
      return c == FeltColour;
    case HumanBand:
      return InRange(R(c), 0, 51) && InRange(G(c), 103, 204) && B(c) == 51;
    case Cpu1Band:
      return R(c) == G(c) && InRange(R(c), 103, 255) && InRange(B(c), 0, 51);
    case Cpu2Band:
      return R(c) == 0 && InRange(G(c), 18, 254) && B(c) == 255;
    case Cpu3Band:
      return InRange(R(c), 204, 255) && InRange(G(c), 0, 152) && InRange(B(c), 0, 51);
  }
  return false;
}

TEST(PicturesTable, FeltAndBandsInEachPlayersColours) {
  const TBitmap& t = Pictures().TableImage;
  ASSERT_EQ(t.Width(), 612);
  ASSERT_EQ(t.Height(), 414);
  std::set<uint32_t> shades[5];
  for (int y = 0; y < 414; ++y) {
    for (int x = 0; x < 612; ++x) {
      // Plates lie over the bands and have colours of their own, which the plate tests check.
      if (InPlateRect(x, y)) continue;
      const TArea area = AreaAt(x, y);
      ASSERT_TRUE(Fits(area, t.Pixel(x, y))) << "area " << area << " at " << x << "," << y;
      shades[area].insert(t.Pixel(x, y));
    }
  }
  // Speckled, not flat.
  for (int a = HumanBand; a <= Cpu3Band; ++a) EXPECT_GE(shades[a].size(), 12u) << a;
}

TEST(PicturesPlates, NotchedOutlineAroundGold) {
  const TBitmap& t = Pictures().TableImage;
  for (const TPlate& p : Plates) {
    // Reads relative to the plate's corner, so one set of numbers serves all four plates.
    const auto at = [&](int x, int y) { return t.Pixel(p.X + x, p.Y + y); };
    for (int x = 5; x <= 102; ++x) {
      EXPECT_EQ(at(x, 0), Black) << p.Label << " " << x;
      EXPECT_EQ(at(x, 24), Black) << p.Label << " " << x;
    }
    for (int y = 5; y <= 19; ++y) {
      EXPECT_EQ(at(0, y), Black) << p.Label << " " << y;
      EXPECT_EQ(at(107, y), Black) << p.Label << " " << y;
    }
    // The notch: the step down from the short edge to the long middle part.
    for (int i = 0; i <= 5; ++i) {
      // Each i gives a pixel and its mirror image: columns 0 to 5 and 102 to 107 on rows 5 and 19,
      // then the matching short uprights on columns 5 and 102.
      for (const int x : {i, 107 - i}) {
        EXPECT_EQ(at(x, 5), Black) << p.Label << " " << x;
        EXPECT_EQ(at(x, 19), Black) << p.Label << " " << x;
      }
      for (const int y : {i, 24 - i}) {
        EXPECT_EQ(at(5, y), Black) << p.Label << " " << y;
        EXPECT_EQ(at(102, y), Black) << p.Label << " " << y;
      }
    }
    // The cut corners show the felt beneath.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        for (const auto& [cx, cy] : {std::pair{x, y}, {107 - x, y}, {x, 24 - y}, {107 - x, 24 - y}})
          EXPECT_EQ(at(cx, cy), FeltColour) << p.Label << " " << cx << "," << cy;
  }
}

TEST(PicturesPlates, GoldPanelWithCentredDarkLabel) {
  const TBitmap& t = Pictures().TableImage;
  std::vector<std::vector<bool>> labels;
  for (const TPlate& p : Plates) {
    std::set<uint32_t> golds;
    int left = 108, right = -1, top = 25, bottom = -1;
    std::vector<bool> ink(108 * 25);
    for (int y = 1; y <= 23; ++y) {
      for (int x = 1; x <= 106; ++x) {
        // The panel one pixel inside the notched outline, as a union of two rectangles: (3, 10)
        // belongs to it, (3, 3) lies in a cut corner and does not.
        const bool inside = (x >= 6 && x <= 101) || (y >= 6 && y <= 18);
        if (!inside) continue;
        const uint32_t c = t.Pixel(p.X + x, p.Y + y);
        // Full red marks a pixel as gold; anything else must be dark ink. Blended shades between
        // the two fail the check below, so the lettering has to be hard-edged.
        if (R(c) == 255) {
          ASSERT_TRUE(InRange(G(c), 160, 215) && InRange(B(c), 15, 30))
              << p.Label << " " << x << "," << y;
          golds.insert(c);
          continue;
        }
        ASSERT_TRUE(R(c) < 80 && G(c) < 80 && B(c) < 80) << p.Label << " " << x << "," << y;
        ink[static_cast<size_t>(y * 108 + x)] = true;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_GE(golds.size(), 12u) << p.Label;  // mottled
    EXPECT_LE(std::abs(left - (107 - right)), 1) << p.Label;
    EXPECT_LE(std::abs(top - (24 - bottom)), 1) << p.Label;
    // A label, not a blot: about a plate's half wide, a glyph's height tall.
    EXPECT_GT(right - left, 40) << p.Label;
    EXPECT_GE(bottom - top, 10) << p.Label;
    labels.push_back(ink);
  }
  // The wording is not read. The test only requires that no two plates carry the same ink pattern.
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_NE(labels[i], labels[j]) << Plates[i].Label << " vs " << Plates[j].Label;
}

// X and Y hold sums of coordinates; dividing by Count gives the centre.
struct TCentre {
  double X = 0, Y = 0;
  int Count = 0;
};

TEST(PicturesIcon, FourCardsFanFromLowerLeftToUpperRightAtEverySize) {
  std::set<uint32_t> designColours;
  // 32 has to come first, since its colours become the palette that the later sizes are compared
  // with.
  for (const int size : {32, 48, 64, 128, 256}) {
    const TBitmap icon = MakeIcon(size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    std::set<uint32_t> colours;
    TCentre centres[4];
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint32_t c = icon.Pixel(x, y);
        colours.insert(c);
        for (int k = 0; k < 4; ++k) {
          if (c != Bodies[k]) continue;
          centres[k].X += x;
          centres[k].Y += y;
          ++centres[k].Count;
        }
      }
    }
    EXPECT_LE(colours.size(), 16u) << size;
    // Drawn at each size, not blurred up from the 32-pixel icon: the same
    // palette throughout.
    if (size == 32) designColours = colours;
    EXPECT_EQ(colours, designColours) << size;
    // Fan order blue, green, red, yellow: body colours 1, 3, 2, 4.
    const int order[4] = {0, 2, 1, 3};
    // Asserted before the means are taken, as a card with no pixels would make them divide zero by
    // zero.
    for (int i = 0; i < 4; ++i) ASSERT_GT(centres[order[i]].Count, 0) << size << " " << i;
    for (int i = 1; i < 4; ++i) {
      const TCentre& a = centres[order[i - 1]];
      const TCentre& b = centres[order[i]];
      EXPECT_LT(a.X / a.Count, b.X / b.Count) << size << " " << i;
      // Rows count downwards, so a card further up the fan has the smaller mean Y.
      EXPECT_GT(a.Y / a.Count, b.Y / b.Count) << size << " " << i;
    }
  }
}

TEST(Pictures, TwoBuildsAreIdenticalToTheBit) {
  const TPictures a = MakePictures();
  const TPictures b = MakePictures();
  // The sizes are compared first, so memcmp runs only when both bitmaps have the same number of
  // pixels. It reads the rows as one block of width times height pixels.
  const auto same = [](const TBitmap& x, const TBitmap& y) {
    return x.Width() == y.Width() && x.Height() == y.Height() &&
           std::memcmp(x.Data(), y.Data(),
                       static_cast<size_t>(x.Width() * x.Height()) * sizeof(uint32_t)) == 0;
  };
  EXPECT_TRUE(same(a.TableImage, b.TableImage));
  EXPECT_TRUE(same(a.CardImages, b.CardImages));
  EXPECT_TRUE(same(a.Mask, b.Mask));
  EXPECT_TRUE(same(a.Back, b.Back));
  EXPECT_TRUE(same(MakeIcon(32), MakeIcon(32)));
  EXPECT_TRUE(same(MakeIcon(256), MakeIcon(256)));
}

}  // namespace
