/*
 * Checks how EndRound closes a round: the scoring, the order of the calls to the view, and whether
 * play stops or goes on. The tests set results by hand, call EndRound, then check the game's
 * fields and the view's log. A view that answers at once does so inside EndRound, so its answer
 * and any random numbers for the next deal are queued beforehand. Continue delivers an answer that
 * comes after EndRound has returned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "game/game.h"

using ::testing::ElementsAre;

namespace {

const std::vector<std::string> IdleMenu = {"Menu CPULevel on", "Menu HelpMenu on",
                                           "Menu NewGame on", "Menu StopGame off"};

std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class RoundEndTest : public GameTest {
 protected:
  // CardsPlayed and ReserveCount feed this round's points; total is the score carried in from
  // earlier rounds. EndRound scores players not set here too, from whatever the fixture or the
  // last deal left them.
  void SetResult(uint16_t player, uint8_t played, uint8_t reserveLeft, int32_t total) {
    TPlayer& p = Game.Players[player];
    p.CardsPlayed = played;
    p.ReserveCount = reserveLeft;
    p.TotalPoints = total;
  }
};

TEST_F(RoundEndTest, ScoresEveryPlayerFromCardsAndReserve) {
  SetResult(1, 12, 3, 0);    // 12 - 2 * 3
  SetResult(2, 20, 0, 5);    // the winner: no penalty
  SetResult(3, 3, 10, 0);    // kept the whole reserve
  SetResult(4, 0, 10, -30);  // negative totals stay negative
  View.Answers.push_back(false);
  Game.EndRound(2);
  // Penalty is the plain count of reserve cards left; the doubling happens in Points. Player 4
  // gets 0 - 2 * 10 = -20, which takes the total from -30 to -50.
  const int penalty[] = {3, 0, 10, 10};
  const int points[] = {6, 20, -17, -20};
  const int totals[] = {6, 25, -17, -50};
  for (uint16_t p = 1; p <= 4; ++p) {
    EXPECT_EQ(Game.Players[p].Penalty, penalty[p - 1]) << p;
    EXPECT_EQ(Game.Players[p].Points, points[p - 1]) << p;
    EXPECT_EQ(Game.Players[p].TotalPoints, totals[p - 1]) << p;
  }
  EXPECT_EQ(Game.Rounds, 1);
}

struct ThresholdCase {
  int32_t Before;
  uint8_t Played;
  uint8_t ReserveLeft;
  bool Ends;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << c.Before << " + " << int{c.Played} << " - 2 * " << int{c.ReserveLeft};
}

class GameEndThresholdTest : public RoundEndTest,
                             public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(GameEndThresholdTest, ReachingOneHundredEndsTheGame) {
  const ThresholdCase c = GetParam();
  // With one reserve card left and nothing played, a player ends on -2, so only player 3 can come
  // near 100. Player 4 wins the round with 5 points: the limit applies to a total that is not the
  // winner's.
  for (uint16_t p = 1; p <= 4; ++p) SetResult(p, 0, 1, 0);
  SetResult(3, c.Played, c.ReserveLeft, c.Before);
  SetResult(4, 5, 0, 0);
  if (!c.Ends) View.Answers.push_back(false);
  Game.EndRound(4);
  const auto expected =
      c.Ends ? Concat({"Redraw running=0", "ShowResults 4", "ShowScore"}, IdleMenu)
             : Concat({"Redraw running=0", "ShowResults 4", "AskContinue"}, IdleMenu);
  EXPECT_EQ(View.Log, expected);
  // GameOver is 1 in both branches: refusing another round ends the game just as reaching the
  // limit does.
  EXPECT_EQ(Game.GameOver, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, GameEndThresholdTest,
    ::testing::Values(ThresholdCase{90, 10, 0, true},    // exactly 100
                      ThresholdCase{89, 10, 0, false},   // 99
                      ThresholdCase{110, 4, 5, true},    // 104, though this round lost points
                      ThresholdCase{102, 0, 2, false},   // fell back to 98
                      ThresholdCase{-80, 0, 10, false},  // a negative total is far from 100
                      ThresholdCase{0, 100, 0, true}));

TEST_F(RoundEndTest, ResultsComeAfterScoringAndBeforeTheScoreDialog) {
  SetResult(1, 30, 0, 90);
  SetResult(2, 4, 6, 10);
  Game.Dragging = 1;
  Game.DragCard = 17;
  Game.PendingCpuPlayer = 3;
  std::vector<std::string> seen;
  // The hook reads the game during the view call, so it records what a dialog would see at that
  // moment. Checks made after EndRound returns could not show that scoring came first.
  View.OnCall = [&](const std::string& call) {
    if (call == "ShowResults 1" || call == "ShowScore") {
      seen.push_back(call + " running=" + std::to_string(Game.Running) +
                     " rounds=" + std::to_string(Game.Rounds) +
                     " total1=" + std::to_string(Game.Players[1].TotalPoints) +
                     " total2=" + std::to_string(Game.Players[2].TotalPoints) +
                     " over=" + std::to_string(Game.GameOver));
    }
  };
  Game.Rounds = 5;
  Game.EndRound(1);
  // Player 1 goes from 90 to 120, and player 2 from 10 to 10 + 4 - 2 * 6 = 2.
  EXPECT_THAT(seen, ElementsAre("ShowResults 1 running=0 rounds=6 total1=120 total2=2 over=1",
                                "ShowScore running=0 rounds=6 total1=120 total2=2 over=1"));
  EXPECT_EQ(View.Log, Concat({"Redraw running=0", "ShowResults 1", "ShowScore"}, IdleMenu));
  EXPECT_EQ(Game.FinalScore(1), 120 - 600 + 2000);
  // The drag and a deferred move are the caller's business.
  EXPECT_EQ(Game.Dragging, 1);
  EXPECT_EQ(Game.DragCard, 17);
  EXPECT_EQ(Game.PendingCpuPlayer, 3);
}

TEST_F(RoundEndTest, TwoPlayersOverTheLineEndTheGameOnce) {
  SetResult(1, 0, 10, 0);
  SetResult(2, 20, 0, 95);
  SetResult(3, 15, 2, 90);
  SetResult(4, 3, 8, 99);
  // Player 3 passes 100 as well, with 90 + 15 - 2 * 2 = 101, while player 4 falls from 99 to 99 +
  // 3 - 2 * 8 = 86.
  Game.EndRound(2);
  EXPECT_EQ(View.Log, Concat({"Redraw running=0", "ShowResults 2", "ShowScore"}, IdleMenu));
  EXPECT_EQ(Game.Players[2].TotalPoints, 115);
  EXPECT_EQ(Game.Players[3].TotalPoints, 101);
  EXPECT_EQ(Game.Players[4].TotalPoints, 86);
  EXPECT_EQ(Game.Players[1].TotalPoints, -20);
  EXPECT_EQ(Game.GameOver, 1);
}

TEST_F(RoundEndTest, YesDealsTheNextRoundAndCarriesTheTotals) {
  SetResult(1, 8, 2, 40);
  SetResult(2, 14, 0, 30);
  SetResult(3, 0, 10, 0);
  SetResult(4, 6, 4, -5);
  View.Answers.push_back(true);
  for (int p = 1; p <= 4; ++p) Rng.PushIdentityDeal();
  Game.EndRound(2);
  EXPECT_THAT(View.Log,
              ElementsAre("Redraw running=0", "ShowResults 2", "AskContinue", "Redraw running=1"));
  EXPECT_EQ(Game.Running, 1);
  EXPECT_EQ(Game.GameOver, 0);
  // Rounds counts finished rounds, so dealing the next one leaves it at 1.
  EXPECT_EQ(Game.Rounds, 1);
  EXPECT_EQ(Game.Players[1].TotalPoints, 44);
  EXPECT_EQ(Game.Players[2].TotalPoints, 44);
  EXPECT_EQ(Game.Players[3].TotalPoints, -20);
  EXPECT_EQ(Game.Players[4].TotalPoints, -7);
  EXPECT_EQ(Game.Players[1].CardsPlayed, 0);
  EXPECT_EQ(Game.Players[2].ReserveCount, 10);

  // The next round's points add to the carried totals.
  View.Log.clear();
  SetResult(1, 10, 0, Game.Players[1].TotalPoints);
  View.Answers.push_back(false);
  Game.EndRound(1);
  EXPECT_EQ(Game.Rounds, 2);
  EXPECT_EQ(Game.Players[1].TotalPoints, 54);
  // Player 3 played nothing in the new round and still holds the ten reserve cards just dealt: -20
  // + 0 - 2 * 10 = -40.
  EXPECT_EQ(Game.Players[3].TotalPoints, -40);
  EXPECT_EQ(View.Log, Concat({"Redraw running=0", "ShowResults 1", "AskContinue"}, IdleMenu));
  EXPECT_EQ(Game.GameOver, 1);
}

// The round's end is reported at once and answered whenever the player has
// read it: nothing moves meanwhile, and only the first answer counts.
TEST_F(RoundEndTest, TheAnswerMayComeLaterAndCountsOnce) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    View.Log.clear();
    View.AnswerLater = true;
    Game.Running = 1;
    Game.GameOver = 0;
    SetResult(3, 10, 0, 0);
    Game.EndRound(3);
    EXPECT_THAT(View.Log, ElementsAre("Redraw running=0", "ShowResults 3"));
    EXPECT_EQ(Game.AwaitingAnswer, 1);
    // Ticks before the answer draw no card and no random number.
    Game.TimerTick();
    // Draws counts over both passes. The Yes pass dealt forty cards to each of four players, so
    // the No pass starts at 160.
    EXPECT_EQ(Rng.Draws(), yes ? 0u : 160u);
    EXPECT_EQ(View.Log.size(), 2u);

    if (yes) {
      for (int p = 1; p <= 4; ++p) Rng.PushIdentityDeal();
      Game.Continue(true);
      EXPECT_THAT(View.Log, ElementsAre("Redraw running=0", "ShowResults 3", "Redraw running=1"));
    } else {
      Game.Continue(false);
      EXPECT_EQ(View.Log, Concat({"Redraw running=0", "ShowResults 3"}, IdleMenu));
    }
    EXPECT_EQ(Game.AwaitingAnswer, 0);
    EXPECT_EQ(Game.Running, yes ? 1 : 0);
    EXPECT_EQ(Game.GameOver, yes ? 0 : 1);
    // A second answer (a double click, a late message) changes nothing.
    const size_t calls = View.Log.size();
    // The opposite answer is sent on purpose: a No after a Yes would stop play, and a Yes after a
    // No would deal again, so a second answer that got through would show.
    Game.Continue(!yes);
    EXPECT_EQ(View.Log.size(), calls);
    EXPECT_EQ(Game.Running, yes ? 1 : 0);
  }
}

// The result has to be signed and wider than the round count: 100 points after 25 rounds give 100
// - 2500 + 2000 = -400.
TEST(FinalScoreTest, TotalLessAHundredPerRoundPlusTwoThousand) {
  struct {
    int32_t Total;
    uint8_t Rounds;
    int32_t Score;
  } const cases[] = {{104, 6, 1504}, {100, 25, -400}, {-17, 1, 1883}, {0, 0, 2000}};
  TRecordingView view;
  TScriptedRandom rng;
  TGame game;
  game.Create(view, rng);
  for (const auto& c : cases) {
    game.Rounds = c.Rounds;
    game.Players[3].TotalPoints = c.Total;
    EXPECT_EQ(game.FinalScore(3), c.Score) << c.Total << " in " << int{c.Rounds};
  }
}

}  // namespace
