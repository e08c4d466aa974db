#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/palette.h"
#include "resources/pictures.h"

namespace {

constexpr int W = 45;
constexpr int H = 60;

const TBitmap& Plain() {
  static const TBitmap sheet = MakeCardSheet(false);
  return sheet;
}
const TBitmap& Marked() {
  static const TBitmap sheet = MakeCardSheet(true);
  return sheet;
}

uint32_t Face(const TBitmap& sheet, int colour, int value, int x, int y) {
  return sheet.Pixel((value - 1) * W + x, colour * H + y);
}

using TInk = std::vector<bool>;
bool At(const TInk& ink, int x, int y) { return ink[static_cast<size_t>(y * W + x)]; }

// A face's marks, found without knowing where they are drawn: the islands of
// black, joined side to side or corner to corner, that hold a pixel black on
// the marked face and not on the plain one. A mark drawn touching the frame,
// the divider or a numeral would take that ink into its island.
std::vector<TInk> Marks(int colour, int value) {
  TInk seen(static_cast<size_t>(W * H));
  std::vector<TInk> marks;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (At(seen, x, y) || Face(Marked(), colour, value, x, y) != Black ||
          Face(Plain(), colour, value, x, y) == Black)
        continue;
      TInk island(seen.size());
      std::vector<std::array<int, 2>> todo{{x, y}};
      seen[static_cast<size_t>(y * W + x)] = true;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        island[static_cast<size_t>(py * W + px)] = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H || At(seen, nx, ny) ||
                Face(Marked(), colour, value, nx, ny) != Black)
              continue;
            seen[static_cast<size_t>(ny * W + nx)] = true;
            todo.push_back({nx, ny});
          }
      }
      marks.push_back(island);
    }
  return marks;
}

TInk AllMarks(int colour, int value) {
  TInk all(static_cast<size_t>(W * H));
  for (const TInk& m : Marks(colour, value))
    for (size_t i = 0; i < all.size(); ++i) all[i] = all[i] || m[i];
  return all;
}

struct TBox {
  int X0 = W, Y0 = H, X1 = -1, Y1 = -1;
};
TBox BoxOf(const TInk& ink) {
  TBox b;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (At(ink, x, y))
        b = {std::min(b.X0, x), std::min(b.Y0, y), std::max(b.X1, x), std::max(b.Y1, y)};
  return b;
}

// Where the marks sit: every mark's box on any colour, with the pixel of
// body colour around it.
std::vector<std::array<int, 2>> MarkArea() {
  TInk in(static_cast<size_t>(W * H));
  for (int c = 0; c < 4; ++c)
    for (const TInk& m : Marks(c, 1)) {
      const TBox b = BoxOf(m);
      for (int y = b.Y0 - 1; y <= b.Y1 + 1; ++y)
        for (int x = b.X0 - 1; x <= b.X1 + 1; ++x) in[static_cast<size_t>(y * W + x)] = true;
    }
  std::vector<std::array<int, 2>> area;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (At(in, x, y)) area.push_back({x, y});
  return area;
}

TEST(PicturesMarks, WithoutMarksTheSheetIsThePlainOne) {
  EXPECT_EQ(MakePictures().CardImages, Plain());
  EXPECT_EQ(MakePictures(true).CardImages, Marked());
  EXPECT_NE(Marked(), Plain());
  // The marks change the faces alone.
  const TPictures plain = MakePictures();
  const TPictures marked = MakePictures(true);
  EXPECT_EQ(marked.TableImage, plain.TableImage);
  EXPECT_EQ(marked.Mask, plain.Mask);
  EXPECT_EQ(marked.Back, plain.Back);
}

// Two small marks on every face, standing clear of all other ink so their
// outline reads at scale 1, and the rest of the face left as it was but for
// the body colour between a mark and the divider.
TEST(PicturesMarks, EveryFaceHasTwoMarksStandingClearOfOtherInk) {
  for (int c = 0; c < 4; ++c)
    for (int v = 1; v <= 10; ++v) {
      const std::vector<TInk> marks = Marks(c, v);
      ASSERT_EQ(marks.size(), 2u) << c << "/" << v;
      for (const TInk& m : marks) {
        const TBox b = BoxOf(m);
        EXPECT_LE(b.X1 - b.X0 + 1, 9) << c << "/" << v;
        EXPECT_LE(b.Y1 - b.Y0 + 1, 9) << c << "/" << v;
        EXPECT_GE(std::count(m.begin(), m.end(), true), 20) << "no mere dot " << c << "/" << v;
      }
      const TInk ink = AllMarks(c, v);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint32_t m = Face(Marked(), c, v, x, y);
          if (!At(ink, x, y) && m != Face(Plain(), c, v, x, y)) {
            EXPECT_EQ(m, BodyColours[c]) << c << "/" << v << " at " << x << "," << y;
          }
        }
    }
}

