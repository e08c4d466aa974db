#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fakes.h"
#include "game/game.h"

using ::testing::ElementsAre;

namespace {

struct MoveCase {
  const char* Name;
  std::vector<uint16_t> Piles;
  std::vector<uint8_t> Stock;
  uint8_t StockPos;
  std::vector<uint8_t> Reserve;
  std::array<uint8_t, 3> Row;
  std::vector<std::string> Log;
  std::vector<uint16_t> PilesAfter;
  uint8_t ReserveCountAfter;
  std::array<uint8_t, 3> RowAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class CpuChoiceTest : public GameTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CpuChoiceTest, PlaysTheMostPreferredFittingCard) {
  const MoveCase& c = GetParam();
  SetPiles(Game, c.Piles);
  TPlayer& p = Game.Players[2];
  Lay(p, c.Stock, c.StockPos, c.Reserve, c.Row);
  Game.PendingCpuPlayer = 4;
  Game.CpuMove(2);
  EXPECT_EQ(View.Log, c.Log);
  for (uint16_t i = 1; i <= 16; ++i) {
    EXPECT_EQ(Game.Piles[i], i <= c.PilesAfter.size() ? c.PilesAfter[i - 1u] : NoCard) << i;
  }
  EXPECT_EQ(Game.PileCount, c.PilesAfter.size());
  EXPECT_EQ(p.ReserveCount, c.ReserveCountAfter);
  EXPECT_EQ(p.Row[1], c.RowAfter[0]);
  EXPECT_EQ(p.Row[2], c.RowAfter[1]);
  EXPECT_EQ(p.Row[3], c.RowAfter[2]);
  EXPECT_EQ(p.CardsPlayed, c.Piles == c.PilesAfter ? 0 : 1);
  EXPECT_EQ(Game.Running, 1);
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
}

// Each row: piles before, stock and its position, reserve (bottom first),
// row; then the calls on the view, the piles, reserve count and row after.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Preferences, CpuChoiceTest,
    ::testing::Values(
        MoveCase{"Row2OverReserve", {1, 13}, {40, 39}, 1, {35, 2}, {36, 14, 37},
                 {"DrawSlot 2 4 2", "DrawSlot 2 2 35", "DrawPile 2 14"},
                 {1, 14}, 1, {36, 2, 37}},
        MoveCase{"Row3OverStock", {1, 13}, {2, 39}, 1, {35, 36}, {37, 38, 14},
                 {"DrawSlot 2 5 36", "DrawSlot 2 2 35", "DrawPile 2 14"},
                 {1, 14}, 1, {37, 38, 36}},
        MoveCase{"OneInRow1BeatsEverything", {1, 13}, {2, 39}, 1, {35, 14}, {21, 15, 3},
                 {"DrawSlot 2 3 14", "DrawSlot 2 2 35", "DrawPile 3 21"},
                 {1, 13, 21}, 1, {14, 15, 3}},
        MoveCase{"HighestOfTwoMatchingPiles", {1, 12, 4, 11, 21, 31, 4}, {40, 39}, 1, {35, 5},
                 {36, 37, 38},
                 {"DrawSlot 2 2 35", "DrawPile 7 5"},
                 {1, 12, 4, 11, 21, 31, 5}, 1, {36, 37, 38}},
        MoveCase{"TenClosesItsPile", {9}, {40, 39}, 1, {35, 36}, {37, 10, 38},
                 {"DrawSlot 2 4 36", "DrawSlot 2 2 35", "DrawPile 1 41"},
                 {41}, 1, {37, 36, 38}},
        MoveCase{"StockCardDrawsOnlyThePile", {1}, {3, 2, 39, 38, 37, 36}, 2, {35, 34},
                 {33, 32, 30},
                 {"DrawPile 1 2"},
                 {2}, 2, {33, 32, 30}},
        MoveCase{"NothingFitsOnlyTurns", {1, 11}, {39, 38, 37, 36}, 1, {35, 34}, {33, 32, 30},
                 {},
                 {1, 11}, 2, {33, 32, 30}}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.Name); });
// clang-format on

TEST_F(GameTest, StockMoveParksTheCardAndTurnsOnce) {
  SetPiles(Game, {1});
  TPlayer& p = Game.Players[3];
  Lay(p, {3, 2, 39, 38, 37, 36}, 2, {35, 34}, {33, 32, 30});
  Game.CpuMove(3);
  EXPECT_EQ(p.StockCount, 5);
  EXPECT_EQ(p.Stock[6], 2);
  EXPECT_EQ(p.Stock[2], 36);
  EXPECT_EQ(p.StockPos, 5);
  EXPECT_EQ(Rng.Draws(), 0u);
}

TEST_F(GameTest, AnEmptyStockIsNeverOfferedAgain) {
  // Stock[1] still holds the card the stock gave last, and a pile shows its
  // predecessor: offering it would put the same card on the piles twice.
  SetPiles(Game, {1});
  TPlayer& p = Game.Players[4];
  Lay(p, {2}, 1, {35, 34}, {33, 32, 30});
  p.StockCount = 0;
  for (int move = 0; move < 3; ++move) Game.CpuMove(4);
  EXPECT_EQ(p.StockCount, 0);
  EXPECT_EQ(p.StockPos, 1);
  EXPECT_EQ(p.CardsPlayed, 0);
  EXPECT_EQ(Game.Piles[1], 1);
  EXPECT_TRUE(View.Log.empty());
  EXPECT_EQ(Rng.Draws(), 0u);

  // With a playable card elsewhere, that card goes and the stock stays empty.
  p.Row[2] = 12;
  SetPiles(Game, {1, 11});
  Game.CpuMove(4);
  EXPECT_EQ(Game.Piles[2], 12);
  EXPECT_EQ(p.StockCount, 0);
}

