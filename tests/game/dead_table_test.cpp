#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "game/game.h"

using ::testing::ElementsAre;

namespace {

constexpr uint8_t Green3 = 23;

class DeadTableTest : public GameTest {
 protected:
  // Piles 1 to 4 stand at blue, red, green and yellow two, laid by seats 1 to
  // 4 in that order, so the piles want the four ones and the four threes.
  // Every seat keeps the ones and threes it still holds under its reserve
  // top (the first seven reserve cards, bottom first), with blue 5 to 7 in
  // its row and the rest in its stock: whole decks, and nothing can be laid.
  // reserveSizes are 8 to 10; yellow 8 and 9 fill the reserves above 8.
  void LayDeadTable(std::array<uint8_t, 4> reserveSizes = {8, 8, 8, 8}) {
    SetPiles(Game, {2, 12, 22, 32});
    for (uint16_t p = 1; p <= 4; ++p) {
      const auto one = static_cast<uint8_t>((p - 1) * 10 + 1);
      std::vector<uint8_t> reserve;
      for (const uint8_t card : std::array<uint8_t, 8>{1, 11, 21, 31, 3, 13, 23, 33})
        if (card != one) reserve.push_back(card);
      for (uint8_t filler = 38; reserve.size() + 1 < reserveSizes[p - 1u]; ++filler)
        reserve.push_back(filler);
      reserve.push_back(40);
      const std::array<uint8_t, 3> row = {5, 6, 7};
      std::vector<uint8_t> stock;
      for (uint8_t card = 1; card <= 40; ++card) {
        const bool laid = card == one || card == one + 1;
        const bool elsewhere = std::count(reserve.begin(), reserve.end(), card) != 0 ||
                               std::count(row.begin(), row.end(), card) != 0;
        if (!laid && !elsewhere) stock.push_back(card);
      }
      Lay(Game.Players[p], stock, 1, reserve, row);
      Game.Players[p].CardsPlayed = 2;
    }
  }

  // Exchanges a stock card with a reserve card of the same seat.
  void StockForReserve(uint16_t player, uint8_t stockIndex, uint8_t card) {
    TPlayer& p = Game.Players[player];
    uint8_t* buried = std::find(p.Reserve + 1, p.Reserve + p.ReserveCount, card);
    ASSERT_NE(buried, p.Reserve + p.ReserveCount) << int{card} << " is not under the top";
    std::swap(p.Stock[stockIndex], *buried);
  }
};

TEST_F(DeadTableTest, TheLaidTableIsWholeAndDead) {
  LayDeadTable({8, 9, 10, 8});
  for (uint16_t p = 1; p <= 4; ++p) {
    const TPlayer& player = Game.Players[p];
    std::vector<uint8_t> cards(player.Stock + 1, player.Stock + player.StockCount + 1);
    cards.insert(cards.end(), player.Reserve + 1, player.Reserve + player.ReserveCount + 1);
    cards.insert(cards.end(), player.Row + 1, player.Row + 4);
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards.size(), 38u) << p;
    EXPECT_EQ(std::adjacent_find(cards.begin(), cards.end()), cards.end()) << p;
  }
  EXPECT_TRUE(Game.TableIsDead());
}

struct DeadCase {
  const char* Name;
  std::function<void(TGame&)> Change;
  bool Dead;
};

void PrintTo(const DeadCase& c, std::ostream* os) { *os << c.Name; }

class DeadTableCaseTest : public DeadTableTest, public ::testing::WithParamInterface<DeadCase> {};

