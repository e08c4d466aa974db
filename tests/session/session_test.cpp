// The human's side of the game with no toolkit: the menu commands and their
// states, the clock, where the dialogs go and what they say, and the keys.
#include "session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/layout.h"
#include "session/front_end.h"
#include "session/speech.h"

using ::testing::ElementsAre;

namespace {

// Records what the session tells and asks; every dialog closes at once, or
// with Later stays open until the test closes it, as the page's do.
class TRecordingFrontEnd : public TFrontEnd {
 public:
  void MenuItemChanged(TMenuId, bool, bool) override {}
  void StartClock(int intervalMs) override { Log.push_back("start " + std::to_string(intervalMs)); }
  void StopClock() override { Log.push_back("stop"); }
  TRect MainFrame() override { return Main; }
  TSize DialogFrame(TDialog dialog) override { return Frames[static_cast<int>(dialog)]; }
  TClosed ShowAbout(TPoint at) override {
    Log.push_back("About");
    Places.push_back(at);
    return Closed(true);
  }
  TClosed ShowResults(const TResultsText& text, TPoint at) override {
    Log.push_back("Results");
    Places.push_back(at);
    Results = text;
    HeldAtDialog = HeldAtDialog || Session->Game.Dragging;
    CursorAtDialog = CursorAtDialog || CursorOn;
    return Closed(true);
  }
  TClosed ShowScore(const TScoreText& text, TPoint at) override {
    Log.push_back("Score");
    Places.push_back(at);
    Score = text;
    return Closed(true);
  }
  TClosed AskContinue(const std::string& question) override {
    Log.push_back(question);
    return Closed(Answer);
  }
  TClosed Closed(bool yes) const {
    if (Later) return TClosed::Open;
    return yes ? TClosed::Yes : TClosed::No;
  }
  void Quit() override { Log.push_back("Quit"); }
  void CursorChanged(bool shown, TRect frame) override {
    ++CursorChanges;
    CursorOn = shown;
    Cursor = frame;
  }
  void Announce(const std::string& text) override { Said.push_back(text); }

  TRect Main{37, 91, 620, 466};
  TSize Frames[3] = {{280, 132}, {438, 371}, {259, 209}};  // About, Results, Score
  bool Answer = true;
  bool Later = false;
  const TSession* Session = nullptr;
  std::vector<std::string> Log;
  std::vector<TPoint> Places;
  TResultsText Results;
  TScoreText Score;
  bool HeldAtDialog = false;
  int CursorChanges = 0;
  bool CursorOn = false;
  TRect Cursor;
  bool CursorAtDialog = false;
  std::vector<std::string> Said;
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { F.Session = &S; }

  // Each player's round as the four labels will show it, then the round's end.
  void EndRoundWith(uint16_t winner, const uint8_t (&played)[4], const uint8_t (&reserve)[4],
                    const int32_t (&before)[4]) {
    for (int p = 1; p <= 4; ++p) {
      S.Game.Players[p].CardsPlayed = played[p - 1];
      S.Game.Players[p].ReserveCount = reserve[p - 1];
      S.Game.Players[p].TotalPoints = before[p - 1];
    }
    S.Game.EndRound(winner);
  }

