// The human's hand on the real window: real mouse events on the table widget,
// situations arranged by writing the model and repainting, and after every
// step a look at what the table shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "display/layout.h"
#include "display/table_display.h"
#include "platform/surface.h"
#include "tests/ui/modal_answer.h"
#include "ui/mainwin.h"
#include "ui/results.h"

namespace {

enum : uint16_t { Blue = 1, Red, Green, Yellow };
constexpr uint16_t Card(uint16_t colour, uint16_t value) {
  return static_cast<uint16_t>((colour - 1) * 10 + value);
}

// Where the tests take hold of a card, from its top-left corner.
constexpr int GripX = 20;
constexpr int GripY = 30;

QPoint Grip(uint16_t slot) { return {SlotPos[1][slot].x + GripX, SlotPos[1][slot].y + GripY}; }
// The pointer that puts a card held by its grip with its corner at (x, y).
QPoint CornerAt(int x, int y) { return {x + GripX, y + GripY}; }

// Everything of a player that a move may change.
std::vector<int> State(const TPlayer& p) {
  std::vector<int> s(std::begin(p.Stock), std::end(p.Stock));
  s.insert(s.end(), std::begin(p.Reserve), std::end(p.Reserve));
  s.insert(s.end(), std::begin(p.Row), std::end(p.Row));
  s.insert(s.end(), {p.StockCount, p.StockPos, p.ReserveCount, p.CardsPlayed});
  return s;
}

class Drag : public ::testing::Test {
 protected:
  TMainwin Mainwin{12345};
  TGame& Game = Mainwin.Session.Game;
  TPlayer& Human = Mainwin.Session.Game.Players[1];

  void SetUp() override {
    Mainwin.CreateDialogs();
    Mainwin.show();
    Mainwin.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Mainwin));
    // Computer moves come only from the tests' own calls of the tick handler.
    Mainwin.CPUMoveTimer->blockSignals(true);
    Mainwin.Session.NewGameClick();
  }

  void TearDown() override {
    EXPECT_TRUE(TableIsFresh()) << "the table differs from a fresh repaint";
    // QTest remembers held buttons across windows; one left down would turn
    // the next test's plain moves into drags.
    EXPECT_EQ(QTestPrivate::qtestMouseButtons, Qt::NoButton) << "a test left a button down";
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
  }

  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Mainwin.Table, button, {}, at);
  }
  void Move(QPoint to) { QTest::mouseMove(Mainwin.Table, to); }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(Mainwin.Table, button, {}, at);
  }
  // Take the card of a place by its grip and let it go with its corner at (x, y).
  void DragTo(uint16_t slot, int x, int y) {
    Press(Grip(slot));
    Move(CornerAt(x, y));
    Release(CornerAt(x, y));
  }

  // The table equals a repaint of the game's state, the held card included,
  // made on a table of its own so the window's saved background is not touched.
  bool TableIsFresh() {
    TBitmap fresh(TableWidth, TableHeight);
    TTableDisplay display(fresh, Mainwin.Session.Pictures);
    display.Redraw(Game);
    return fresh == Mainwin.Session.TableSurface;
  }

  // Outside a round the table shows its background alone.
  bool TableIsBare() {
    return std::memcmp(Mainwin.Session.TableSurface.Data(),
                       Mainwin.Session.Pictures.TableImage.Data(),
                       std::size_t{TableWidth} * TableHeight * 4) == 0;
  }

  // The 45 x 60 pixels of picture at (x, y) are card (0: the empty-place
  // marker) as drawn at (cardX, cardY) on the bare table.
  bool Shows(const TBitmap& picture, int x, int y, int cardX, int cardY, uint16_t card) {
    TBitmap expected = Mainwin.Session.Pictures.TableImage;
    TTableDisplay display(expected, Mainwin.Session.Pictures);
    display.DrawAt(static_cast<uint16_t>(cardX), static_cast<uint16_t>(cardY), card);
    for (int row = 0; row < CardHeight; ++row)
      if (std::memcmp(picture.Row(y + row) + x, expected.Row(cardY + row) + cardX,
                      std::size_t{CardWidth} * 4) != 0)
        return false;
    return true;
  }
  bool Shows(int x, int y, uint16_t card) {
    return Shows(Mainwin.Session.TableSurface, x, y, x, y, card);
  }
  bool PlaceShows(uint16_t slot, uint16_t card) {
    return Shows(SlotPos[1][slot].x, SlotPos[1][slot].y, card);
  }
  bool PileShows(uint16_t pile, uint16_t card) {
    return Shows(PilePos[pile].x, PilePos[pile].y, card);
  }
  // What the table held under the held card when it was saved.
  bool SavedUnderHeldCard(int x, int y, uint16_t card) {
    return Shows(Mainwin.Session.Display.DragBackground, 0, 0, x, y, card);
  }

  // Put card at a player's place, swapped with wherever it lies, so that it
  // still lies in one place only. Counts are set before, the table drawn after.
  void Bring(uint16_t player, uint16_t card, uint16_t slot) {
    TPlayer& p = Game.Players[player];
    uint8_t& target = slot == StockSlot     ? p.Stock[p.StockPos]
                      : slot == ReserveSlot ? p.Reserve[p.ReserveCount]
                                            : p.Row[slot - Row1Slot + 1];
    std::vector<uint8_t*> places;
    for (int i = 1; i <= 27; ++i) places.push_back(&p.Stock[i]);
    for (int i = 1; i <= 10; ++i) places.push_back(&p.Reserve[i]);
    for (int i = 1; i <= 3; ++i) places.push_back(&p.Row[i]);
    const auto found = std::find_if(places.begin(), places.end(),
                                    [card](const uint8_t* place) { return *place == card; });
    ASSERT_NE(found, places.end()) << "player " << player << " has no card " << card;
    std::swap(target, **found);
  }
  void SetPiles(std::initializer_list<uint16_t> tops) {
    std::fill(std::begin(Game.Piles), std::end(Game.Piles), uint16_t{0});
    uint8_t n = 0;
    for (const uint16_t top : tops) Game.Piles[++n] = top;
    Game.PileCount = n;
  }
  // Tick until a computer move falls due for player, or any player if 0.
  uint16_t DeferMove(uint16_t player = 0, uint16_t other = 0) {
    Game.CpuSlowness = 1;  // every tick makes or defers a move
    for (int tick = 0; tick < 200; ++tick) {
      Mainwin.Session.CPUMoveTimerTimer();
      const uint16_t pending = Game.PendingCpuPlayer;
      if (pending != 0 && pending != other && (player == 0 || pending == player)) return pending;
    }
    ADD_FAILURE() << "no move fell due for player " << player;
    return 0;
  }
};

