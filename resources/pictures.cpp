#include "resources/pictures.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/glyphs.h"
#include "resources/noise.h"
#include "resources/palette.h"

namespace {

constexpr int TileW = 45;
constexpr int TileH = 60;

// A value per pixel of a picture under construction.
template <typename T, int W, int H>
struct TGrid {
  std::array<T, static_cast<size_t>(W* H)> Cells{};
  T& operator()(int x, int y) { return Cells[static_cast<size_t>(y * W + x)]; }
  const T& operator()(int x, int y) const { return Cells[static_cast<size_t>(y * W + x)]; }
};
using TFaceInk = TGrid<bool, TileW, TileH>;

// White pixels at each end of the top seven rows; the bottom rows mirror them.
constexpr int CornerRuns[7] = {7, 5, 3, 2, 2, 1, 1};

bool InCorner(int x, int y) {
  const int r = y < 7 ? y : (y >= TileH - 7 ? TileH - 1 - y : -1);
  if (r < 0) return false;
  return x < CornerRuns[r] || x >= TileW - CornerRuns[r];
}

// The face's frame: straight sides on columns 2 and 42 (rows 10 to 49) and
// rows 2 and 57 (columns 9 to 35), joined by arcs of about 8 pixels' radius.
// The top-left arc, drawn by hand for even steps; the others mirror it.
constexpr int FrameArc[][2] = {{8, 3}, {7, 3}, {6, 4}, {5, 4}, {4, 5},
                               {4, 6}, {3, 7}, {3, 8}, {3, 9}};

bool OnFrame(int x, int y) {
  const int mx = std::min(x, TileW - 1 - x);
  const int my = std::min(y, TileH - 1 - y);
  if ((my == 2 && mx >= 9) || (mx == 2 && my >= 10)) return true;
  for (const auto& p : FrameArc)
    if (p[0] == mx && p[1] == my) return true;
  return false;
}

constexpr int DividerRow = 30;

// Rows of the upper numeral; the lower one is the upper turned about
// (22, 30), which maps row 9 to 51 and keeps the divider on its row.
constexpr int NumeralTop = 9;
constexpr int TurnX = TileW - 1;
constexpr int TurnY = 60;
constexpr int TenGap = 5;

void DrawNumeral(TFaceInk& ink, int value) {
  std::vector<TGlyph> glyphs;
  if (value == 10) {
    glyphs = {CardDigit(1), CardDigit(0)};
  } else {
    glyphs = {CardDigit(value)};
  }
  int width = 0;
  for (const TGlyph& g : glyphs) width += g.Width();
  width += TenGap * (static_cast<int>(glyphs.size()) - 1);
  int left = (TileW - width) / 2;
  for (const TGlyph& g : glyphs) {
    for (int y = 0; y < g.Height(); ++y) {
      for (int x = 0; x < g.Width(); ++x) {
        if (!g.Ink(x, y)) continue;
        const int tx = left + x;
        const int ty = NumeralTop + y;
        ink(tx, ty) = true;
        ink(TurnX - tx, TurnY - ty) = true;
      }
    }
    left += g.Width() + TenGap;
  }
}

// The corners, frame and divider, which every face shares.
TFaceInk FaceFrame() {
  TFaceInk ink;
  for (int y = 0; y < TileH; ++y)
    for (int x = 0; x < TileW; ++x)
      ink(x, y) = InCorner(x, y) || OnFrame(x, y) || (y == DividerRow && x >= 2 && x <= 42);
  return ink;
}

// Colour marks: a 7 x 7 black shape per colour at each end of the divider,
// so that a player who cannot tell the body colours apart can still tell the
// colours. The divider stops a pixel short of each mark, and the numerals end
// on row 25 and start on row 35, so a mark touches no other ink: its outline
// reads at scale 1. The shapes differ in outline, not only in area, and red
// and green, the pair most often confused, get the square and the saltire.
constexpr int MarkSize = 7;
constexpr int MarkTop = DividerRow - MarkSize / 2;
constexpr int MarkLefts[2] = {4, TileW - 4 - MarkSize};
using TMarkShape = std::array<std::string_view, MarkSize>;
constexpr TMarkShape MarkShapes[4] = {
    // blue: a triangle
    TMarkShape{"...#...", "..###..", "..###..", ".#####.", ".#####.", "#######", "#######"},
    // red: a square
    TMarkShape{"#######", "#######", "#######", "#######", "#######", "#######", "#######"},
    // green: a saltire
    TMarkShape{"##...##", "###.###", ".#####.", "..###..", ".#####.", "###.###", "##...##"},
    // yellow: a diamond
    TMarkShape{"...#...", "..###..", ".#####.", "#######", ".#####.", "..###..", "...#..."},
};

void DrawMarks(TFaceInk& ink, int colour) {
  for (const int left : MarkLefts) {
    // A pixel of body colour all round, where the divider would touch it.
    for (int x = left - 1; x <= left + MarkSize; ++x) ink(x, DividerRow) = false;
    for (int y = 0; y < MarkSize; ++y)
      for (int x = 0; x < MarkSize; ++x)
        if (MarkShapes[colour][static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
          ink(left + x, MarkTop + y) = true;
  }
}

void PaintFace(TBitmap& sheet, const TFaceInk& ink, int colour, int value) {
  const uint32_t body = BodyColours[colour];
  for (int y = 0; y < TileH; ++y) {
    const bool* in = &ink(0, y);
    uint32_t* out = sheet.Row(colour * TileH + y) + (value - 1) * TileW;
    for (int x = 0; x < TileW; ++x) out[x] = in[x] ? Black : body;
  }
}

// A value's ink is the same in all four colours, so it is drawn once and
// painted four times, each with its colour's mark when marks are asked for.
void DrawFaces(TBitmap& sheet, bool colourMarks) {
  const TFaceInk frame = FaceFrame();
  for (int v = 1; v <= 10; ++v) {
    TFaceInk ink = frame;
    DrawNumeral(ink, v);
    for (int r = 0; r < 4; ++r) {
      if (!colourMarks) {
        PaintFace(sheet, ink, r, v);
        continue;
      }
      TFaceInk marked = ink;
      DrawMarks(marked, r);
      PaintFace(sheet, marked, r, v);
    }
  }
}

constexpr int BackShades = 29;

uint32_t BackShade(int i) {
  const uint32_t light = static_cast<uint32_t>((243 * i + 14) / 28);
  const uint32_t blue = static_cast<uint32_t>(102 + (153 * i + 14) / 28);
  return Rgb(light, light, blue);
}

int Triangle(int64_t phase) {
  const int64_t f = phase & (2 * Noise::One - 1);
  return static_cast<int>(f < Noise::One ? f : 2 * Noise::One - f);
}

constexpr uint32_t MarbleSeed = 0x51a7e;
Noise::TFractalRow TurbulenceRow(int y) { return {int64_t{y} * Noise::One / 16, 4, MarbleSeed}; }
Noise::TFractalRow MottleRow(int y) { return {int64_t{y} * Noise::One / 4, 2, MarbleSeed + 7}; }

// Marble: light veins where a wave across the card, bent by turbulence,
// peaks; a finer noise mottles the stone between them. The two rows are
// those of MarbleRaw's own y.

int MarbleRaw(int x, int y, Noise::TFractalRow& turbulenceRow, Noise::TFractalRow& mottleRow) {
  const int64_t turbulence = turbulenceRow.At(int64_t{x} * Noise::One / 16);
  const int64_t phase = (int64_t{x} * 2 + int64_t{y}) * Noise::One / 22 + turbulence * 4;
  const int64_t wave = Triangle(phase);
  const int64_t vein = wave * wave / Noise::One * wave / Noise::One;
  const int64_t mottle = mottleRow.At(int64_t{x} * Noise::One / 4);
  return static_cast<int>(vein * 3 + mottle);
}

void DrawBack(TBitmap& back) {
  int lo = INT32_MAX;
  int hi = INT32_MIN;
  TGrid<int, TileW, TileH> raw;
  for (int y = 0; y < TileH; ++y) {
    Noise::TFractalRow turbulence = TurbulenceRow(y);
    Noise::TFractalRow mottle = MottleRow(y);
    for (int x = 0; x < TileW; ++x) {
      const int v = raw(x, y) = MarbleRaw(x, y, turbulence, mottle);
      if (InCorner(x, y)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // Stretch over the shape so both the darkest and the lightest shade occur.
  for (int y = 0; y < TileH; ++y) {
    for (int x = 0; x < TileW; ++x) {
      const int i =
          static_cast<int>(int64_t{raw(x, y) - lo} * (BackShades - 1) * 2 / (hi - lo) + 1) / 2;
      back.SetPixel(x, y, InCorner(x, y) ? Black : BackShade(i));
      back.SetPixel(TileW + x, y, InCorner(x, y) ? Black : FeltColour);
    }
  }
}

// ---- The table ----

constexpr int TableW = 612;
constexpr int TableH = 414;
constexpr int UpperBandTop = 106;
constexpr int UpperBandBottom = 114;
constexpr int LowerBandTop = 288;
constexpr int LowerBandBottom = 297;
constexpr int PostLeft = 301;
constexpr int PostRight = 312;
constexpr int SplitX = 307;  // first column in the right-hand players' colours

// A shade between a player's darkest and lightest band colour, t in [0, One].
using TShade = uint32_t (*)(int64_t t);
uint32_t Mix(int64_t from, int64_t to, int64_t t) {
  return static_cast<uint32_t>(from + ((to - from) * t + Noise::One / 2) / Noise::One);
}
uint32_t HumanShade(int64_t t) { return Rgb(Mix(0, 51, t), Mix(103, 204, t), 51); }
uint32_t Cpu1Shade(int64_t t) {
  const uint32_t rg = Mix(103, 255, t);
  return Rgb(rg, rg, Mix(0, 51, t));
}
uint32_t Cpu2Shade(int64_t t) { return Rgb(0, Mix(18, 254, t), 255); }
uint32_t Cpu3Shade(int64_t t) { return Rgb(Mix(204, 255, t), Mix(0, 152, t), Mix(0, 51, t)); }

// Speckle: single bright and dark grains over a slow mottle, the band a
// little darker at its rims so it reads as a raised strip.
constexpr int SpeckleScale = 7;
int64_t Speckle(int64_t mottle, int x, int y, int across, int width, uint32_t seed) {
  const int64_t grain = Noise::Hash(x, y, seed + 1) % Noise::One;
  const int edge = std::min(across, width - 1 - across);
  const int64_t rim = edge == 0 ? Noise::One / 3 : (edge == 1 ? Noise::One / 8 : 0);
  const int64_t t = (mottle * 3 + grain * 2) / 5 * 3 / 2 - Noise::One / 4 - rim;
  return std::clamp<int64_t>(t, 0, Noise::One);
}

void DrawBands(TBitmap& table) {
  for (int y = 0; y < TableH; ++y) {
    const bool upperBand = y >= UpperBandTop && y <= UpperBandBottom;
    const bool lowerBand = y >= LowerBandTop && y <= LowerBandBottom;
    const bool band = upperBand || lowerBand;
    const bool post = y < UpperBandTop || y > LowerBandBottom;
    if (!band && !post) continue;
    const bool upper = y <= UpperBandBottom;
    // Each side of the split has its own seed, so its own row of noise.
    for (const bool left : {true, false}) {
      const TShade shade = upper ? (left ? HumanShade : Cpu1Shade) : (left ? Cpu2Shade : Cpu3Shade);
      const uint32_t seed = upper ? (left ? 11u : 12u) : (left ? 13u : 14u);
      Noise::TFractalRow mottle(int64_t{y} * Noise::One / SpeckleScale, 3, seed);
      const int x0 = left ? (band ? 0 : PostLeft) : SplitX;
      const int x1 = left ? SplitX : (band ? TableW : PostRight + 1);
      for (int x = x0; x < x1; ++x) {
        int across = 0;
        int width = 0;
        if (upperBand) {
          across = y - UpperBandTop;
          width = UpperBandBottom - UpperBandTop + 1;
        } else if (lowerBand) {
          across = y - LowerBandTop;
          width = LowerBandBottom - LowerBandTop + 1;
        } else {
          across = x - PostLeft;
          width = PostRight - PostLeft + 1;
        }
        const int64_t m = mottle.At(int64_t{x} * Noise::One / SpeckleScale);
        table.SetPixel(x, y, shade(Speckle(m, x, y, across, width, seed)));
      }
    }
  }
}

constexpr int PlateW = 108;
constexpr int PlateH = 25;
constexpr int Notch = 5;
constexpr uint32_t LetterColour = Rgb(48, 24, 0);

bool InPlate(int x, int y) {
  if (x < 0 || x >= PlateW || y < 0 || y >= PlateH) return false;
  const bool middleRows = y >= Notch && y < PlateH - Notch;
  return middleRows || (x >= Notch && x < PlateW - Notch);
}

bool OnPlateEdge(int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (!InPlate(x + dx, y + dy)) return true;
  return false;
}

void DrawPlate(TBitmap& table, int left, int top, std::string_view label, uint32_t seed) {
  int textW = -LetterGap;
  for (char c : label) textW += PlateLetter(c).Width() + LetterGap;
  TGrid<bool, PlateW, PlateH> ink;
  int pen = (PlateW - textW) / 2;
  const int textTop = (PlateH - LetterHeight) / 2;
  for (char c : label) {
    const TGlyph g = PlateLetter(c);
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x)
        if (g.Ink(x, y)) ink(pen + x, textTop + y) = true;
    pen += g.Width() + LetterGap;
  }
  for (int y = 0; y < PlateH; ++y) {
    Noise::TFractalRow mottleRow(int64_t{top + y} * Noise::One / 6, 3, seed);
    for (int x = 0; x < PlateW; ++x) {
      if (!InPlate(x, y)) continue;
      uint32_t c = 0;
      if (OnPlateEdge(x, y)) {
        c = Black;
      } else if (ink(x, y)) {
        c = LetterColour;
      } else {
        const int64_t mottle = mottleRow.At(int64_t{left + x} * Noise::One / 6);
        const int64_t grain = Noise::Hash(left + x, top + y, seed + 1) % Noise::One;
        const int64_t t =
            std::clamp<int64_t>((mottle * 2 + grain) / 3 * 2 - Noise::One / 2, 0, Noise::One);
        c = Rgb(255, Mix(160, 215, t), Mix(15, 30, t));
      }
      table.SetPixel(left + x, top + y, c);
    }
  }
}

}  // namespace

TBitmap MakeTablePicture() {
  TBitmap table{TableW, TableH, FeltColour};
  DrawBands(table);
  DrawPlate(table, 90, 100, "Human", 21);
  DrawPlate(table, 411, 99, "CPU 1", 22);
  DrawPlate(table, 90, 280, "CPU 2", 23);
  DrawPlate(table, 411, 280, "CPU 3", 24);
  return table;
}

TBitmap MakeCardSheet(bool colourMarks) {
  TBitmap sheet{10 * TileW, 4 * TileH};
  DrawFaces(sheet, colourMarks);
  return sheet;
}

TPictures MakePicturesWith(TBitmap tablePicture, bool colourMarks) {
  TPictures p{.TableImage = std::move(tablePicture)};
  for (int y = 0; y < TileH; ++y)
    for (int x = 0; x < TileW; ++x) p.Mask.SetPixel(x, y, InCorner(x, y) ? White : Black);

  p.CardImages = MakeCardSheet(colourMarks);
  p.ColourMarks = colourMarks;

  DrawBack(p.Back);
  return p;
}

TPictures MakePictures(bool colourMarks) {
  return MakePicturesWith(MakeTablePicture(), colourMarks);
}