  TRecordingFrontEnd F;
  TSession S{F, 4242};
};

TEST_F(SessionTest, ResultsShowEachPlayersOwnNumbers) {
  S.Command(TMenuId::NewGame);
  // Distinct values everywhere, so a value shown for the wrong player or in
  // the wrong label cannot pass.
  EndRoundWith(3, {12, 3, 25, 7}, {3, 10, 0, 6}, {-40, 11, 52, 0});
  const TResultsText& r = F.Results;
  EXPECT_EQ(r.Winner, "3");
  const std::string cards[4] = {": 12", ": 3", ": 25", ": 7"};
  const std::string penalty[4] = {": 3", ": 10", ": 0", ": 6"};
  const std::string points[4] = {": 6", ": -17", ": 25", ": -5"};
  const std::string totals[4] = {": -34", ": -6", ": 77", ": -5"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("player " + std::to_string(i + 1));
    EXPECT_EQ(r.Cards[i], cards[i]);
    EXPECT_EQ(r.Penalty[i], penalty[i]);
    EXPECT_EQ(r.Points[i], points[i]);
    EXPECT_EQ(r.TotalPoints[i], totals[i]);
  }
  EXPECT_EQ(F.Log.back(), "Continue Game ?");
}

TEST_F(SessionTest, ScoreShowsEachPlayersFinalScoreWhenATotalReaches100) {
  S.Command(TMenuId::NewGame);
  S.Game.Rounds = 5;  // this round is the sixth
  EndRoundWith(2, {10, 20, 1, 4}, {1, 0, 10, 9}, {96, 84, -400, 30});
  // Totals 104, 104, -419, 16; final = total - 100 x 6 + 2000.
  const std::string expected[4] = {": 1504", ": 1504", ": 981", ": 1416"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(F.Score.Score[i], expected[i]) << "player " << i + 1;
  // The game is over: the next handler to return finds no round and stops the clock.
  S.CPUMoveTimerTimer();
  const std::vector<std::string> tail(F.Log.end() - 3, F.Log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Results", "Score", "stop"}));
}

// Each dialog's outer frame is centred over the main window's outer frame,
// with halves that truncate toward zero, also for a dialog larger than it.
TEST_F(SessionTest, DialogsAreCentredOverTheMainWindow) {
  struct {
    TRect main;
    TPoint about, results, score;
  } const cases[] = {
      {{37, 91, 620, 466}, {207, 258}, {128, 138}, {217, 219}},
      {{0, 0, 621, 467}, {170, 167}, {91, 48}, {181, 129}},
      {{-300, 10, 101, 51}, {-389, -30}, {-468, -150}, {-379, -69}},
  };
  for (const auto& c : cases) {
    F.Main = c.main;
    F.Places.clear();
    S.Command(TMenuId::About1);
    S.Command(TMenuId::NewGame);
    EndRoundWith(1, {30, 0, 0, 0}, {0, 10, 10, 10}, {80, 0, 0, 0});
    ASSERT_EQ(F.Places.size(), 3u);
    EXPECT_EQ(F.Places[0], c.about);
    EXPECT_EQ(F.Places[1], c.results);
    EXPECT_EQ(F.Places[2], c.score);
  }
}

TEST_F(SessionTest, ClockTicksEvery250MsExactlyWhileARoundRuns) {
  // Idle: nothing starts it, and ticks change nothing.
  S.CPUMoveTimerTimer();
  S.Command(TMenuId::Level10);
  EXPECT_TRUE(F.Log.empty());
  EXPECT_FALSE(S.ClockRunning());

  S.Command(TMenuId::NewGame);
  EXPECT_EQ(F.Log, (std::vector<std::string>{"start 250"}));
  S.Command(TMenuId::StopGame);
  EXPECT_EQ(F.Log.back(), "stop");
  EXPECT_FALSE(S.ClockRunning());

  // A round that ends and is continued keeps it running; one declined stops it.
  S.Command(TMenuId::NewGame);
  F.Log.clear();
  EndRoundWith(1, {30, 0, 0, 0}, {0, 10, 10, 10}, {0, 0, 0, 0});
  S.CPUMoveTimerTimer();
  EXPECT_TRUE(S.ClockRunning());
  EXPECT_EQ(F.Log, (std::vector<std::string>{"Results", "Continue Game ?"}));
  F.Answer = false;
  EndRoundWith(1, {30, 0, 0, 0}, {0, 10, 10, 10}, {0, 0, 0, 0});
  S.CPUMoveTimerTimer();
  EXPECT_FALSE(S.ClockRunning());
  EXPECT_EQ(F.Log.back(), "stop");
}

// A command acts only while its item and its menu are enabled.
TEST_F(SessionTest, CommandsActOnlyWhereTheMenuAllowsThem) {
  S.Command(TMenuId::StopGame);
  EXPECT_FALSE(S.Game.Running);
  S.Command(TMenuId::Level5);
  EXPECT_EQ(S.Game.CpuSlowness, 6);
  S.Command(TMenuId::NewGame);
  ASSERT_TRUE(S.Game.Running);
  const TBitmap dealt = S.TableSurface;

  // While playing: New Game, the levels and About are out of reach.
  F.Log.clear();
  S.Command(TMenuId::NewGame);
  S.Command(TMenuId::Level9);
  S.Command(TMenuId::About1);
  EXPECT_TRUE(S.TableSurface == dealt);
  EXPECT_EQ(S.Game.CpuSlowness, 6);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(S.Checked(LevelItem(n)), n == 5) << n;
  EXPECT_TRUE(F.Log.empty());
  // Menus themselves are not commands.
  S.Command(TMenuId::GameMenu);
  EXPECT_TRUE(F.Log.empty());

  // Exit works at any time.
  S.Command(TMenuId::Exit1);
  EXPECT_EQ(F.Log, (std::vector<std::string>{"Quit"}));
}

TEST_F(SessionTest, ACardHeldWhenARoundEndsIsHomeBeforeResultsOpen) {
  S.Command(TMenuId::NewGame);
  const TPos row = SlotPos[1][Row1Slot];
  S.TableMouseDown(TButton::Left, row.x + 5, row.y + 5);
  S.TableMouseMove(300, 200);
  ASSERT_TRUE(S.Game.Dragging);
  EndRoundWith(2, {5, 20, 0, 0}, {4, 0, 10, 10}, {0, 0, 0, 0});
  EXPECT_FALSE(F.HeldAtDialog);
  EXPECT_FALSE(S.Display.HeldShown());
}

// A front end whose dialogs stay open (the page's) sees the same dialogs in
// the same order; until the last closes nothing moves and the menu is
// the round's.
TEST_F(SessionTest, DialogsLeftOpenHoldTheGameUntilTheAnswer) {
  struct {
    bool Over, Yes;
    std::vector<std::string> Dialogs;
    bool Runs;
  } const cases[] = {{false, true, {"Results", "Continue Game ?"}, true},
                     {false, false, {"Results", "Continue Game ?"}, false},
                     {true, true, {"Results", "Score"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Over ? "over" : "not over") + (c.Yes ? ", yes" : ", no"));
    F.Later = true;
    S.Command(TMenuId::NewGame);
    F.Log.clear();
    EndRoundWith(2, {5, 20, 0, 0}, {4, 0, 10, 10}, {0, c.Over ? 100 : 0, 0, 0});
    for (const std::string& dialog : c.Dialogs) {
      ASSERT_EQ(F.Log.back(), dialog);
      ASSERT_TRUE(S.DialogUp());
      // Behind the dialog: the round's menu, no command, no move.
      EXPECT_TRUE(S.Enabled(TMenuId::StopGame));
      EXPECT_FALSE(S.Enabled(TMenuId::NewGame));
      const TGame before = S.Game;
      S.Command(TMenuId::StopGame);
      S.CPUMoveTimerTimer();
      S.TableMouseDown(TButton::Right, SlotPos[1][StockSlot].x + 5, SlotPos[1][StockSlot].y + 5);
      EXPECT_EQ(S.Game.Players[1].StockPos, before.Players[1].StockPos);
      EXPECT_EQ(S.Game.AwaitingAnswer, 1);
      S.DialogClosed(c.Yes);
    }
    EXPECT_FALSE(S.DialogUp());
    EXPECT_EQ(S.Game.Running != 0, c.Runs);
    EXPECT_EQ(S.ClockRunning(), c.Runs);
    EXPECT_EQ(S.Enabled(TMenuId::NewGame), !c.Runs);
    EXPECT_EQ(S.Enabled(TMenuId::StopGame), c.Runs);
    if (c.Runs) S.Command(TMenuId::StopGame);
  }
}

// Whoever decides sits behind one seam: the hand, the keys, the menu and the
// dialogs call it alike, and it alone says what is laid.
class TFakeDecider : public TDecider {
 public:
  void NewGame() override { Log.push_back("new game"); }
  void StopGame() override { Log.push_back("stop game"); }
  void Level(uint16_t level) override { Log.push_back("level " + std::to_string(level)); }
  bool Play(uint16_t slot, uint16_t card, uint16_t pile) override {
    Log.push_back("play " + std::to_string(slot) + " " + std::to_string(card) + " " +
                  std::to_string(pile));
    return Lays;
  }
  void Turn() override { Log.push_back("turn"); }
  void Continue(bool yes) override { Log.push_back(yes ? "continue yes" : "continue no"); }
  void DialogsClosed() override { Log.push_back("dialogs closed"); }
  bool ClockRuns() const override { return false; }
  void Tick() override { Log.push_back("tick"); }
  bool RoundInPlay() const override { return InPlay; }

  std::vector<std::string> Log;
  bool Lays = false;
  bool InPlay = true;
};

TEST_F(SessionTest, TheHandAndMenuGoToWhoeverDecides) {
  S.Command(TMenuId::Level3);
  TFakeDecider seat;
  TTableScreen& screen = S.Sit(seat);
  // A round in play: own row blue 5, red 1, green 9, reserve yellow 2 over
  // red 7; stock green 3; pile 1 blue 4.
  online::TView view;
  view.Phase = online::TPhase::Running;
  view.Deal = 1;
  view.Piles[0] = 4;
  view.Places[0] = {23, 32, 5, 11, 29};
  for (size_t place = 1; place < 4; ++place) view.Places[place] = {41, 1, 2, 3, 4};
  view.UnderReserve = 17;
  view.ReserveCount = 6;
  screen.ShowView(view, true);
  screen.ShowMenu(online::TPhase::Running, true, 7);
  EXPECT_TRUE(S.RoundInPlay());
  EXPECT_TRUE(S.Checked(TMenuId::Level7));

  // Blue 5 dragged onto blue 4, refused: it goes home. Red 1 anywhere in the
  // strip starts pile 0's next pile.
  const TPos row1 = SlotPos[1][Row1Slot], row2 = SlotPos[1][Row2Slot], pile1 = PilePos[1];
  const TBitmap home = S.TableSurface;
  S.TableMouseDown(TButton::Left, row1.x + 5, row1.y + 5);
  S.TableMouseMove(pile1.x + 5, pile1.y + 5);
  S.TablaeMouseUp(TButton::Left, pile1.x + 5, pile1.y + 5);
  EXPECT_TRUE(S.TableSurface == home);
  seat.Lays = true;
  S.TableMouseDown(TButton::Left, row2.x + 5, row2.y + 5);
  S.TablaeMouseUp(TButton::Left, 300, 200);
  S.TableMouseDown(TButton::Right, SlotPos[1][StockSlot].x + 5, SlotPos[1][StockSlot].y + 5);
  S.CPUMoveTimerTimer();
  S.Command(TMenuId::StopGame);
  screen.ShowMenu(online::TPhase::Idle, true, 7);
  S.Command(TMenuId::Level9);
  S.Command(TMenuId::NewGame);
  // The question, asked of this screen alone, answered later.
  F.Later = true;
  screen.ShowRoundEnd(TRoundEnd{std::nullopt, std::nullopt, true});
  EXPECT_TRUE(screen.DialogUp());
  S.DialogClosed(true);
  EXPECT_THAT(seat.Log, ElementsAre("play 3 5 1", "play 4 11 0", "turn", "stop game", "level 9",
                                    "new game", "continue yes", "dialogs closed"));

  // Standing up gives the game back to the rules, idle at the level it had.
  S.Stand();
  EXPECT_FALSE(S.RoundInPlay());
  EXPECT_TRUE(S.Checked(TMenuId::Level3));
  EXPECT_TRUE(S.Enabled(TMenuId::NewGame));
}

// ---- the keys --------------------------------------------------------------

TPoint Centre(TPos place) { return {place.x + CardWidth / 2, place.y + CardHeight / 2}; }

// The human's places hold known cards: row blue 5, red 1, green 9; reserve
// top yellow 2; stock card green 3; piles blue 4, green 2.
void KnownDeal(TSession& s) {
  s.Command(TMenuId::NewGame);
  TPlayer& h = s.Game.Players[1];
  h.Row[1] = 5;
  h.Row[2] = 11;
  h.Row[3] = 29;
  h.Reserve[h.ReserveCount] = 32;
  h.Stock[h.StockPos] = 23;
  s.Game.Piles[1] = 4;
  s.Game.Piles[2] = 22;
  s.Game.PileCount = 2;
  s.FormPaint();
}

// The known deal twice, one played from the keyboard and one with the mouse
// at the places' centres, so every key can be held against the drag it
// stands for.
class KeysTest : public ::testing::Test {
 protected:
  KeysTest() {
    F.Session = &K;
    M.Session = &P;
    KnownDeal(K);
    KnownDeal(P);
  }

  void Keys(std::initializer_list<TKey> keys) {
    for (TKey k : keys) EXPECT_TRUE(K.TableKey(k)) << static_cast<int>(k);
  }
  void Down(TPoint p, TButton b = TButton::Left) { P.TableMouseDown(b, p.X, p.Y); }
  void Move(TPoint p) { P.TableMouseMove(p.X, p.Y); }
  void Up(TPoint p) { P.TablaeMouseUp(TButton::Left, p.X, p.Y); }

  // Both sessions show the same table and hold the same game.
  void ExpectSame(const char* step) {
    SCOPED_TRACE(step);
    const TGame &a = K.Game, &b = P.Game;
    EXPECT_TRUE(K.TableSurface == P.TableSurface);
    EXPECT_EQ(a.Dragging, b.Dragging);
    EXPECT_EQ(a.DragX, b.DragX);
    EXPECT_EQ(a.DragY, b.DragY);
    EXPECT_EQ(a.PileCount, b.PileCount);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(a.Piles[i], b.Piles[i]) << "pile " << i;
    const TPlayer &x = a.Players[1], &y = b.Players[1];
    EXPECT_EQ(x.ReserveCount, y.ReserveCount);
    EXPECT_EQ(x.StockCount, y.StockCount);
    EXPECT_EQ(x.StockPos, y.StockPos);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(x.Row[r], y.Row[r]) << "row " << r;
  }

  // Nothing stale on the table: a repaint from the model changes no pixel.
  static void ExpectTableTrue(TSession& s) {
    const TBitmap shown = s.TableSurface;
    s.FormPaint();
    EXPECT_TRUE(s.TableSurface == shown);
  }

  TRecordingFrontEnd F, M;
  TSession K{F, 777}, P{M, 777};
};

TEST_F(KeysTest, EachKeyPlaysAsTheMouseDoesAtThePlacesCentre) {
  const TPlayer& h = K.Game.Players[1];
  const uint8_t reserve = h.ReserveCount;
  const TPoint row1 = Centre(SlotPos[1][Row1Slot]), reserveTop = Centre(SlotPos[1][ReserveSlot]);

  // A row card onto the pile it fits: row 1's place, then two piles left of
  // the one below it.
  Keys({TKey::Place3, TKey::Enter});
  Down(row1);
  ExpectSame("row card picked up");
  Keys({TKey::Down, TKey::Left, TKey::Left});
  for (int pile : {3, 2, 1}) Move(Centre(PilePos[pile]));
  ExpectSame("row card carried");
  Keys({TKey::Enter});
  Up(Centre(PilePos[1]));
  ExpectSame("row card laid");
  EXPECT_EQ(K.Game.Piles[1], 5);
  EXPECT_EQ(h.ReserveCount, reserve - 1);

  // The reserve's yellow 2 onto the blue 5: it bounces home.
  const TBitmap before = K.TableSurface;
  Keys({TKey::Place2, TKey::Enter, TKey::Down, TKey::Left, TKey::Enter});
  Down(reserveTop);
  Move(Centre(PilePos[2]));
  Move(Centre(PilePos[1]));
  Up(Centre(PilePos[1]));
  ExpectSame("reserve card bounced");
  EXPECT_EQ(h.ReserveCount, reserve - 1);
  EXPECT_TRUE(K.TableSurface == before);

  // Row 3's green 9, carried and sent home by Escape, as a release off the
  // table sends it.
  Keys({TKey::Place5, TKey::Enter, TKey::Down, TKey::Down, TKey::Escape});
  Down(Centre(SlotPos[1][Row3Slot]));
  Move(Centre(PilePos[5]));
  Move(Centre(PilePos[13]));
  Up({-1, -1});
  ExpectSame("row card sent home");
  EXPECT_TRUE(K.TableSurface == before);
  // Nothing in hand: only said so.
  EXPECT_TRUE(K.TableKey(TKey::Escape));
  EXPECT_EQ(F.Said.back(), "Nothing in hand.");
  EXPECT_TRUE(K.TableSurface == before);

  // Row 2's red 1 dropped on an empty pile starts the next free one.
  Keys({TKey::Place4, TKey::Enter, TKey::Down, TKey::Right, TKey::Right, TKey::Enter});
  Down(Centre(SlotPos[1][Row2Slot]));
  for (int pile : {4, 5, 6}) Move(Centre(PilePos[pile]));
  Up(Centre(PilePos[6]));
  ExpectSame("one laid");
  EXPECT_EQ(K.Game.Piles[3], 11);
  EXPECT_EQ(K.Game.Piles[6], 0);

  // The stock's green 3 onto the green 2, then Space turns the stock.
  Keys({TKey::Place1, TKey::Enter, TKey::Down, TKey::Right, TKey::Enter});
  Down(Centre(SlotPos[1][StockSlot]));
  Move(Centre(PilePos[1]));
  Move(Centre(PilePos[2]));
  Up(Centre(PilePos[2]));
  ExpectSame("stock card laid");
  EXPECT_EQ(K.Game.Piles[2], 23);
  const uint8_t pos = h.StockPos;
  Keys({TKey::Space});
  Down(Centre(PilePos[2]), TButton::Right);
  ExpectSame("stock turned");
  EXPECT_NE(h.StockPos, pos);
  ExpectTableTrue(K);
}

TEST_F(KeysTest, TheCursorMovesOverRowsOfFiveAndEightAndStopsAtTheEdges) {
  // The first arrow only shows the cursor, on the stock.
  Keys({TKey::Left});
  EXPECT_EQ(F.Cursor, (TRect{7, 7, 51, 66}));
  EXPECT_TRUE(F.CursorOn);
  Keys({TKey::Up, TKey::Left});
  EXPECT_EQ(F.Cursor, (TRect{7, 7, 51, 66}));
  struct {
    TKey key;
    TPos place;
  } const steps[] = {
      {TKey::Right, SlotPos[1][2]}, {TKey::Down, PilePos[2]},      {TKey::Down, PilePos[10]},
      {TKey::Down, PilePos[10]},    {TKey::Place5, SlotPos[1][5]}, {TKey::Right, SlotPos[1][5]},
      {TKey::Down, PilePos[5]},     {TKey::Right, PilePos[6]},     {TKey::Right, PilePos[7]},
      {TKey::Right, PilePos[8]},    {TKey::Right, PilePos[8]},     {TKey::Up, SlotPos[1][5]},
  };
  for (const auto& s : steps) {
    Keys({s.key});
    EXPECT_EQ(F.Cursor, (TRect{s.place.x - 3, s.place.y - 3, 51, 66}))
        << "to " << s.place.x << "," << s.place.y;
  }
  // Nothing is picked up on the way, and nothing drawn into the table.
  EXPECT_FALSE(K.Game.Dragging);
  EXPECT_TRUE(K.TableSurface == P.TableSurface);
}

TEST_F(KeysTest, WhatAScreenReaderHears) {
  const TPlayer& h = K.Game.Players[1];
  Keys({TKey::Place2, TKey::Place3, TKey::Enter, TKey::Down, TKey::Left, TKey::Enter, TKey::Place1,
        TKey::Enter, TKey::Escape, TKey::Space});
  ASSERT_EQ(F.Said.size(), 10u);
  const std::vector<std::string> start(F.Said.begin(), F.Said.begin() + 9);
  EXPECT_EQ(start, (std::vector<std::string>{
                       "Reserve: yellow 2, " + std::to_string(h.ReserveCount) + " cards",
                       "Row 1: blue 5", "Picked up blue 5 from row 1.", "Pile 3: empty",
                       "Pile 2: green 2", "Blue 5 back to row 1.", "Stock: green 3",
                       "Picked up green 3 from stock.", "Green 3 back to stock."}));
  // The turned stock's new card first.
  const std::string turned = Capitalised(CardName(h.Stock[h.StockPos]));
  EXPECT_EQ(F.Said.back().substr(0, turned.size()), turned);
  EXPECT_EQ(F.Said.back(), StockSentence(K.Game));
  // Computer moves say nothing.
  const size_t said = F.Said.size();
  K.Command(TMenuId::Level10);
  for (int i = 0; i < 50; ++i) K.CPUMoveTimerTimer();
  EXPECT_EQ(F.Said.size(), said);
}

TEST_F(KeysTest, AMousePressHidesTheCursorAndTakesTheCardInHand) {
  Keys({TKey::Place3, TKey::Enter, TKey::Down});
  ASSERT_TRUE(K.Game.Dragging);
  // Moves and releases of a mouse whose press the table never had leave the
  // carried card alone.
  K.TableMouseMove(300, 300);
  K.TablaeMouseUp(TButton::Left, 300, 300);
  EXPECT_TRUE(K.Game.Dragging);
  EXPECT_EQ(K.Game.DragY, PilePos[3].y);
  // A left press sends it home, as any press does with a card still in hand.
  K.TableMouseDown(TButton::Left, 400, 300);
  EXPECT_FALSE(K.Game.Dragging);
  EXPECT_FALSE(F.CursorOn);
  EXPECT_TRUE(K.TableSurface == P.TableSurface);
  // While the mouse carries a card, the keys leave it alone.
  const TPoint row1 = Centre(SlotPos[1][Row1Slot]);
  K.TableMouseDown(TButton::Left, row1.X, row1.Y);
  for (TKey k :
       {TKey::Down, TKey::Enter, TKey::Escape, TKey::Space, TKey::Fit, TKey::Piles, TKey::Cards})
    EXPECT_FALSE(K.TableKey(k)) << static_cast<int>(k);
  EXPECT_TRUE(K.Game.Dragging);
  EXPECT_FALSE(F.CursorOn);
}

TEST_F(KeysTest, KeysActOnlyWhileARoundRuns) {
  K.Command(TMenuId::StopGame);
  EXPECT_FALSE(F.CursorOn);
  for (TKey k :
       {TKey::Left, TKey::Enter, TKey::Space, TKey::Place1, TKey::Fit, TKey::Piles, TKey::Cards})
    EXPECT_FALSE(K.TableKey(k)) << static_cast<int>(k);
  EXPECT_EQ(K.LayWhereItFits(Row1Slot), 0);
  EXPECT_EQ(K.Game.Players[1].Row[1], 5);
  EXPECT_FALSE(F.CursorOn);
  EXPECT_TRUE(F.Said.empty());
}

TEST_F(KeysTest, ADeferredComputerMoveIsMadeAtTheNextKeyUnderNoHeldCard) {
  Keys({TKey::Place3, TKey::Enter});
  Down(Centre(SlotPos[1][Row1Slot]));
  K.Command(TMenuId::Level10);
  P.Command(TMenuId::Level10);
  int ticks = 0;
  while (K.Game.PendingCpuPlayer == 0 && ticks < 1000) {
    K.CPUMoveTimerTimer();
    P.CPUMoveTimerTimer();
    ++ticks;
  }
  ASSERT_NE(K.Game.PendingCpuPlayer, 0);
  const TBitmap waiting = K.TableSurface;
  Keys({TKey::Down});
  Move(Centre(PilePos[3]));
  EXPECT_EQ(K.Game.PendingCpuPlayer, 0);
  EXPECT_FALSE(K.TableSurface == waiting);
  ExpectSame("deferred move made");
  Keys({TKey::Escape});
  Up({-1, -1});
  ExpectSame("card home");
  ExpectTableTrue(K);
}

TEST_F(KeysTest, ARoundEndedWhileCarryingTakesTheCursorAwayUntilTheNextRound) {
  Keys({TKey::Place3, TKey::Enter});
  // CPU 1 holds one reserve card, a one, and nothing else it can play.
  TPlayer& cpu = K.Game.Players[2];
  cpu.ReserveCount = 1;
  cpu.Reserve[1] = 31;
  cpu.StockCount = 0;
  for (int r = 1; r <= 3; ++r) cpu.Row[r] = 38;
  K.Game.PendingCpuPlayer = 2;
  const size_t said = F.Said.size();
  Keys({TKey::Down});
  EXPECT_EQ(F.Log, (std::vector<std::string>{"start 250", "stop", "Results", "Continue Game ?",
                                             "start 250"}));
  EXPECT_EQ(F.Results.Winner, "2");
  EXPECT_FALSE(F.HeldAtDialog);
  EXPECT_FALSE(F.CursorAtDialog);
  EXPECT_FALSE(K.Game.Dragging);
  EXPECT_EQ(F.Said.size(), said);  // the dialogs spoke since
  // Continued: the next round shows the cursor where it was, carrying nothing.
  ASSERT_TRUE(K.Game.Running);
  EXPECT_TRUE(F.CursorOn);
  const TPos pile3 = PilePos[3];
  EXPECT_EQ(F.Cursor, (TRect{pile3.x - 3, pile3.y - 3, 51, 66}));
  ExpectTableTrue(K);
}

// A finger's tap reaches the table as a left press and release and then
// the tap: one that starts and ends on the stock turns it, as the right
// button would; any other tap of a fine pointer does nothing more than its
// press and release (a coarse one's lay is KeysTest's below).
TEST(SessionTap, ATapOnTheStockTurnsItAsTheRightButtonDoes) {
  const TPos stock = SlotPos[1][StockSlot], row = SlotPos[1][Row2Slot];
  const TPoint on{stock.x + 20, stock.y + 30}, edge{stock.x + CardWidth, stock.y + CardHeight};
  const TPoint beside{stock.x + CardWidth + 1, stock.y + 30}, onRow{row.x + 20, row.y + 30};
  struct TCase {
    const char* Name;
    bool Round;
    TPoint Press, Release;
    bool Turns;
  } cases[] = {
      {"on the stock", true, on, on, true},
      {"on the stock's last pixels", true, edge, edge, true},
      {"pressed on the stock, lifted beside it", true, on, beside, false},
      {"pressed beside the stock, lifted on it", true, beside, on, false},
      {"on a row card", true, onRow, onRow, false},
      {"on the stock with no round", false, on, on, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingFrontEnd tapped, clicked;
    TSession finger{tapped, 99}, mouse{clicked, 99};
    if (c.Round) {
      finger.Command(TMenuId::NewGame);
      mouse.Command(TMenuId::NewGame);
    }
    const uint8_t pos = finger.Game.Players[1].StockPos;
    finger.TableMouseDown(TButton::Left, c.Press.X, c.Press.Y);
    finger.TablaeMouseUp(TButton::Left, c.Release.X, c.Release.Y);
    finger.TableTap({c.Press.X, c.Press.Y, c.Release.X, c.Release.Y, false, TSession::LongPressMs});
    mouse.TableMouseDown(TButton::Left, c.Press.X, c.Press.Y);
    mouse.TablaeMouseUp(TButton::Left, c.Release.X, c.Release.Y);
    if (c.Turns) {
      mouse.TableMouseDown(TButton::Right, c.Release.X, c.Release.Y);
      mouse.TablaeMouseUp(TButton::Right, c.Release.X, c.Release.Y);
    }
    EXPECT_EQ(finger.Game.Players[1].StockPos != pos, c.Turns);
    EXPECT_EQ(finger.Game.Players[1].StockPos, mouse.Game.Players[1].StockPos);
    EXPECT_EQ(finger.Game.Dragging, 0);
    EXPECT_TRUE(finger.TableSurface == mouse.TableSurface);
  }
}

// The fit key from each of the human's places, against the drag from the
// place's centre to the centre of the pile the key chose, and Enter against
// the release there; fresh sessions for each place.
TEST(KeysFit, TakesEachPlacesCardToWhereADropLaysIt) {
  struct {
    TKey place;
    uint16_t slot;
    int pile;  // 0: fits nowhere
    const char* said;
    const char* laid;  // by Enter after it, before the card that came up
  } const cases[] = {
      {TKey::Place3, Row1Slot, 1, "Blue 5 to pile 1.", "On pile 1. Row 1 yellow 2, reserve "},
      {TKey::Place4, Row2Slot, 3, "Red 1 to pile 3.", "On pile 3. Row 2 yellow 2, reserve "},
      {TKey::Place1, StockSlot, 2, "Green 3 to pile 2.", "On pile 2. Stock "},
      {TKey::Place5, Row3Slot, 0, "Green 9 fits nowhere.", ""},
      {TKey::Place2, ReserveSlot, 0, "Yellow 2 fits nowhere.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    TRecordingFrontEnd fk, fm;
    const auto k = std::make_unique<TSession>(fk, 777);
    const auto m = std::make_unique<TSession>(fm, 777);
    KnownDeal(*k);
    KnownDeal(*m);
    const TBitmap dealt = k->TableSurface;
    const TPoint from = Centre(SlotPos[1][c.slot]);
    EXPECT_TRUE(k->TableKey(c.place));
    EXPECT_TRUE(k->TableKey(TKey::Fit));
    EXPECT_EQ(fk.Said.back(), c.said);
    if (c.pile == 0) {
      // Picked up and put back: nothing in hand, nothing changed, the cursor
      // still on the place.
      EXPECT_FALSE(k->Game.Dragging);
      EXPECT_TRUE(k->TableSurface == dealt);
      EXPECT_EQ(fk.Cursor, k->CursorFrame());
      EXPECT_EQ(k->CursorFrame().Left, SlotPos[1][c.slot].x - CursorRing);
      continue;
    }
    const TPoint to = Centre(PilePos[c.pile]);
    m->TableMouseDown(TButton::Left, from.X, from.Y);
    m->TableMouseMove(to.X, to.Y);
    EXPECT_TRUE(k->Game.Dragging);
    EXPECT_TRUE(k->TableSurface == m->TableSurface);
    EXPECT_EQ(fk.Cursor, (TRect{PilePos[c.pile].x - 3, PilePos[c.pile].y - 3, 51, 66}));
    EXPECT_TRUE(k->TableKey(TKey::Enter));
    m->TablaeMouseUp(TButton::Left, to.X, to.Y);
    // What came up where the card left: the stock's card under it, or the
    // reserve's next.
    EXPECT_EQ(fk.Said.back(),
              c.laid +
                  CardName(k->Game.ShownCard(1, c.slot == StockSlot ? StockSlot : ReserveSlot)) +
                  ".");
    EXPECT_TRUE(k->TableSurface == m->TableSurface);
    EXPECT_EQ(k->Game.Players[1].CardsPlayed, 1);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(k->Game.Piles[i], m->Game.Piles[i]) << "pile " << i;
  }
}

TEST_F(KeysTest, FitTakesACardAlreadyInHandAndLeavesOneThatFitsNowhereInHand) {
  // Nothing in hand on a pile: nothing to take.
  Keys({TKey::Place1, TKey::Down, TKey::Fit});
  EXPECT_EQ(F.Said.back(), "Nothing to pick up here.");
  EXPECT_FALSE(K.Game.Dragging);
  // The reserve's yellow 2 picked up by Enter stays in hand where it fits
  // nowhere, the cursor where it was.
  Keys({TKey::Place2, TKey::Enter, TKey::Fit});
  EXPECT_EQ(F.Said.back(), "Yellow 2 fits nowhere.");
  EXPECT_TRUE(K.Game.Dragging);
  EXPECT_EQ(F.Cursor.Left, SlotPos[1][ReserveSlot].x - CursorRing);
  Keys({TKey::Escape});
  // Row 1's blue 5 carried to pile 5 by the arrows, then to pile 1 by the key.
  Keys({TKey::Place3, TKey::Enter, TKey::Down, TKey::Right, TKey::Right, TKey::Fit, TKey::Enter});
  Down(Centre(SlotPos[1][Row1Slot]));
  for (int pile : {3, 4, 5, 1}) Move(Centre(PilePos[pile]));
  Up(Centre(PilePos[1]));
  ExpectSame("carried card laid by the fit key");
  EXPECT_EQ(F.Said.back().substr(0, 11), "On pile 1. ");
  EXPECT_EQ(K.Game.Piles[1], 5);
  ExpectTableTrue(K);
}

// A computer's move deferred while a card was in hand is made before the key
// judges where the card fits, as the pointer's next move would make it: the
// key never carries a card to a pile the drop would find covered.
TEST_F(KeysTest, FitJudgesTheTableAfterTheWaitingComputerMove) {
  for (TSession* s : {&K, &P}) {
    TPlayer& cpu = s->Game.Players[2];
    cpu.Row[1] = 5;  // its first choice: blue 5 onto the blue 4
    s->Game.PendingCpuPlayer = 2;
  }
  Keys({TKey::Place3, TKey::Fit});
  const TPoint row1 = Centre(SlotPos[1][Row1Slot]);
  Down(row1);
  Move(row1);
  Up(row1);
  ExpectSame("computer moved, blue 5 home");
  EXPECT_EQ(F.Said.back(), "Blue 5 fits nowhere.");
  EXPECT_EQ(K.Game.Piles[1], 5);
  EXPECT_EQ(K.Game.Players[1].Row[1], 5);
  EXPECT_EQ(K.Game.PendingCpuPlayer, 0);
  ExpectTableTrue(K);
}

// Enter names the pile the card went on, also where another pile shows the
// same card.
TEST_F(KeysTest, EnterNamesThePileDroppedOnWhereTwoShowTheSameCard) {
  for (TSession* s : {&K, &P}) {
    s->Game.Piles[3] = 5;
    s->Game.PileCount = 3;
    s->FormPaint();
  }
  Keys({TKey::Place3, TKey::Enter, TKey::Down, TKey::Left, TKey::Left, TKey::Enter});
  EXPECT_EQ(K.Game.Piles[1], 5);
  EXPECT_EQ(F.Said.back().substr(0, 11), "On pile 1. ");
}

TEST_F(KeysTest, PilesAndCardsAreReadInOneSentenceEach) {
  Keys({TKey::Piles, TKey::Cards});
  const std::string reserve = std::to_string(K.Game.Players[1].ReserveCount);
  EXPECT_EQ(F.Said, (std::vector<std::string>{"Piles: blue 4, green 2.",
                                              "Stock green 3, reserve yellow 2 of " + reserve +
                                                  ", rows blue 5, red 1, green 9."}));
  // With a card in hand its place shows what lies under it.
  Keys({TKey::Place3, TKey::Enter, TKey::Cards, TKey::Escape, TKey::Place1, TKey::Enter,
        TKey::Cards, TKey::Escape});
  EXPECT_EQ(F.Said[4], "Holding blue 5. Stock green 3, reserve yellow 2 of " + reserve +
                           ", rows empty, red 1, green 9.");
  EXPECT_EQ(F.Said[8], "Holding green 3. Stock closed, reserve yellow 2 of " + reserve +
                           ", rows blue 5, red 1, green 9.");
  EXPECT_FALSE(K.Game.Dragging);
  // Neither reads anything into the table.
  EXPECT_TRUE(K.TableSurface == P.TableSurface);

  // The piles grouped by colour, each value once with how many piles show
  // it, the closed ones counted, the unstarted left out.
  struct {
    std::vector<uint16_t> piles;  // from pile 1
    const char* said;
  } const cases[] = {
      {{}, "Piles: none."},
      {{41}, "Piles: 1 closed."},
      {{4, 22, 7, 4, 12, 41, 41, 2}, "Piles: blue 2, 4 twice and 7, red 2, green 2, 2 closed."},
      {{5, 5, 5, 15, 5}, "Piles: blue 5 four times, red 5."},
      {{0, 0, 39, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19}, "Piles: red 9, yellow 1 and 9."},
  };
  for (const auto& c : cases) {
    TGame& g = K.Game;
    for (int i = 1; i <= 16; ++i)
      g.Piles[i] = i <= static_cast<int>(c.piles.size()) ? c.piles[i - 1] : NoCard;
    EXPECT_EQ(PilesSentence(g), c.said);
  }
}

// Once the Piles key was used, a turn of the stock also says every card the
// others laid since, in the order laid, covered since or not, and never the
// player's own; never before, so Space stays short for a player who does not
// use P. News that the next key came too soon after to have been heard is
// told again.
TEST_F(KeysTest, AfterThePilesKeyTheStockTellsEveryCardTheOthersLaid) {
  TGame& g = K.Game;
  // Ticks that move nobody, as long as a screen reader takes to speak.
  for (uint16_t p = 2; p <= 4; ++p) g.Players[p].IsComputer = false;
  const auto listen = [&] {
    K.CPUMoveTimerTimer();
    K.CPUMoveTimerTimer();
  };
  const auto stock = [&] { return StockSentence(g); };
  g.AddToPile(2, 23, 2);
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock());
  listen();
  Keys({TKey::Piles, TKey::Place3, TKey::Fit, TKey::Enter});
  listen();
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock()) << "its own blue 5 is no news";
  listen();
  // A one, a pile's card covered at once, another colour between, a ten.
  g.StartPile(3, 31);
  g.AddToPile(4, 24, 2);
  g.AddToPile(2, 25, 2);
  g.AddToPile(3, 32, 3);
  for (uint16_t blue = 6; blue <= 10; ++blue) g.AddToPile(2, blue, 1);
  ASSERT_EQ(g.Piles[1], ClosedPile);
  const std::string laid = " Laid: yellow 1, green 4, 5, yellow 2, blue 6, 7, 8, 9, 10.";
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock() + laid);
  // Pressed before a tick: said again, marked so, after the key's own
  // words, and before what came since.
  const std::string again = " Again, laid: yellow 1, green 4, 5, yellow 2, blue 6, 7, 8, 9, 10.";
  Keys({TKey::Place2});
  EXPECT_EQ(F.Said.back(), K.PlaceText(1) + "." + again);
  g.AddToPile(3, 33, 3);
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock() + again + " Laid: yellow 3.");
  listen();
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock());
  // P tells it all: nothing is told again after it.
  g.AddToPile(3, 34, 3);
  Keys({TKey::Piles, TKey::Space});
  EXPECT_EQ(F.Said.back(), stock());
  // A new game starts unheard.
  K.Command(TMenuId::StopGame);
  K.Command(TMenuId::NewGame);
  g.StartPile(2, 1);
  Keys({TKey::Space});
  EXPECT_EQ(F.Said.back(), stock());
}