// A dead table ends the round on the next tick, before the tick draws; a table
// that is one card away from dead plays on and the tick draws as it always did.
TEST_P(DeadTableCaseTest, TheTickEndsTheRoundExactlyWhenNoCardCanBeLaid) {
  LayDeadTable();
  GetParam().Change(Game);
  EXPECT_EQ(Game.TableIsDead(), GetParam().Dead);

  if (GetParam().Dead) {
    View.Answers.push_back(false);
  } else {
    Rng.Push({0, 1});  // CPU 1, and no move due
  }
  Game.TimerTick();
  if (GetParam().Dead) {
    EXPECT_THAT(View.Log,
                ElementsAre("Redraw running=0", "ShowResults 1", "AskContinue", "Menu CPULevel on",
                            "Menu HelpMenu on", "Menu NewGame on", "Menu StopGame off"));
    EXPECT_EQ(Rng.Draws(), 0u);
    EXPECT_EQ(Game.Running, 0);
  } else {
    EXPECT_TRUE(View.Log.empty());
    EXPECT_EQ(Rng.Draws(), 2u);
    EXPECT_EQ(Game.Running, 1);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tables, DeadTableCaseTest,
    ::testing::Values(
        // Yellow 3, which fits, lies right under every reserve top.
        DeadCase{"AsLaid", [](TGame&) {}, true},
        // Stock turns bring any stock card up in time, not only the face-up one.
        DeadCase{"HumanStockCardDeepInTheStock",
                 [](TGame& g) { std::swap(g.Players[1].Stock[14], g.Players[1].Reserve[5]); },
                 false},
        DeadCase{"ComputerStockCardLastInItsStock",
                 [](TGame& g) {
                   TPlayer& p = g.Players[3];
                   std::swap(p.Stock[p.StockCount], p.Reserve[4]);
                 },
                 false},
        DeadCase{"OneInAComputerStock",
                 [](TGame& g) { std::swap(g.Players[4].Stock[9], g.Players[4].Reserve[1]); },
                 false},
        DeadCase{"ComputerReserveTopFits",
                 [](TGame& g) { std::swap(g.Players[2].Reserve[8], g.Players[2].Reserve[5]); },
                 false},
        DeadCase{"HumanRowCardFits",
                 [](TGame& g) { std::swap(g.Players[1].Row[2], g.Players[1].Reserve[6]); },
                 false},
        DeadCase{"FittingCardParkedAboveTheStockCount",
                 [](TGame& g) {
                   TPlayer& p = g.Players[3];
                   std::swap(p.Stock[p.StockCount], p.Reserve[4]);
                   p.StockCount = static_cast<uint8_t>(p.StockCount - 1);
                 },
                 true},
        DeadCase{"UsedUpStockStillHoldingAFittingCard",
                 [](TGame& g) {
                   TPlayer& p = g.Players[1];
                   std::swap(p.Stock[1], p.Reserve[5]);
                   p.StockCount = 0;
                   p.StockPos = 1;
                 },
                 true}),
    [](const ::testing::TestParamInfo<DeadCase>& param) { return std::string(param.param.Name); });
// clang-format on

struct WinnerCase {
  std::array<uint8_t, 4> ReserveSizes;
  uint16_t Winner;
};

class DeadTableWinnerTest : public DeadTableTest,
                            public ::testing::WithParamInterface<WinnerCase> {};

// The round is scored like any other: the reserve left is the penalty, and
// the totals carry on into the next round.
TEST_P(DeadTableWinnerTest, FewestReserveCardsWinsAndTheRoundIsScored) {
  const WinnerCase c = GetParam();
  LayDeadTable(c.ReserveSizes);
  for (uint16_t p = 1; p <= 4; ++p) Game.Players[p].TotalPoints = 10 * p;
  Game.Rounds = 3;
  View.Answers.push_back(true);
  for (int p = 1; p <= 4; ++p) Rng.PushIdentityDeal();
  Game.TimerTick();
  EXPECT_THAT(View.Log, ElementsAre("Redraw running=0", "ShowResults " + std::to_string(c.Winner),
                                    "AskContinue", "Redraw running=1"));
  for (uint16_t p = 1; p <= 4; ++p) {
    const TPlayer& player = Game.Players[p];
    const uint8_t size = c.ReserveSizes[p - 1u];
    EXPECT_EQ(player.Penalty, size) << p;
    EXPECT_EQ(player.Points, 2 - 2 * size) << p;
    EXPECT_EQ(player.TotalPoints, 10 * p + 2 - 2 * size) << p;
  }
  EXPECT_EQ(Game.Rounds, 4);
  EXPECT_EQ(Game.Running, 1);
}

INSTANTIATE_TEST_SUITE_P(ReserveLeft, DeadTableWinnerTest,
                         ::testing::Values(WinnerCase{{8, 8, 8, 8}, 1},
                                           WinnerCase{{10, 9, 9, 10}, 2},
                                           WinnerCase{{10, 10, 8, 9}, 3},
                                           WinnerCase{{9, 10, 9, 8}, 4}));

TEST_F(DeadTableTest, ADeadTableEndsTheGameAtOneHundred) {
  LayDeadTable({9, 8, 10, 10});
  Game.Players[3].TotalPoints = 120;  // 120 + 2 - 20 = 102
  Game.TimerTick();
  EXPECT_THAT(View.Log,
              ElementsAre("Redraw running=0", "ShowResults 2", "ShowScore", "Menu CPULevel on",
                          "Menu HelpMenu on", "Menu NewGame on", "Menu StopGame off"));
  EXPECT_EQ(Game.GameOver, 1);
  EXPECT_EQ(Game.Players[3].TotalPoints, 102);
}

// The tick that would only defer a move during a drag ends the round all the
// same; the window lets go of the held card before the dialogs open.
TEST_F(DeadTableTest, ADragDoesNotHoldOffTheEnd) {
  LayDeadTable();
  Game.Dragging = 1;
  Game.DragSource = Row1Slot;
  Game.DragCard = 5;
  Game.PendingCpuPlayer = 3;
  View.Answers.push_back(false);
  Game.TimerTick();
  EXPECT_THAT(View.Log,
              ElementsAre("Redraw running=0", "ShowResults 1", "AskContinue", "Menu CPULevel on",
                          "Menu HelpMenu on", "Menu NewGame on", "Menu StopGame off"));
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_EQ(Rng.Draws(), 0u);
}

// Laying the one card that kept the table alive kills it: stock turns bring
// CPU 2's green 3 up, it is laid, and the next tick ends the round without a
// draw.
TEST_F(DeadTableTest, TheLastCardLaidKillsTheTableAndTheNextTickEndsTheRound) {
  LayDeadTable({9, 9, 9, 9});
  TPlayer& cpu = Game.Players[3];
  StockForReserve(3, cpu.StockCount, Green3);
  // Green 4, which green 3 will call for, goes under every reserve top.
  for (uint16_t p = 1; p <= 4; ++p) {
    TPlayer& player = Game.Players[p];
    uint8_t* four = std::find(player.Stock + 1, player.Stock + player.StockCount + 1, 24);
    ASSERT_NE(four, player.Stock + player.StockCount + 1) << p;
    std::swap(*four, player.Reserve[8]);
  }
  ASSERT_FALSE(Game.TableIsDead());
  Game.SetLevel(10);
  int ticks = 0;
  while (cpu.CardsPlayed == 2 && ticks++ < 20) {
    Rng.Push({1, 0});  // CPU 2 moves
    if (cpu.StockPos + 3 > cpu.StockCount) {
      // The turn that reshuffles: green 3, last in the stock, comes to the top.
      Rng.Push({cpu.StockCount - 1u});
      Rng.PushRepeated(0, 6u * cpu.StockCount - 1);
    }
    Game.TimerTick();
  }
  ASSERT_EQ(cpu.CardsPlayed, 3);
  EXPECT_EQ(Game.Piles[3], Green3);
  EXPECT_TRUE(Game.TableIsDead());
  View.Answers.push_back(false);
  const size_t drawn = Rng.Draws();
  Game.TimerTick();
  EXPECT_EQ(Rng.Draws(), drawn);
  EXPECT_EQ(Game.Running, 0);
  EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), "ShowResults 1"), 1);
}

}  // namespace