TEST_F(Drag, APressPicksUpOnlyWithinTheHumansFivePlaces) {
  struct {
    int x, y;
    uint16_t slot;  // 0: nothing picked up
  } cases[] = {
      {10, 10, StockSlot},   {55, 70, StockSlot},    {56, 40, NoSlot},    {60, 40, NoSlot},
      {65, 10, ReserveSlot}, {110, 70, ReserveSlot}, {111, 40, NoSlot},   {120, 10, Row1Slot},
      {165, 70, Row1Slot},   {175, 10, Row2Slot},    {220, 70, Row2Slot}, {230, 10, Row3Slot},
      {275, 70, Row3Slot},   {276, 40, NoSlot},      {9, 40, NoSlot},     {30, 9, NoSlot},
      {30, 71, NoSlot},      {140, 71, NoSlot},      {250, 100, NoSlot},  {340, 10, NoSlot},
      {380, 40, NoSlot},     {580, 60, NoSlot},      {20, 350, NoSlot},   {250, 400, NoSlot},
      {360, 343, NoSlot},    {600, 402, NoSlot},     {60, 150, NoSlot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press at (" << c.x << ", " << c.y << ")");
    const std::vector<int> before = State(Human);
    const TBitmap table = Mainwin.Session.TableSurface;
    Press({c.x, c.y});
    EXPECT_EQ(Game.Dragging != 0, c.slot != NoSlot);
    if (c.slot != NoSlot) {
      EXPECT_EQ(Game.DragSource, c.slot);
      EXPECT_EQ(Game.DragCard, Game.OfferedCard(1, c.slot));
      EXPECT_EQ(Game.DragX, SlotPos[1][c.slot].x);
      EXPECT_EQ(Game.DragY, SlotPos[1][c.slot].y);
    }
    // Picked up or not, the card still lies where it lay.
    EXPECT_TRUE(Mainwin.Session.TableSurface == table);
    Release({c.x, c.y});
    EXPECT_FALSE(Game.Dragging);
    EXPECT_EQ(State(Human), before);
    EXPECT_TRUE(Mainwin.Session.TableSurface == table);
  }
}

TEST_F(Drag, APickedUpCardUncoversWhatItsPlaceShowsUnderIt) {
  struct {
    uint16_t slot;
    uint8_t reserveCount;
    int under;  // reserve position shown under the held card; 0 empty marker, -1 back
  } cases[] = {
      {StockSlot, 10, -1}, {ReserveSlot, 10, 9}, {ReserveSlot, 2, 1},
      {ReserveSlot, 1, 0}, {Row1Slot, 10, 0},    {Row3Slot, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", reserve " << int{c.reserveCount});
    Mainwin.Session.NewGameClick();
    Human.ReserveCount = c.reserveCount;
    Mainwin.Session.FormPaint();
    const uint16_t held = Game.OfferedCard(1, c.slot);
    const uint16_t under = c.under < 0    ? ClosedPile
                           : c.under == 0 ? NoCard
                                          : Human.Reserve[c.under];
    const std::vector<int> before = State(Human);
    const TPos place = SlotPos[1][c.slot];

    Press(Grip(c.slot));
    EXPECT_TRUE(PlaceShows(c.slot, held));
    EXPECT_TRUE(SavedUnderHeldCard(place.x, place.y, under));
    Move(CornerAt(300, 150));
    EXPECT_TRUE(PlaceShows(c.slot, under));
    EXPECT_TRUE(Shows(300, 150, held));
    EXPECT_TRUE(TableIsFresh());
    Move(Grip(c.slot));
    Release(Grip(c.slot));
    EXPECT_TRUE(PlaceShows(c.slot, held));
    EXPECT_EQ(State(Human), before);
  }
}

// The card's corner is then at its own place, above the drop zone.
TEST_F(Drag, PressAndReleaseWithoutMovingSendsEveryCardBackAOneToo) {
  const uint16_t one = Card(Blue, 1);
  for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    Bring(1, one, slot);
    Mainwin.Session.FormPaint();
    const std::vector<int> before = State(Human);
    Press(Grip(slot));
    Release(Grip(slot));
    // The second press of a double click arrives as an ordinary press.
    QTest::mouseDClick(Mainwin.Table, Qt::LeftButton, {}, Grip(slot));
    EXPECT_TRUE(Game.Dragging);
    Release(Grip(slot));
    EXPECT_FALSE(Game.Dragging);
    EXPECT_EQ(Game.PileCount, 0);
    EXPECT_EQ(State(Human), before);
    EXPECT_TRUE(PlaceShows(slot, one));
  }
}

