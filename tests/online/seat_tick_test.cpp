// The clock's tick with any seat a person's or a computer's.
#include <gtest/gtest.h>

#include "tests/game/fakes.h"

namespace {

struct TTickTable {
  TTickTable() {
    Game.Create(View, Rng);
    Rng.PushIdentityDeal();
    Rng.PushIdentityDeal();
    Rng.PushIdentityDeal();
    Rng.PushIdentityDeal();
    Game.NewRound();
    Rng.Ranges.clear();
  }
  TScriptedRandom Rng;
  TRecordingView View;
  TGame Game;
};

// Cards played by each player, 1..4.
std::array<int, 5> Played(const TGame& g) {
  return {0, g.Players[1].CardsPlayed, g.Players[2].CardsPlayed, g.Players[3].CardsPlayed,
          g.Players[4].CardsPlayed};
}

TEST(SeatTick, ADrawnSeatThatAPersonPlaysLetsItsMovePass) {
  TTickTable t;
  t.Game.SetLevel(10);
  t.Game.Players[3].IsComputer = 0;
  t.Rng.Push({1, 0});  // seat 3, due
  t.Game.TimerTick();
  EXPECT_EQ(Played(t.Game), (std::array<int, 5>{}));
  EXPECT_EQ(t.Rng.Ranges, (std::vector<uint32_t>{3, 1})) << "the same two draws as ever";
  // Seat 2, a computer, due: with the identity deal nothing fits, so its
  // stock turns, with a reshuffle of 6 * 27 draws.
  const uint8_t posBefore = t.Game.Players[2].StockPos;
  t.Rng.Push({0, 0});
  t.Rng.PushRepeated(0, 6 * 27);
  t.Game.TimerTick();
  EXPECT_EQ(t.Rng.Draws(), 4u + 6 * 27);
  EXPECT_NE(t.Game.Players[2].StockPos, posBefore);
  EXPECT_EQ(t.Game.Players[3].StockPos, posBefore) << "the person's seat is left alone";
}

TEST(SeatTick, SeatOneWhenTheComputerPlaysItDrawsAtTheOthersOdds) {
  TTickTable t;
  t.Game.SetLevel(8);  // CpuSlowness 3
  t.Game.Players[1].IsComputer = 1;
  // The identity deal shows 27, 37, 38, 39 and 40: nothing fits, so seat
  // 1's move, when due, turns its stock.
  t.Rng.Push({0, 1, 5});  // seat 2 not due; seat 1 not due (5 of 9)
  t.Game.TimerTick();
  EXPECT_EQ(t.Rng.Ranges, (std::vector<uint32_t>{3, 3, 9}));
  const uint8_t posBefore = t.Game.Players[1].StockPos;
  t.Rng.Ranges.clear();
  t.Rng.Push({0, 1, 0});  // seat 1 due: nothing fits, so its stock turns (a reshuffle)
  t.Rng.PushRepeated(0, 6 * 27);
  t.Game.TimerTick();
  EXPECT_EQ(t.Rng.Ranges.size(), 3u + 6 * 27);
  EXPECT_NE(t.Game.Players[1].StockPos, posBefore);
  EXPECT_EQ(Played(t.Game), (std::array<int, 5>{}));
}

TEST(SeatTick, OnOneScreenTheTickDrawsTwoNumbersAsEver) {
  TTickTable t;
  t.Game.SetLevel(1);
  t.Rng.Push({2, 4});
  t.Game.TimerTick();
  EXPECT_EQ(t.Rng.Ranges, (std::vector<uint32_t>{3, 10}));
}

TEST(SeatTick, FitsOnNamesTheDropsPile) {
  TTickTable t;
  t.Game.StartPile(2, 1);   // pile 1: blue 1
  t.Game.StartPile(2, 21);  // pile 2: green 1
  t.Game.Piles[3] = 41;     // a closed pile
  struct TCase {
    uint16_t Card, Pile;
    bool Fits;
  };
  const TCase cases[] = {{2, 1, true},   {2, 2, false},  {22, 2, true}, {11, 0, true},
                         {11, 1, false}, {2, 0, false},  {0, 1, false}, {41, 3, false},
                         {42, 3, false}, {2, 17, false}, {1, 0, true},  {3, 1, false}};
  for (const TCase& c : cases)
    EXPECT_EQ(t.Game.FitsOn(c.Card, c.Pile), c.Fits) << c.Card << " on " << c.Pile;
}

}  // namespace