class CpuRoundEndTest : public GameTest {
 protected:
  // Watch when the round-end dialogs see the deferred move, which must stay
  // until CpuMove is done with EndRound.
  void WatchPending() {
    View.OnCall = [this](const std::string& call) {
      if (call.rfind("ShowResults", 0) == 0) PendingAtResults = Game.PendingCpuPlayer;
    };
  }
  int PendingAtResults = -1;
};

TEST_F(CpuRoundEndTest, LastReserveCardEmptiesThePlaceThenEndsTheRound) {
  SetPiles(Game, {1});
  Lay(Game.Players[3], {40, 39}, 1, {2}, {38, 37, 36});
  Game.PendingCpuPlayer = 2;
  View.Answers.push_back(false);
  WatchPending();
  Game.CpuMove(3);
  EXPECT_THAT(View.Log, ElementsAre("DrawSlot 3 2 0", "DrawPile 1 2", "Redraw running=0",
                                    "ShowResults 3", "AskContinue", "Menu CPULevel on",
                                    "Menu HelpMenu on", "Menu NewGame on", "Menu StopGame off"));
  EXPECT_EQ(Game.Players[3].Points, 1);
  EXPECT_EQ(PendingAtResults, 2);
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
}

TEST_F(CpuRoundEndTest, RowCardWithOneReserveLeftRefillsThenEndsTheRound) {
  SetPiles(Game, {1});
  Lay(Game.Players[4], {40, 39}, 1, {33}, {38, 2, 37});
  Game.PendingCpuPlayer = 3;
  View.Answers.push_back(true);
  for (int p = 1; p <= 4; ++p) Rng.PushIdentityDeal();
  WatchPending();
  Game.CpuMove(4);
  EXPECT_THAT(View.Log,
              ElementsAre("DrawSlot 4 4 33", "DrawSlot 4 2 0", "DrawPile 1 2", "Redraw running=0",
                          "ShowResults 4", "AskContinue", "Redraw running=1"));
  EXPECT_EQ(PendingAtResults, 3);
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_EQ(Game.Running, 1);
}

TEST_F(GameTest, TickDoesNothingWhileNoRoundRuns) {
  Game.Running = 0;
  for (int tick = 0; tick < 5; ++tick) Game.TimerTick();
  EXPECT_EQ(Rng.Draws(), 0u);
  EXPECT_TRUE(View.Log.empty());
}

TEST_F(GameTest, EveryRunningTickDrawsThePlayerThenTheChance) {
  Lay(Game.Players[2], {40, 39}, 1, {35, 34}, {21, 32, 33});
  Game.SetLevel(4);
  // Not due (chance 3 of 7), then due for player 2.
  Rng.Push({1, 3, 0, 0});
  Game.TimerTick();
  EXPECT_TRUE(View.Log.empty());
  Game.TimerTick();
  EXPECT_THAT(Rng.Ranges, ElementsAre(3u, 7u, 3u, 7u));
  EXPECT_THAT(View.Log, ElementsAre("DrawSlot 2 3 34", "DrawSlot 2 2 35", "DrawPile 1 21"));
}

TEST_F(GameTest, DuringADragOnlyTheLatestDueMoveIsKept) {
  Game.Dragging = 1;
  // A one in the human's row keeps the table alive; with no card that fits
  // anywhere, the tick would end the round instead of drawing.
  Game.Players[1].Row[1] = 1;
  // Due for player 2, not due for player 3, due for player 4.
  Rng.Push({0, 0, 1, 9, 2, 0});
  Game.TimerTick();
  EXPECT_EQ(Game.PendingCpuPlayer, 2);
  Game.TimerTick();
  EXPECT_EQ(Game.PendingCpuPlayer, 2);
  Game.TimerTick();
  EXPECT_EQ(Game.PendingCpuPlayer, 4);
  EXPECT_TRUE(View.Log.empty());
  EXPECT_EQ(Game.Players[4].StockPos, 1);
}

TEST_F(GameTest, LevelsSetTheChanceOfAMove) {
  const std::pair<uint16_t, uint8_t> levels[] = {{1, 10}, {4, 7}, {9, 2}, {10, 1}};
  for (const auto& [level, slowness] : levels) {
    Game.SetLevel(level);
    EXPECT_EQ(Game.CpuSlowness, slowness) << level;
  }
  // At level 10 the chance draw can only be 0: every tick moves a player.
  std::vector<uint8_t> stock(27, 39);
  Lay(Game.Players[3], stock, 1, {35, 34}, {36, 37, 38});
  Game.Players[1].Row[1] = 1;  // the human's one keeps the table alive
  for (int tick = 0; tick < 4; ++tick) Rng.Push({1, 0});
  for (int tick = 0; tick < 4; ++tick) Game.TimerTick();
  EXPECT_EQ(Game.Players[3].StockPos, 13);
  EXPECT_THAT(Rng.Ranges, ElementsAre(3u, 1u, 3u, 1u, 3u, 1u, 3u, 1u));
}

}  // namespace
