#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "game/random.h"
#include "resources/pictures.h"

// Counts every allocation of the test program while a test asks it to, so a
// drawing call that allocates shows up however deep it happens.
namespace {
bool CountingAllocations = false;
long Allocations = 0;
}  // namespace

// Kept out of line: GCC, seeing malloc in one and free in the other inlined
// at a single call site, warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (CountingAllocations) ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct TAllocationCount {
  TAllocationCount() {
    Allocations = 0;
    CountingAllocations = true;
  }
  ~TAllocationCount() { CountingAllocations = false; }
  long Count() const { return Allocations; }
};

class TQuietView : public TGameView {
 public:
  void Redraw() override {}
  void DrawSlot(uint16_t, uint16_t, uint16_t) override {}
  void DrawPile(uint16_t, uint16_t) override {}
  void RoundOver(uint16_t) override {}
  void SetMenuEnabled(TMenuItem, bool) override {}
};

constexpr int W = CardWidth, H = CardHeight;

// The pictures, with a mark of its own inside every face and the back: the
// artwork may draw cards of one colour alike, and a sprite cut from the wrong
// tile must not pass for the right one.
TPictures MarkedPictures() {
  TPictures p = MakePictures();
  auto mark = [](TBitmap& sheet, int ox, int oy, uint32_t colour) {
    for (int y = 28; y < 33; ++y)
      for (int x = 20; x < 25; ++x) sheet.SetPixel(ox + x, oy + y, colour);
  };
  for (uint32_t k = 1; k <= 40; ++k)
    mark(p.CardImages, static_cast<int>((k - 1) % 10) * W, static_cast<int>((k - 1) / 10) * H,
         Rgb(k, 255 - k, 3 * k));
  mark(p.Back, 0, 0, Rgb(200, 41, 41));
  return p;
}

// Where a card's picture lies: faces on the sheet by colour and value, the
// closed pile's back and the empty-place marker side by side on Back.
struct TTile {
  const TBitmap* sheet;
  int x, y;
};
TTile TileOf(const TPictures& p, uint16_t card) {
  if (card == 0) return {&p.Back, W, 0};
  if (card == ClosedPile) return {&p.Back, 0, 0};
  return {&p.CardImages, (card - 1) % 10 * W, (card - 1) / 10 * H};
}

// A sprite put on `table` at (x, y) by hand: the tile where the mask is black,
// whatever lay there before where it is white; clipped to the table.
void Overlay(TBitmap& table, const TPictures& p, int x, int y, uint16_t card) {
  const TTile t = TileOf(p, card);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i)
      if (x + i < table.Width() && y + j < table.Height() && p.Mask.Pixel(i, j) == Black)
        table.SetPixel(x + i, y + j, t.sheet->Pixel(t.x + i, t.y + j));
}

TBitmap Crop(const TBitmap& b, int x, int y) {
  TBitmap out(W, H);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) out.SetPixel(i, j, b.Pixel(x + i, y + j));
  return out;
}

// What each of the 36 places shows.
struct TPlaces {
  uint16_t Slot[5][6] = {};
  uint16_t Pile[17] = {};
};

class RedrawTest : public testing::Test {
 protected:
  RedrawTest() {
    Game.Create(View, Rng);
    Game.NewRound();
  }

  // Read straight from the dealt fields: the human's stock card face up, the
  // computers' stocks face down, reserve tops and rows face up, piles as held.
  TPlaces Dealt() const {
    TPlaces places;
    for (uint16_t p = 1; p <= 4; ++p) {
      const TPlayer& pl = Game.Players[p];
      places.Slot[p][1] = p == 1 ? pl.Stock[pl.StockPos] : ClosedPile;
      places.Slot[p][2] = pl.Reserve[pl.ReserveCount];
      for (int k = 1; k <= 3; ++k) places.Slot[p][k + 2] = pl.Row[k];
    }
    for (int i = 1; i <= 16; ++i) places.Pile[i] = Game.Piles[i];
    return places;
  }

  TBitmap BareTable() const {
    TBitmap out(TableWidth, TableHeight);
    for (int y = 0; y < TableHeight; ++y)
      std::memcpy(out.Row(y), Pictures.TableImage.Row(y), TableWidth * sizeof(uint32_t));
    return out;
  }

  TBitmap ExpectedTable(const TPlaces& places) const {
    TBitmap out = BareTable();
    for (int p = 1; p <= 4; ++p)
      for (int s = 1; s <= 5; ++s)
        Overlay(out, Pictures, SlotPos[p][s].x, SlotPos[p][s].y, places.Slot[p][s]);
    for (int i = 1; i <= 16; ++i)
      Overlay(out, Pictures, PilePos[i].x, PilePos[i].y, places.Pile[i]);
    return out;
  }