TEST_F(Drag, TheDropZoneIsJudgedOnTheCardsCorner) {
  const uint16_t one = Card(Red, 1);
  struct {
    int x, y;
    bool accepted;
    uint8_t started;  // piles already on the table
  } cases[] = {
      {0, 200, false, 0},  {612, 200, false, 0}, {300, 80, false, 0}, {300, 330, false, 0},
      {1, 81, true, 0},    {611, 329, true, 0},  {611, 81, true, 0},  {1, 329, true, 0},
      {530, 212, true, 0}, {40, 133, true, 1},   {110, 133, true, 5}, {-5, 200, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner (" << c.x << ", " << c.y << ")");
    Mainwin.Session.NewGameClick();
    Bring(1, one, Row1Slot);
    for (uint8_t i = 1; i <= c.started; ++i) Game.Piles[i] = Card(Green, i);
    Game.PileCount = c.started;
    Mainwin.Session.FormPaint();
    const std::vector<int> before = State(Human);
    const uint8_t reserveTop = Human.Reserve[Human.ReserveCount];

    DragTo(Row1Slot, c.x, c.y);
    EXPECT_FALSE(Game.Dragging);
    if (c.accepted) {
      // A one starts the next free pile wherever it is dropped.
      const uint16_t pile = static_cast<uint16_t>(c.started + 1);
      EXPECT_EQ(Game.PileCount, pile);
      EXPECT_EQ(Game.Piles[pile], one);
      EXPECT_TRUE(PileShows(pile, one));
      EXPECT_EQ(Human.Row[1], reserveTop);
      EXPECT_EQ(Human.ReserveCount, 9);
      EXPECT_EQ(Human.CardsPlayed, 1);
      EXPECT_TRUE(PlaceShows(Row1Slot, reserveTop));
      EXPECT_TRUE(PlaceShows(ReserveSlot, Human.Reserve[9]));
    } else {
      EXPECT_EQ(Game.PileCount, c.started);
      EXPECT_EQ(State(Human), before);
      EXPECT_TRUE(PlaceShows(Row1Slot, one));
    }
    EXPECT_TRUE(TableIsFresh());
  }
}

TEST_F(Drag, ACardGoesOnlyOntoThePileItFollowsWithin25Pixels) {
  const uint16_t five = Card(Blue, 5);
  const uint16_t filler = Card(Green, 3);
  struct {
    uint16_t pile, top;
    int dx, dy;
    bool accepted;
  } cases[] = {
      {3, Card(Blue, 4), 25, 25, true},   {3, Card(Blue, 4), -25, -25, true},
      {3, Card(Blue, 4), 25, -25, true},  {3, Card(Blue, 4), 26, 0, false},
      {3, Card(Blue, 4), 0, 26, false},   {3, Card(Blue, 4), -26, 0, false},
      {3, Card(Blue, 4), 0, -26, false},  {3, Card(Red, 4), 0, 0, false},
      {3, Card(Blue, 6), 0, 0, false},    {16, Card(Blue, 4), 25, 25, true},
      {16, Card(Blue, 4), 26, 25, false}, {9, Card(Blue, 4), -25, 0, true},
      {1, Card(Blue, 4), -25, -25, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pile " << c.pile << " topped by " << c.top << ", off by ("
                                    << c.dx << ", " << c.dy << ")");
    Mainwin.Session.NewGameClick();
    Bring(1, five, Row2Slot);
    for (uint16_t i = 1; i < c.pile; ++i) Game.Piles[i] = filler;
    Game.Piles[c.pile] = c.top;
    Game.PileCount = static_cast<uint8_t>(c.pile);
    Mainwin.Session.FormPaint();
    const std::vector<int> before = State(Human);
    const uint8_t reserveTop = Human.Reserve[Human.ReserveCount];

    DragTo(Row2Slot, PilePos[c.pile].x + c.dx, PilePos[c.pile].y + c.dy);
    EXPECT_EQ(Game.PileCount, c.pile);
    if (c.accepted) {
      EXPECT_EQ(Game.Piles[c.pile], five);
      EXPECT_TRUE(PileShows(c.pile, five));
      EXPECT_EQ(Human.Row[2], reserveTop);
      EXPECT_EQ(Human.CardsPlayed, 1);
      EXPECT_TRUE(PlaceShows(Row2Slot, reserveTop));
    } else {
      EXPECT_EQ(Game.Piles[c.pile], c.top);
      EXPECT_TRUE(PileShows(c.pile, c.top));
      EXPECT_EQ(State(Human), before);
      EXPECT_TRUE(PlaceShows(Row2Slot, five));
    }
    EXPECT_TRUE(TableIsFresh());
  }
}

TEST_F(Drag, ATenClosesItsPileAndTheBackShowsThere) {
  SetPiles({Card(Red, 2), Card(Yellow, 9)});
  Bring(1, Card(Yellow, 10), Row3Slot);
  Mainwin.Session.FormPaint();
  DragTo(Row3Slot, PilePos[2].x + 10, PilePos[2].y - 10);
  EXPECT_EQ(Game.Piles[2], ClosedPile);
  EXPECT_TRUE(PileShows(2, ClosedPile));
  EXPECT_EQ(Human.CardsPlayed, 1);
}

TEST_F(Drag, DroppingTheStockCardTurnsTheStockAndShowsWhatComesUp) {
  const uint16_t one = Card(Yellow, 1);
  for (const uint8_t count : {uint8_t{27}, uint8_t{2}, uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "stock of " << int{count});
    Mainwin.Session.NewGameClick();
    Human.StockCount = count;
    Human.StockPos = 1;
    Bring(1, one, StockSlot);
    Mainwin.Session.FormPaint();

    DragTo(StockSlot, 250, 250);
    EXPECT_EQ(Game.Piles[1], one);
    EXPECT_EQ(Human.StockCount, count - 1);
    EXPECT_EQ(std::count(Human.Stock + 1, Human.Stock + count, one), 0);
    // A used-up stock shows the empty-place marker, as a repaint does.
    EXPECT_TRUE(PlaceShows(StockSlot, count > 1 ? Human.Stock[Human.StockPos] : NoCard));
    EXPECT_TRUE(TableIsFresh());
  }
}

TEST_F(Drag, AUsedUpStockOffersNothingAndTurnsNot) {
  Human.StockCount = 0;
  Human.StockPos = 1;
  Human.Stock[1] = Card(Blue, 1);  // the card it gave last, already on a pile
  SetPiles({Card(Blue, 1)});
  Mainwin.Session.FormPaint();
  EXPECT_TRUE(PlaceShows(StockSlot, NoCard));
  const std::vector<int> before = State(Human);
  const TBitmap table = Mainwin.Session.TableSurface;

  Press(Grip(StockSlot));
  EXPECT_FALSE(Game.Dragging);
  Move(CornerAt(300, 250));
  Release(CornerAt(300, 250));
  Press(Grip(StockSlot), Qt::RightButton);
  Release(Grip(StockSlot), Qt::RightButton);
  EXPECT_EQ(Game.PileCount, 1);
  EXPECT_EQ(State(Human), before);
  EXPECT_TRUE(Mainwin.Session.TableSurface == table);
}

// The right button turns the stock while a reserve or row card is held; its
// release, or the middle button's, drops the card where it is.
TEST_F(Drag, AnyButtonsReleaseDropsTheHeldCard) {
  const uint16_t one = Card(Green, 1);
  for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button == Qt::RightButton ? "right button" : "middle button");
    Mainwin.Session.NewGameClick();
    Bring(1, one, Row1Slot);
    Mainwin.Session.FormPaint();
    std::vector<int> before = State(Human);

    Press(Grip(Row1Slot));
    Move(CornerAt(300, 150));
    const TBitmap carried = Mainwin.Session.TableSurface;
    Press(CornerAt(300, 150), button);
    EXPECT_TRUE(Game.Dragging);
    EXPECT_TRUE(Shows(300, 150, one));
    if (button == Qt::RightButton) {
      EXPECT_NE(State(Human), before);
      EXPECT_TRUE(PlaceShows(StockSlot, Human.Stock[Human.StockPos]));
      EXPECT_TRUE(TableIsFresh());
    } else {
      EXPECT_EQ(State(Human), before);
      EXPECT_TRUE(Mainwin.Session.TableSurface == carried);
    }
    before = State(Human);
    const uint8_t reserveTop = Human.Reserve[Human.ReserveCount];

    Move(CornerAt(400, 250));
    Release(CornerAt(400, 250), button);
    EXPECT_FALSE(Game.Dragging);
    EXPECT_EQ(Game.Piles[1], one);
    EXPECT_EQ(Human.Row[1], reserveTop);
    const std::vector<int> dropped = State(Human);
    const TBitmap table = Mainwin.Session.TableSurface;
    Release(CornerAt(400, 250));
    EXPECT_EQ(Game.PileCount, 1);
    EXPECT_EQ(State(Human), dropped);
    EXPECT_TRUE(Mainwin.Session.TableSurface == table);
  }
}

