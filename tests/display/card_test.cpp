#include "display/card.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/pictures.h"

namespace {

constexpr int W = 45, H = 60;

// The card outline, from its own description rather than from the mask: the
// number of corner pixels at each end of rows 0 to 6, mirrored at the bottom.
bool InCorner(int x, int y) {
  constexpr int runs[7] = {7, 5, 3, 2, 2, 1, 1};
  const int r = y < 7 ? y : (y >= H - 7 ? H - 1 - y : -1);
  return r >= 0 && (x < runs[r] || x >= W - runs[r]);
}

struct TSpriteSource {
  const char* name;
  const TBitmap* sheet;
  uint16_t x, y;
};

class CardTest : public testing::Test {
 protected:
  CardTest() {
    for (uint16_t k = 1; k <= 40; ++k)
      Sources.push_back({"face", &Pictures.CardImages, static_cast<uint16_t>((k - 1) % 10 * W),
                         static_cast<uint16_t>((k - 1) / 10 * H)});
    Sources.push_back({"back", &Pictures.Back, 0, 0});
    Sources.push_back({"empty place", &Pictures.Back, W, 0});
  }

  TCard Sprite(TBitmap& surface, const TSpriteSource& s) {
    TCard card;
    card.Create(surface, Pictures.Mask, *s.sheet, s.x, s.y);
    return card;
  }

  // What the surface must show after the sprite is drawn at (x, y): its tile
  // inside the card shape, the surface itself in the corners and elsewhere.
  static TBitmap Expected(const TBitmap& before, const TSpriteSource& s, int x, int y) {
    TBitmap out = before;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i)
        if (!InCorner(i, j) && x + i < out.Width() && y + j < out.Height())
          out.SetPixel(x + i, y + j, s.sheet->Pixel(s.x + i, s.y + j));
    return out;
  }

  static TBitmap Patterned(int w, int h) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y,
                   Rgb(static_cast<uint32_t>(x) & 0xff, static_cast<uint32_t>(y) & 0xff,
                       static_cast<uint32_t>(x * 7 + y) & 0xff));
    return b;
  }

  const TPictures Pictures = MakePictures();
  std::vector<TSpriteSource> Sources;
};

TEST_F(CardTest, ShowsItsTileInsideTheShapeAndTheTableInTheCorners) {
  int corners = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) corners += InCorner(x, y);
  ASSERT_EQ(corners, 84);

  struct {
    const char* name;
    TBitmap surface;
  } const backgrounds[] = {{"felt", TBitmap(120, 90, FeltColour)},
                           {"patterned", Patterned(120, 90)}};
  // Inside, and hanging over the right and bottom edges, where only the part
  // on the surface is drawn.
  const int positions[][2] = {{10, 10}, {0, 0}, {100, 12}, {30, 70}, {119, 89}};
  for (const auto& bg : backgrounds)
    for (const auto& s : Sources)
      for (const auto& pos : positions) {
        TBitmap surface = bg.surface;
        Sprite(surface, s).Draw(static_cast<uint16_t>(pos[0]), static_cast<uint16_t>(pos[1]));
        EXPECT_TRUE(surface == Expected(bg.surface, s, pos[0], pos[1]))
            << s.name << " at " << s.x << "," << s.y << " on " << bg.name << " at (" << pos[0]
            << ", " << pos[1] << ")";
      }
}

TEST_F(CardTest, EmptyPlaceOverAFaceLeavesPlainFelt) {
  const TBitmap felt(60, 70, FeltColour);
  for (size_t i = 0; i + 1 < Sources.size(); ++i) {
    TBitmap surface = felt;
    Sprite(surface, Sources[i]).Draw(5, 4);
    Sprite(surface, Sources.back()).Draw(5, 4);
    EXPECT_TRUE(surface == felt) << "sprite " << i;
  }
}

TEST_F(CardTest, ASpriteOverAnotherShowsOnlyItselfAndTwiceIsOnce) {
  const TBitmap felt(60, 70, FeltColour);
  for (const auto& under : Sources)
    for (const auto& over : Sources) {
      TBitmap surface = felt;
      Sprite(surface, under).Draw(7, 3);
      TCard top = Sprite(surface, over);
      top.Draw(7, 3);
      const TBitmap alone = Expected(felt, over, 7, 3);
      EXPECT_TRUE(surface == alone)
          << over.x << "," << over.y << " over " << under.x << "," << under.y;
      top.Draw(7, 3);
      EXPECT_TRUE(surface == alone) << over.x << "," << over.y << " drawn twice";
    }
}

struct TRecorder : TDamageListener {
  void Changed(int x, int y, int w, int h) override { Rects.push_back({x, y, w, h}); }
  std::vector<std::vector<int>> Rects;
};

TEST_F(CardTest, APositionBeyondTheSurfaceDrawsNothing) {
  // What a corner left of or above the table becomes in 16 bits, and the
  // first positions past the right and bottom edges.
  const uint16_t positions[][2] = {{65535, 0},  {0, 65535},     {65535, 65535}, {65500, 20},
                                   {20, 65500}, {65491, 65481}, {612, 0},       {0, 413}};
  const TBitmap before = Patterned(612, 413);
  for (const auto& pos : positions) {
    TBitmap surface = before;
    TRecorder recorder;
    surface.Listener = &recorder;
    Sprite(surface, Sources[4]).Draw(pos[0], pos[1]);
    EXPECT_TRUE(surface == before) << pos[0] << ", " << pos[1];
    EXPECT_TRUE(recorder.Rects.empty()) << pos[0] << ", " << pos[1];
  }
}

TEST_F(CardTest, TellsTheSurfaceOfTheRectangleItChanged) {
  TBitmap surface(612, 413, FeltColour);
  TRecorder recorder;
  surface.Listener = &recorder;
  TCard card = Sprite(surface, Sources[0]);
  card.Draw(100, 200);
  card.Draw(600, 380);
  EXPECT_EQ(recorder.Rects,
            (std::vector<std::vector<int>>{{100, 200, 45, 60}, {600, 380, 12, 33}}));
}

}  // namespace