// The stock's turn says its card and where the fit key would take it.
TEST_F(KeysTest, TheStockSaysItsCardAndWhereItGoes) {
  TGame& g = K.Game;
  TPlayer& h = g.Players[1];
  struct {
    uint8_t card;
    uint8_t piles;  // started
    const char* said;
  } const cases[] = {
      {23, 2, "Green 3, pile 2."},   {5, 2, "Blue 5, pile 1."}, {29, 2, "Green 9."},
      {21, 2, "Green 1, new pile."}, {21, 16, "Green 1."},      {NoCard, 2, "Stock empty."},
  };
  for (const auto& c : cases) {
    h.Stock[h.StockPos] = c.card;
    g.PileCount = c.piles;
    EXPECT_EQ(StockSentence(g), c.said);
  }
}

// The reserve's count in words that agree with it; Esc with nothing in hand
// says so, and shows no cursor on a table that had none.
TEST_F(KeysTest, ARightCountAndEscWithNothingInHand) {
  TPlayer& h = K.Game.Players[1];
  h.ReserveCount = 1;
  h.Reserve[1] = 32;
  EXPECT_EQ(K.PlaceText(1), "Reserve: yellow 2, 1 card");
  h.ReserveCount = 2;
  h.Reserve[2] = 32;
  EXPECT_EQ(K.PlaceText(1), "Reserve: yellow 2, 2 cards");
  Keys({TKey::Escape});
  EXPECT_EQ(F.Said.back(), "Nothing in hand.");
  EXPECT_FALSE(K.CursorShown());
  EXPECT_TRUE(K.TableSurface == P.TableSurface);
  Keys({TKey::Place3, TKey::Escape, TKey::Escape});
  EXPECT_EQ(F.Said.back(), "Nothing in hand.");
}