TEST_F(Drag, TheStockTurnsUnderAHeldCardLyingOverIt) {
  Bring(1, Card(Red, 5), ReserveSlot);
  Mainwin.Session.FormPaint();
  const uint8_t oldStockCard = Human.Stock[Human.StockPos];
  Press(Grip(ReserveSlot));
  Move(CornerAt(25, 30));
  Press(CornerAt(25, 30), Qt::RightButton);
  ASSERT_NE(Human.Stock[Human.StockPos], oldStockCard);
  EXPECT_TRUE(TableIsFresh());
  // Away from the stock, the table there shows the new card, not the old one
  // from a background saved before the turn.
  Move(CornerAt(300, 250));
  EXPECT_TRUE(PlaceShows(StockSlot, Human.Stock[Human.StockPos]));
  EXPECT_TRUE(TableIsFresh());
  Move(Grip(ReserveSlot));
  Release(Grip(ReserveSlot), Qt::RightButton);
  Release(Grip(ReserveSlot));
  EXPECT_FALSE(Game.Dragging);
  EXPECT_TRUE(PlaceShows(ReserveSlot, Card(Red, 5)));
}

// The stock keeps the card in hand as its face-up card until the drop.
TEST_F(Drag, TheRightButtonLeavesTheStockAloneWhileItsCardIsHeld) {
  for (const bool fits : {false, true}) {
    SCOPED_TRACE(fits ? "a one" : "a card that fits nowhere");
    Mainwin.Session.NewGameClick();
    const uint16_t card = fits ? Card(Blue, 1) : Card(Red, 5);
    Bring(1, card, StockSlot);
    Mainwin.Session.FormPaint();
    const std::vector<int> before = State(Human);

    Press(Grip(StockSlot));
    Move(CornerAt(300, 250));
    const TBitmap carried = Mainwin.Session.TableSurface;
    Press(CornerAt(300, 250), Qt::RightButton);
    EXPECT_TRUE(Game.Dragging);
    EXPECT_EQ(State(Human), before);
    EXPECT_TRUE(Mainwin.Session.TableSurface == carried);
    Release(CornerAt(300, 250), Qt::RightButton);
    EXPECT_FALSE(Game.Dragging);
    if (fits) {
      EXPECT_EQ(Game.Piles[1], card);
      EXPECT_EQ(Human.StockCount, 26);
      EXPECT_EQ(std::count(Human.Stock + 1, Human.Stock + 27, card), 0);
    } else {
      EXPECT_EQ(State(Human), before);
      EXPECT_TRUE(PlaceShows(StockSlot, card));
    }
    Release(CornerAt(300, 250));
    EXPECT_TRUE(TableIsFresh());
  }
}