  // Names the places that differ, so a failure says more than "not equal".
  void ExpectTable(const TBitmap& expected) const {
    if (Table == expected) return;
    std::string wrong;
    for (int p = 1; p <= 4; ++p)
      for (int s = 1; s <= 5; ++s)
        if (!(Crop(Table, SlotPos[p][s].x, SlotPos[p][s].y) ==
              Crop(expected, SlotPos[p][s].x, SlotPos[p][s].y)))
          wrong += " player " + std::to_string(p) + " slot " + std::to_string(s) + ";";
    for (int i = 1; i <= 16; ++i)
      if (!(Crop(Table, PilePos[i].x, PilePos[i].y) == Crop(expected, PilePos[i].x, PilePos[i].y)))
        wrong += " pile " + std::to_string(i) + ";";
    ADD_FAILURE() << "the table differs at" << (wrong.empty() ? " no place (elsewhere)" : wrong);
  }

  void StartDrag(uint16_t source, uint16_t x, uint16_t y) {
    const TPlayer& human = Game.Players[1];
    const uint16_t cards[] = {0,
                              human.Stock[human.StockPos],
                              human.Reserve[human.ReserveCount],
                              human.Row[1],
                              human.Row[2],
                              human.Row[3]};
    Game.Dragging = 1;
    Game.DragSource = source;
    Game.DragCard = cards[source];
    Game.DragX = x;
    Game.DragY = y;
  }

  const TPictures Pictures = MarkedPictures();
  TBitmap Table{TableWidth, TableHeight, White};
  TTableDisplay Display{Table, Pictures};
  TQuietView View;
  TMtRandom Rng{20240611};
  TGame Game;
};

TEST_F(RedrawTest, OutsideARoundShowsTheBareTable) {
  Display.Redraw(Game);
  const TBitmap bare = BareTable();
  for (const bool dragging : {false, true}) {
    SCOPED_TRACE(dragging ? "while a card is held" : "no card held");
    if (dragging) StartDrag(3, 150, 150);
    Game.Running = 1;
    Display.Redraw(Game);
    ASSERT_FALSE(Table == bare);
    Game.Running = 0;
    Display.Redraw(Game);
    ExpectTable(bare);
    EXPECT_FALSE(Display.HeldShown());
    // Nothing held is shown, so nothing is put back either.
    Display.LiftHeld();
    ExpectTable(bare);
  }
}

TEST_F(RedrawTest, AfterADealEveryPlaceShowsItsCard) {
  const TPlaces dealt = Dealt();
  for (uint16_t p = 1; p <= 4; ++p)
    for (uint16_t s = 1; s <= 5; ++s) ASSERT_NE(dealt.Slot[p][s], 0) << p << "," << s;
  Display.Redraw(Game);
  ExpectTable(ExpectedTable(dealt));
}