// A tap's lay: the drag from the place's centre to the centre of the pile
// the card fits, or back onto the place; silent, and the cursor hides.
TEST_F(KeysTest, LayWhereItFitsIsTheDragToThePileItFits) {
  struct {
    uint16_t slot;
    uint16_t pile;
  } const taps[] = {{Row3Slot, 0}, {Row1Slot, 1}, {Row2Slot, 3}, {StockSlot, 2}, {ReserveSlot, 0}};
  Keys({TKey::Place3});
  ASSERT_TRUE(F.CursorOn);
  const size_t said = F.Said.size();
  for (const auto& t : taps) {
    SCOPED_TRACE(t.slot);
    const uint16_t card = K.Game.OfferedCard(1, t.slot);
    const TPoint from = Centre(SlotPos[1][t.slot]);
    const TPoint to = t.pile != 0 ? Centre(PilePos[t.pile]) : from;
    EXPECT_EQ(K.LayWhereItFits(t.slot), t.pile);
    Down(from);
    Move(to);
    Up(to);
    ExpectSame("tapped");
    if (t.pile != 0) {
      EXPECT_EQ(K.Game.Piles[t.pile], card);
    }
    EXPECT_FALSE(K.Game.Dragging);
  }
  EXPECT_FALSE(F.CursorOn);
  EXPECT_EQ(F.Said.size(), said);
  ExpectTableTrue(K);

  // A card the mouse still holds goes home first, as at any press.
  TPlayer& h = K.Game.Players[1];
  h.Stock[h.StockPos] = 12;  // red 2, onto the red 1
  K.FormPaint();
  const TPoint row3 = Centre(SlotPos[1][Row3Slot]);
  K.TableMouseDown(TButton::Left, row3.X, row3.Y);
  K.TableMouseMove(300, 200);
  EXPECT_EQ(K.LayWhereItFits(StockSlot), 3);
  EXPECT_FALSE(K.Game.Dragging);
  EXPECT_EQ(h.Row[3], 29);
  ExpectTableTrue(K);
}