// The corner turns into a 16-bit number near 65536: the card is drawn far
// outside the table, not partly at its edge.
TEST_F(Drag, ACardCarriedPastTheLeftOrTopEdgeVanishesAndComesBack) {
  const uint16_t card = Card(Red, 5);
  Bring(1, card, Row1Slot);
  Mainwin.Session.FormPaint();
  const std::vector<int> before = State(Human);
  const uint16_t stockCard = Game.OfferedCard(1, StockSlot);
  const uint16_t reserveTop = Game.OfferedCard(1, ReserveSlot);

  Press(Grip(Row1Slot));
  Move(CornerAt(-10, 10));
  EXPECT_EQ(Game.DragX, 65526);
  EXPECT_TRUE(PlaceShows(StockSlot, stockCard));
  EXPECT_TRUE(PlaceShows(Row1Slot, NoCard));
  EXPECT_TRUE(TableIsFresh());
  Move(CornerAt(70, -10));
  EXPECT_EQ(Game.DragY, 65526);
  EXPECT_TRUE(PlaceShows(StockSlot, stockCard));
  EXPECT_TRUE(PlaceShows(ReserveSlot, reserveTop));
  EXPECT_TRUE(TableIsFresh());
  Release(CornerAt(70, -10));
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(State(Human), before);
  EXPECT_TRUE(PlaceShows(Row1Slot, card));
}