TEST_F(RedrawTest, ShowsPilesAndUsedUpStocks) {
  struct TCase {
    const char* name;
    void (*change)(TGame&, TPlaces&);
  } const cases[] = {
      {"piles started, added to and closed",
       [](TGame& g, TPlaces& e) {
         const uint16_t piles[] = {ClosedPile, 5, 23, 31, ClosedPile, 12, 39, 2, 27};
         g.PileCount = 9;
         for (int i = 1; i <= 9; ++i) g.Piles[i] = e.Pile[i] = piles[i - 1];
       }},
      {"a computer's used-up stock still shows the back",
       [](TGame& g, TPlaces&) {
         g.Players[3].StockCount = 0;
         g.Players[3].StockPos = 1;
       }},
      {"the human's used-up stock shows an empty place",
       [](TGame& g, TPlaces& e) {
         g.Players[1].StockCount = 0;
         g.Players[1].StockPos = 1;
         e.Slot[1][1] = 0;
       }},
      {"the human's turned stock shows the card at its position",
       [](TGame& g, TPlaces& e) {
         g.Players[1].StockPos = 7;
         e.Slot[1][1] = g.Players[1].Stock[7];
       }},
      {"a last reserve card",
       [](TGame& g, TPlaces& e) {
         for (uint16_t p = 1; p <= 4; ++p) {
           g.Players[p].ReserveCount = 1;
           e.Slot[p][2] = g.Players[p].Reserve[1];
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game.NewRound();
    TPlaces expected = Dealt();
    c.change(Game, expected);
    Display.Redraw(Game);
    ExpectTable(ExpectedTable(expected));
  }
}

// A repaint during a drag: the source place as it shows under a held card,
// and the held card over it all at the pointer, with the table under it saved.
TEST_F(RedrawTest, DuringADragShowsTheSourceEmptiedAndTheHeldCardAtThePointer) {
  struct TCase {
    const char* name;
    uint16_t source, reserveCount, x, y;
  } const cases[] = {
      {"stock, over two row cards", 1, 10, 190, 30},
      {"reserve of several, over a pile place", 2, 6, 300, 170},
      {"last reserve card, hanging off the right and bottom", 2, 1, 600, 390},
      {"row card, left of the table", 4, 10, 65500, 100},
      {"row card, above the table", 5, 10, 100, 65530},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game.NewRound();
    Game.Players[1].ReserveCount = static_cast<uint8_t>(c.reserveCount);
    StartDrag(c.source, c.x, c.y);
    TPlaces places = Dealt();
    const TPlayer& human = Game.Players[1];
    const uint16_t belowTop = c.reserveCount >= 2 ? human.Reserve[c.reserveCount - 1] : 0;
    const uint16_t under[] = {0, ClosedPile, belowTop, 0, 0, 0};
    places.Slot[1][c.source] = under[c.source];
    const TBitmap unheld = ExpectedTable(places);
    TBitmap held = unheld;
    Overlay(held, Pictures, c.x, c.y, Game.DragCard);

    Display.Redraw(Game);
    EXPECT_TRUE(Display.HeldShown());
    ExpectTable(held);
    if (c.x + W <= TableWidth && c.y + H <= TableHeight) {
      EXPECT_TRUE(Display.DragBackground == Crop(unheld, c.x, c.y));
    }
    Display.LiftHeld();
    ExpectTable(unheld);
  }
}

// Other moves draw while a card is held; lifting the card must then give the
// table a fresh repaint gives, else its next move would put stale pixels back.
TEST_F(RedrawTest, DrawingWhileACardIsHeldKeepsItsSavedBackgroundTrue) {
  struct TCase {
    const char* name;
    uint16_t x, y;
    void (*move)(TGame&, TTableDisplay&);
  } const cases[] = {
      {"a pile started under the held card", 50, 120,
       [](TGame& g, TTableDisplay& d) {
         g.Piles[1] = 21;
         g.PileCount = 1;
         d.DrawPile(1, 21);
       }},
      {"a place beside the held card redrawn", 190, 30,
       [](TGame& g, TTableDisplay& d) {
         g.Players[1].Row[2] = 17;
         d.DrawSlot(1, Row2Slot, 17);
       }},
      {"a reserve place under it emptied", 370, 30,
       [](TGame& g, TTableDisplay& d) {
         g.Players[2].ReserveCount = 0;
         d.DrawSlot(2, ReserveSlot, g.ShownCard(2, ReserveSlot));
       }},
      {"a place far from the held card", 50, 120,
       [](TGame& g, TTableDisplay& d) {
         g.Piles[16] = ClosedPile;
         d.DrawPile(16, ClosedPile);
       }},
      {"a held card off the table", 65500, 65500,
       [](TGame& g, TTableDisplay& d) {
         g.Piles[1] = 31;
         g.PileCount = 1;
         d.DrawPile(1, 31);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game.NewRound();
    StartDrag(Row1Slot, c.x, c.y);
    Display.Redraw(Game);
    c.move(Game, Display);
    EXPECT_TRUE(Display.HeldShown());

    TBitmap freshTable(TableWidth, TableHeight);
    TTableDisplay fresh(freshTable, Pictures);
    fresh.Redraw(Game);
    ExpectTable(freshTable);
    Display.LiftHeld();
    fresh.LiftHeld();
    ExpectTable(freshTable);
  }
}

TEST_F(RedrawTest, TheHeldCardFollowsThePointerWithoutATrace) {
  Game.NewRound();
  StartDrag(ReserveSlot, SlotPos[1][2].x, SlotPos[1][2].y);
  Display.Redraw(Game);
  const uint16_t path[][2] = {{190, 30},  {250, 60},  {65500, 30}, {65520, 65530}, {600, 390},
                              {300, 170}, {300, 171}, {40, 133},   {611, 412},     {65, 10}};
  bool lift = true;
  for (const auto& to : path) {
    SCOPED_TRACE(testing::Message() << "to " << to[0] << ", " << to[1]);
    // A move as the pointer makes it, and a bare ShowHeld, which moves too.
    if (lift) Display.LiftHeld();
    lift = !lift;
    Game.DragX = to[0];
    Game.DragY = to[1];
    Display.ShowHeld(Game);
    TBitmap freshTable(TableWidth, TableHeight);
    TTableDisplay fresh(freshTable, Pictures);
    fresh.Redraw(Game);
    ExpectTable(freshTable);
  }
}

TEST_F(RedrawTest, DrawingAllocatesNothing) {
  {
    // The count must see an allocation for its zero to mean anything.
    TAllocationCount count;
    volatile std::size_t n = 3;
    std::vector<int> v(n);
    EXPECT_EQ(count.Count(), 1);
  }
  StartDrag(Row3Slot, 200, 150);
  Display.Redraw(Game);
  TAllocationCount count;
  Display.Redraw(Game);
  Display.DrawSlot(2, Row1Slot, 7);
  Display.DrawPile(3, ClosedPile);
  Display.DrawAt(10, 10, 0);
  Display.LiftHeld();
  Game.DragX = 210;
  Display.ShowHeld(Game);
  Display.Cards[12].Draw(300, 300);
  Display.EmptyCard.Draw(300, 300);
  EXPECT_EQ(count.Count(), 0);
}

}  // namespace