// Under a finger a tap on one of the human's places lays its card where it
// fits, against the mouse's drag from the place's centre to that pile's
// (or its press and release alone where the card fits nowhere, or the right
// button for the stock's quick tap). In order on the known deal: row 1
// blue 5 onto blue 4 on pile 1, row 2 red 1 starts pile 3, row 3 green 9
// fits nowhere, the stock's green 3 onto green 2 on pile 2.
TEST_F(KeysTest, ACoarseTapLaysTheCardAsTheDragItStandsFor) {
  const auto centre = [](uint16_t slot) { return Centre(SlotPos[1][slot]); };
  const TPos row1 = SlotPos[1][Row1Slot];
  const TPoint corner{row1.x, row1.y}, beside{row1.x + CardWidth + 2, row1.y + 30};
  enum TDoes { Nothing, Lays, Turns };
  struct {
    const char* Name;
    TPoint Press, Release;
    bool Coarse;
    int HeldMs;
    TDoes Does;
    uint16_t Slot, Pile;  // the drag a lay stands for
  } const cases[] = {
      {"a fine pointer's tap on a card that fits", centre(Row1Slot), centre(Row1Slot), false, 0,
       Nothing, 0, 0},
      {"pressed on row 1, lifted beside it", centre(Row1Slot), beside, true, 0, Nothing, 0, 0},
      {"pressed on row 1, lifted on row 2", centre(Row1Slot), centre(Row2Slot), true, 0, Nothing, 0,
       0},
      {"on row 1's corner pixel", corner, corner, true, 0, Lays, Row1Slot, 1},
      {"a one held on row 2", centre(Row2Slot), centre(Row2Slot), true, 900, Lays, Row2Slot, 3},
      {"a card that fits nowhere", centre(Row3Slot), centre(Row3Slot), true, 0, Lays, Row3Slot, 0},
      {"a quick tap on the stock", centre(StockSlot), centre(StockSlot), true,
       TSession::LongPressMs - 1, Turns, 0, 0},
      {"a quick tap on the stock again", centre(StockSlot), centre(StockSlot), true, 0, Turns, 0,
       0},
  };
  // Back to the dealt stock card, green 3, for the held press.
  const auto dealtStock = [](TSession& s) {
    TPlayer& h = s.Game.Players[1];
    h.Stock[h.StockPos] = 23;
    s.FormPaint();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint8_t played = K.Game.Players[1].CardsPlayed;
    K.TableMouseDown(TButton::Left, c.Press.X, c.Press.Y);
    K.TablaeMouseUp(TButton::Left, c.Release.X, c.Release.Y);
    K.TableTap({c.Press.X, c.Press.Y, c.Release.X, c.Release.Y, c.Coarse, c.HeldMs});
    Down(c.Press);
    Up(c.Release);
    if (c.Does == Lays) {
      const TPoint to = c.Pile != 0 ? Centre(PilePos[c.Pile]) : centre(c.Slot);
      Down(centre(c.Slot));
      Move(to);
      Up(to);
    } else if (c.Does == Turns) {
      Down(c.Release, TButton::Right);
      P.TablaeMouseUp(TButton::Right, c.Release.X, c.Release.Y);
    }
    ExpectSame("tapped");
    EXPECT_EQ(K.Game.Players[1].CardsPlayed != played, c.Does == Lays && c.Pile != 0);
    EXPECT_FALSE(K.Game.Dragging);
    ExpectTableTrue(K);
  }
  // The stock's card is laid by a press held long enough, and only under a
  // finger: a fine pointer's held tap turns, as its quick one does.
  dealtStock(K);
  dealtStock(P);
  const TPoint stock = centre(StockSlot);
  const uint8_t pos = K.Game.Players[1].StockPos;
  K.TableTap({stock.X, stock.Y, stock.X, stock.Y, false, 2000});
  EXPECT_NE(K.Game.Players[1].StockPos, pos);
  Down(stock, TButton::Right);
  P.TablaeMouseUp(TButton::Right, stock.X, stock.Y);
  dealtStock(K);
  dealtStock(P);
  K.TableTap({stock.X, stock.Y, stock.X, stock.Y, true, TSession::LongPressMs});
  Down(stock);
  Move(Centre(PilePos[2]));
  Up(Centre(PilePos[2]));
  ExpectSame("the stock's card held");
  EXPECT_EQ(K.Game.Piles[2], 23);
  ExpectTableTrue(K);
}