// Every computer player has a one to play, so whoever moves starts pile 1.
TEST_F(Drag, OfTwoMovesFallingDueBeforeAPointerMoveOnlyTheLaterIsMade) {
  for (uint16_t p = 2; p <= 4; ++p) Bring(p, Card(Blue, 1), Row1Slot);
  Mainwin.Session.FormPaint();
  Press(Grip(Row3Slot));
  Move(CornerAt(45, 140));  // over pile 1, where the move will draw
  const TBitmap carried = Mainwin.Session.TableSurface;
  const uint16_t first = DeferMove();
  const uint16_t later = DeferMove(0, first);
  ASSERT_NE(first, 0);
  ASSERT_NE(later, 0);
  EXPECT_TRUE(Mainwin.Session.TableSurface == carried) << "a deferred move drew at once";
  std::vector<int> computers[5];
  for (uint16_t p = 2; p <= 4; ++p) computers[p] = State(Game.Players[p]);

  Move(CornerAt(50, 145));
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_EQ(Game.PileCount, 1);
  EXPECT_EQ(Game.Piles[1], Card(Blue, 1));
  for (uint16_t p = 2; p <= 4; ++p) {
    SCOPED_TRACE(testing::Message() << "player " << p);
    EXPECT_EQ(Game.Players[p].CardsPlayed, p == later ? 1 : 0);
    if (p != later) {
      EXPECT_EQ(State(Game.Players[p]), computers[p]);
    }
  }
  EXPECT_TRUE(TableIsFresh());
  Move(CornerAt(300, 280));
  EXPECT_TRUE(PileShows(1, Card(Blue, 1)));
  EXPECT_TRUE(TableIsFresh());
  Move(Grip(Row3Slot));
  Release(Grip(Row3Slot));
}

