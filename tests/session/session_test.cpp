// The human's side of the game with no toolkit: the menu commands and their
// states, the clock, where the dialogs go and what they say.
#include "session/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/layout.h"
#include "session/front_end.h"

namespace {

// Records what the session tells and asks; every dialog closes at once.
class TRecordingFrontEnd : public TFrontEnd {
 public:
  void MenuItemChanged(TMenuId, bool, bool) override {}
  void StartClock(int intervalMs) override { Log.push_back("start " + std::to_string(intervalMs)); }
  void StopClock() override { Log.push_back("stop"); }
  TRect MainFrame() override { return Main; }
  TSize DialogFrame(TDialog dialog) override { return Frames[static_cast<int>(dialog)]; }
  void ShowAbout(TPoint at) override {
    Log.push_back("About");
    Places.push_back(at);
  }
  void ShowResults(const TResultsText& text, TPoint at) override {
    Log.push_back("Results");
    Places.push_back(at);
    Results = text;
    HeldAtDialog = HeldAtDialog || Session->Game.Dragging;
  }
  void ShowScore(const TScoreText& text, TPoint at) override {
    Log.push_back("Score");
    Places.push_back(at);
    Score = text;
  }
  bool AskContinue(const std::string& question) override {
    Log.push_back(question);
    return Answer;
  }
  void Quit() override { Log.push_back("Quit"); }

  TRect Main{37, 91, 620, 466};
  TSize Frames[3] = {{280, 132}, {438, 371}, {259, 209}};  // About, Results, Score
  bool Answer = true;
  const TSession* Session = nullptr;
  std::vector<std::string> Log;
  std::vector<TPoint> Places;
  TResultsText Results;
  TScoreText Score;
  bool HeldAtDialog = false;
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

TEST(Menu, ShortcutsShowStrgForCtrl) {
  EXPECT_EQ(ShownKeys(TMenuId::NewGame), "F2");
  EXPECT_EQ(ShownKeys(TMenuId::StopGame), "Strg+F2");
  EXPECT_EQ(ShownKeys(TMenuId::Level1), "Strg+1");
  EXPECT_EQ(ShownKeys(TMenuId::Level10), "Strg+0");
  EXPECT_EQ(ShownKeys(TMenuId::Exit1), "");
}

}  // namespace