TEST_F(KeysTest, LayingTheLastReserveCardEndsTheRoundWithThePile) {
  TPlayer& h = K.Game.Players[1];
  h.ReserveCount = 1;
  h.Reserve[1] = 5;  // blue 5, onto the blue 4
  EXPECT_EQ(K.LayWhereItFits(ReserveSlot), 1);
  EXPECT_EQ(F.Results.Winner, "1");
  EXPECT_FALSE(K.Game.Dragging);
}

// The new keys and taps among every other key, the mouse and a fast clock,
// from a seeded sequence: no card is lost or made, the table always shows
// the game, only keys speak, and the cursor shown is the session's.
TEST(KeysFit, FitPilesCardsAndTapsAmongEverythingElseKeepTheTableTrue) {
  for (uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    TRecordingFrontEnd f;
    const auto s = std::make_unique<TSession>(f, seed);
    f.Session = s.get();
    TMtRandom pick(seed);
    s->Command(TMenuId::Level10);
    int laid = 0, keys = 0;
    for (int step = 0; step < 2000; ++step) {
      if (!s->Game.Running) s->Command(TMenuId::NewGame);
      const size_t said = f.Said.size();
      const uint32_t r = pick.Random(100);
      const int x = static_cast<int>(pick.Random(TableWidth)),
                y = static_cast<int>(pick.Random(TableHeight));
      bool key = false;
      if (r < 35) {
        key = s->TableKey(static_cast<TKey>(pick.Random(15)), pick.Random(20) == 0);
        keys += key;
      } else if (r < 45) {
        laid += s->LayWhereItFits(static_cast<uint16_t>(StockSlot + pick.Random(5))) != 0;
      } else if (r < 55) {
        s->TableMouseDown(pick.Random(3) == 0 ? TButton::Right : TButton::Left, x, y);
      } else if (r < 65) {
        s->TableMouseMove(x, y);
      } else if (r < 72) {
        s->TablaeMouseUp(TButton::Left, x, y);
      } else {
        s->CPUMoveTimerTimer();
      }
      if (!key) {
        ASSERT_EQ(f.Said.size(), said) << "step " << step << ": spoke without a key";
      }
      ASSERT_EQ(f.CursorOn, s->CursorShown()) << "step " << step;
      if (!s->Game.Running) continue;
      for (int p = 1; p <= 4; ++p) {
        const TPlayer& pl = s->Game.Players[p];
        ASSERT_EQ(pl.StockCount + pl.ReserveCount + pl.CardsPlayed, 37)
            << "step " << step << ", player " << p;
      }
      // A repaint costs more than a step: every few steps.
      if (!s->Game.Dragging && step % 4 == 0) {
        const TBitmap shown = s->TableSurface;
        s->FormPaint();
        ASSERT_TRUE(s->TableSurface == shown) << "step " << step;
      }
    }
    // The sequence reached what it is for.
    std::printf("seed %u: %d cards laid by taps, %d keys used\n", seed, laid, keys);
    EXPECT_GT(laid, 5);
    EXPECT_GT(keys, 300);
  }
}