// Only a drag's pointer move makes a deferred move: not a move with no card
// held, nor a drop.
TEST_F(Drag, APendingMoveWaitsForTheNextDragsPointerMove) {
  Game.PendingCpuPlayer = 3;
  const std::vector<int> third = State(Game.Players[3]);
  const TBitmap table = Mainwin.Session.TableSurface;
  Press({300, 300});
  Move({320, 310});
  Release({320, 310});
  Press(Grip(Row2Slot));
  Release(Grip(Row2Slot));
  EXPECT_EQ(Game.PendingCpuPlayer, 3);
  EXPECT_EQ(State(Game.Players[3]), third);
  EXPECT_TRUE(Mainwin.Session.TableSurface == table);

  Press(Grip(Row2Slot));
  Move(CornerAt(300, 150));
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_NE(State(Game.Players[3]), third);
  Move(Grip(Row2Slot));
  Release(Grip(Row2Slot));
}

TEST_F(Drag, AComputerMoveEndingTheRoundEndsTheDragBeforeResultsOpen) {
  Bring(2, Card(Yellow, 1), Row1Slot);
  Game.Players[2].ReserveCount = 1;
  Bring(1, Card(Blue, 1), Row1Slot);
  Mainwin.Session.FormPaint();
  Press(Grip(Row1Slot));
  Move(CornerAt(300, 150));
  ASSERT_EQ(DeferMove(2), 2);
  const std::vector<int> human = State(Human);

  bool answered = false;
  AnswerNextModal([&](QWidget* results) {
    answered = true;
    EXPECT_EQ(results, Mainwin.Results);
    EXPECT_EQ(Mainwin.Results->Winner->text(), "2");
    EXPECT_FALSE(Game.Dragging);
    EXPECT_FALSE(Game.Running);
    EXPECT_EQ(State(Human), human);
    EXPECT_TRUE(TableIsBare());
    QTest::keyClick(results, Qt::Key_Return);
    AnswerNextModal([](QWidget* question) { ClickButton(question, "&Ja"); });
  });
  Move(CornerAt(310, 160));
  ASSERT_TRUE(answered);
  EXPECT_EQ(Game.Rounds, 1);
  EXPECT_TRUE(Game.Running);
  EXPECT_FALSE(Game.Dragging);
  EXPECT_TRUE(Mainwin.CPUMoveTimer->isActive()) << "the next round's computers never move";

  // The button is still down, but no card follows the pointer any more.
  const TBitmap dealt = Mainwin.Session.TableSurface;
  Move(CornerAt(320, 170));
  Release(CornerAt(320, 170));
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(Game.PileCount, 0);
  EXPECT_TRUE(Mainwin.Session.TableSurface == dealt);
}

TEST_F(Drag, TheHumanWinsByPlayingTheLastReserveCard) {
  for (const uint16_t slot : {ReserveSlot, Row2Slot}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    Mainwin.Session.NewGameClick();
    Human.ReserveCount = 1;
    Bring(1, Card(Blue, 1), slot);
    Mainwin.Session.FormPaint();
    const uint8_t last = Human.Reserve[1];

    QString winner;
    AnswerNextModal([&](QWidget* results) {
      winner = Mainwin.Results->Winner->text();
      EXPECT_FALSE(Game.Dragging);
      EXPECT_FALSE(Game.Running);
      EXPECT_TRUE(TableIsFresh());
      QTest::keyClick(results, Qt::Key_Return);
      AnswerNextModal([](QWidget* question) { ClickButton(question, "&Nein"); });
    });
    DragTo(slot, 400, 220);
    EXPECT_EQ(winner, "1");
    EXPECT_EQ(Game.Piles[1], Card(Blue, 1));
    EXPECT_EQ(Human.ReserveCount, 0);
    EXPECT_EQ(Human.Points, 1);
    if (slot == Row2Slot) {
      EXPECT_EQ(Human.Row[2], last);
    }
    EXPECT_TRUE(Game.GameOver);
    EXPECT_TRUE(Mainwin.Item(TMenuId::NewGame)->isEnabled());
    EXPECT_TRUE(TableIsFresh());
  }
}