// One shape per colour, whatever the value, and every two shapes differ in
// enough pixels to be told apart by outline alone.
TEST(PicturesMarks, EachColourHasOneShapeOnEveryValueAndTheShapesDiffer) {
  std::array<TInk, 4> shapes;
  for (size_t c = 0; c < 4; ++c) {
    shapes[c] = AllMarks(static_cast<int>(c), 1);
    for (int v = 2; v <= 10; ++v)
      EXPECT_EQ(AllMarks(static_cast<int>(c), v), shapes[c]) << c << "/" << v;
  }
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = a + 1; b < 4; ++b) {
      int differ = 0;
      for (size_t i = 0; i < shapes[a].size(); ++i) differ += shapes[a][i] != shapes[b][i];
      EXPECT_GE(differ, 2 * 12) << "colours " << a << " and " << b;
    }
}

// ---- Colour vision ----

// Simulated colour-vision deficiency (Machado, Oliveira and Fernandes 2009,
// severity 1) on linear RGB, and colour difference as CIE76 ΔE in L*a*b*.
using TMatrix = std::array<std::array<double, 3>, 3>;
struct TVision {
  const char* Name;
  TMatrix M;
};
constexpr TVision Visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

using TLab = std::array<double, 3>;

double Linear(uint32_t byte) {
  const double c = byte / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TLab Seen(uint32_t pixel, const TVision& vision) {
  const double rgb[3] = {Linear((pixel >> 16) & 0xff), Linear((pixel >> 8) & 0xff),
                         Linear(pixel & 0xff)};
  double s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = 0;
    for (int j = 0; j < 3; ++j)
      s[i] += vision.M[static_cast<size_t>(i)][static_cast<size_t>(j)] * rgb[j];
    s[i] = std::clamp(s[i], 0.0, 1.0);
  }
  // Linear sRGB to XYZ, then L*a*b* against D65 white.
  const double X = (0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2]) / 0.95047;
  const double Y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
  const double Z = (0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2]) / 1.08883;
  const auto f = [](double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
  };
  return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

double DeltaE(const TLab& a, const TLab& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

constexpr const char* ColourNames[4] = {"blue", "red", "green", "yellow"};

// A pixel pair this far apart is plainly different, whatever the vision:
// well beyond red and green under deuteranopia (ΔE 13) and under protanopia
// (31), which players report as the same colour.
constexpr double Clear = 50;
// Enough clearly different pixels to see a difference of outline at scale 1:
// the shapes' smallest difference is a dozen pixels in each mark.
constexpr int Enough = 2 * 12;

struct TPairFigures {
  double Mean = 0;      // mean ΔE over the mark area
  int ClearPixels = 0;  // pixels of that area at least Clear apart
};

// Two cards of the same value in colours a and b, compared pixel by pixel
// where the marks sit. On plain faces that area is body colour, so it shows
// how far apart the body colours are seen.
TPairFigures Compare(const TBitmap& sheet, int a, int b, const TVision& vision,
                     const std::vector<std::array<int, 2>>& area) {
  TPairFigures f;
  f.ClearPixels = INT32_MAX;
  f.Mean = 1e9;
  for (int v = 1; v <= 10; ++v) {
    double sum = 0;
    int clear = 0;
    for (const auto& [x, y] : area) {
      const double d =
          DeltaE(Seen(Face(sheet, a, v, x, y), vision), Seen(Face(sheet, b, v, x, y), vision));
      sum += d;
      clear += d >= Clear;
    }
    f.Mean = std::min(f.Mean, sum / static_cast<double>(area.size()));
    f.ClearPixels = std::min(f.ClearPixels, clear);
  }
  return f;
}

TEST(PicturesMarks, ColoursStayDistinctUnderSimulatedColourBlindness) {
  const auto area = MarkArea();
  ASSERT_FALSE(area.empty());
  std::printf("%-13s %-13s %6s | %-15s | %-15s\n", "vision", "pair", "body", "plain: mean clear",
              "marked: mean clear");
  bool plainAllDistinct = true;
  for (const TVision& vision : Visions)
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        const double body = DeltaE(Seen(BodyColours[a], vision), Seen(BodyColours[b], vision));
        const TPairFigures plain = Compare(Plain(), a, b, vision, area);
        const TPairFigures marked = Compare(Marked(), a, b, vision, area);
        const std::string pair = std::string(ColourNames[a]) + "/" + ColourNames[b];
        std::printf("%-13s %-13s %6.1f | %6.1f %5d    | %6.1f %5d\n", vision.Name, pair.c_str(),
                    body, plain.Mean, plain.ClearPixels, marked.Mean, marked.ClearPixels);
        EXPECT_GE(marked.ClearPixels, Enough) << vision.Name << " " << pair;
        plainAllDistinct = plainAllDistinct && plain.ClearPixels >= Enough;
      }
  // The measure sees the fault the marks are for: without them some pair
  // shows no clear difference.
  EXPECT_FALSE(plainAllDistinct);
}

// The marks themselves must show under every simulation: black against each
// body colour as seen.
TEST(PicturesMarks, MarksShowAgainstEveryBodyUnderEverySimulation) {
  for (const TVision& vision : Visions)
    for (int c = 0; c < 4; ++c) {
      const double contrast = DeltaE(Seen(Black, vision), Seen(BodyColours[c], vision));
      std::printf("%-13s %-7s ink against body ΔE %6.1f\n", vision.Name, ColourNames[c], contrast);
      EXPECT_GE(contrast, Clear) << vision.Name << " " << ColourNames[c];
    }
}

}  // namespace