TEST_F(SessionTest, AMouseOnlyGameNeverShowsTheCursorNorSpeaks) {
  S.Command(TMenuId::Level10);
  S.Command(TMenuId::NewGame);
  const TPoint stock = Centre(SlotPos[1][StockSlot]);
  for (int i = 0; i < 400 && S.Game.Running; ++i) {
    S.TableMouseDown(TButton::Right, stock.X, stock.Y);
    S.TablaeMouseUp(TButton::Right, stock.X, stock.Y);
    S.TableMouseDown(TButton::Left, stock.X, stock.Y);
    S.TableMouseMove(300, 200);
    S.TablaeMouseUp(TButton::Left, 300, 200);
    S.CPUMoveTimerTimer();
    // A tap on a place lays its card where it fits, as a drag would.
    if (S.Game.Running) S.LayWhereItFits(static_cast<uint16_t>(StockSlot + i % 5));
  }
  S.Command(TMenuId::StopGame);
  EXPECT_EQ(F.CursorChanges, 0);
  EXPECT_TRUE(F.Said.empty());
}

// Switching the colour marks mid-round, with a card in hand over the piles,
// leaves the table exactly as a game played with those faces all along would
// show it, and the held card's saved background with it: moving and dropping
// the card afterwards still matches.
TEST(SessionMarks, SwitchingWithACardInHandRedrawsTheTableAsIfAlwaysSo) {
  TRecordingFrontEnd fp, fm, fs;
  TSession plain{fp, 99};
  TSession marked{fm, 99, MakePictures(true)};
  TSession switched{fs, 99};
  TSession* all[] = {&plain, &marked, &switched};
  const auto each = [&](auto step) {
    for (TSession* s : all) step(*s);
  };
  EXPECT_TRUE(marked.ColourMarks());
  EXPECT_FALSE(switched.ColourMarks());
  each([](TSession& s) {
    s.LevelClick(10);
    s.Command(TMenuId::NewGame);
    for (int i = 0; i < 40; ++i) s.CPUMoveTimerTimer();
  });
  ASSERT_NE(plain.Game.PileCount, 0) << "the held card should pass over played cards";
  const TPos row = SlotPos[1][Row2Slot];
  each([&](TSession& s) {
    s.TableMouseDown(TButton::Left, row.x + 7, row.y + 9);
    s.TableMouseMove(PilePos[1].x + 20, PilePos[1].y + 30);
  });
  ASSERT_TRUE(switched.Game.Dragging);
  ASSERT_NE(marked.TableSurface, plain.TableSurface);

  switched.SetColourMarks(true);
  EXPECT_TRUE(switched.ColourMarks());
  EXPECT_EQ(switched.TableSurface, marked.TableSurface);
  each([](TSession& s) {
    s.TableMouseMove(PilePos[2].x + 3, PilePos[2].y + 50);
    s.CPUMoveTimerTimer();  // a computer's move falls due during the drag
    s.TableMouseMove(PilePos[6].x + 30, PilePos[6].y + 2);
  });
  EXPECT_EQ(switched.TableSurface, marked.TableSurface);

  switched.SetColourMarks(false);
  EXPECT_EQ(switched.TableSurface, plain.TableSurface);
  each([](TSession& s) {
    s.TableMouseMove(PilePos[9].x + 12, PilePos[9].y + 12);
    s.TablaeMouseUp(TButton::Left, PilePos[9].x + 12, PilePos[9].y + 12);
  });
  EXPECT_FALSE(switched.Game.Dragging);
  EXPECT_EQ(switched.TableSurface, plain.TableSurface);
  EXPECT_EQ(switched.Game.Players[1].ReserveCount, plain.Game.Players[1].ReserveCount);
}

TEST(Menu, ShortcutsShowStrgForCtrl) {
  EXPECT_EQ(ShownKeys(TMenuId::NewGame), "F2");
  EXPECT_EQ(ShownKeys(TMenuId::StopGame), "Strg+F2");
  EXPECT_EQ(ShownKeys(TMenuId::Level1), "Strg+1");
  EXPECT_EQ(ShownKeys(TMenuId::Level10), "Strg+0");
  EXPECT_EQ(ShownKeys(TMenuId::Exit1), "");
}

}  // namespace