TEST_F(Drag, StopGameDuringADragSendsTheCardHomeAndForgetsThePendingMove) {
  Bring(1, Card(Blue, 1), Row1Slot);
  Mainwin.Session.FormPaint();
  const std::vector<int> human = State(Human);
  Press(Grip(Row1Slot));
  Move(CornerAt(300, 150));
  ASSERT_NE(DeferMove(), 0);
  std::vector<int> computers[5];
  for (uint16_t p = 2; p <= 4; ++p) computers[p] = State(Game.Players[p]);

  QTest::keyClick(&Mainwin, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_FALSE(Game.Running);
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_TRUE(Mainwin.Item(TMenuId::NewGame)->isEnabled());
  EXPECT_TRUE(TableIsBare());

  // The stopped round takes no more cards, from the hand or the stock.
  Move(CornerAt(310, 160));
  Release(CornerAt(310, 160));
  Press(Grip(Row1Slot), Qt::RightButton);
  Release(Grip(Row1Slot), Qt::RightButton);
  Press(Grip(Row1Slot));
  Move(CornerAt(310, 160));
  Release(CornerAt(310, 160));
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(Game.PileCount, 0);
  EXPECT_EQ(State(Human), human);
  for (uint16_t p = 2; p <= 4; ++p) EXPECT_EQ(State(Game.Players[p]), computers[p]);
  EXPECT_TRUE(TableIsBare());
}

// A press while a card is still held (its release never came) first sends
// that card home as a release outside the table would, not where it hangs.
TEST_F(Drag, ALeftPressWhileACardIsHeldSendsItHomeFirst) {
  const uint16_t one = Card(Blue, 1);
  struct {
    QPoint at;
    uint16_t slot;
  } cases[] = {{Grip(Row2Slot), Row2Slot}, {Grip(Row1Slot), Row1Slot}, {{300, 300}, NoSlot}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "second press on slot " << c.slot);
    Mainwin.Session.NewGameClick();
    Bring(1, one, Row1Slot);
    Mainwin.Session.FormPaint();
    const std::vector<int> before = State(Human);
    Press(Grip(Row1Slot));
    Move(CornerAt(300, 150));

    Press(c.at);
    EXPECT_EQ(Game.PileCount, 0);
    EXPECT_EQ(State(Human), before);
    EXPECT_EQ(Game.Dragging != 0, c.slot != NoSlot);
    if (c.slot != NoSlot) {
      EXPECT_EQ(Game.DragSource, c.slot);
      EXPECT_EQ(Game.DragCard, Game.OfferedCard(1, c.slot));
    }
    if (c.slot != Row1Slot) {
      EXPECT_TRUE(PlaceShows(Row1Slot, one));
    }
    EXPECT_TRUE(Shows(300, 150, NoCard)) << "the first card still hangs where it was";
    EXPECT_TRUE(TableIsFresh());
    Release(c.at);
    EXPECT_FALSE(Game.Dragging);
    EXPECT_EQ(State(Human), before);
  }
}

// A whole-table repaint during a drag shows the source place as it is under
// the held card, and puts the card back under the pointer over the table as
// the model has it, here with a pile top that nothing has drawn yet.
TEST_F(Drag, ARepaintDuringADragKeepsOneCardUnderThePointer) {
  const uint16_t top = Card(Green, 7);
  for (const uint16_t slot : {StockSlot, ReserveSlot, Row2Slot}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    Mainwin.Session.NewGameClick();
    const uint16_t held = Game.OfferedCard(1, slot);
    const uint16_t under = slot == StockSlot     ? ClosedPile
                           : slot == ReserveSlot ? Human.Reserve[Human.ReserveCount - 1]
                                                 : NoCard;
    const std::vector<int> before = State(Human);
    Press(Grip(slot));
    Move(CornerAt(330, 140));  // over pile 5
    SetPiles({Card(Red, 2), Card(Red, 3), Card(Red, 4), Card(Red, 5), top});
    Mainwin.Session.FormPaint();
    EXPECT_TRUE(PlaceShows(slot, under));
    Move(CornerAt(300, 280));
    EXPECT_TRUE(Shows(300, 280, held));
    EXPECT_TRUE(PileShows(5, top));
    EXPECT_TRUE(PlaceShows(slot, under));
    EXPECT_TRUE(TableIsFresh());
    Move(Grip(slot));
    Release(Grip(slot));
    EXPECT_EQ(State(Human), before);
    EXPECT_TRUE(PlaceShows(slot, held));
  }
}

}  // namespace
