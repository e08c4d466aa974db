// A client's own drops: shown at once, settled by the server's word.
#include "online/client_state.h"

#include <gtest/gtest.h>

namespace {

using namespace online;

// Slot numbers, as the messages carry them.
constexpr uint8_t Stock = 1, Reserve = 2, Row1 = 3, Row2 = 4, Row3 = 5;

TView Table() {
  TView v;
  v.Ack = 4;
  v.Deal = 2;
  v.Phase = TPhase::Running;
  v.Piles = {1, 21};
  v.Places = {{{7, 22, 31, 2, 9}, {41, 5, 6, 8, 10}, {41, 5, 6, 8, 10}, {41, 5, 6, 8, 10}}};
  v.UnderReserve = 23;
  v.ReserveCount = 6;
  v.NextTurn = 41;  // a reshuffle comes first
  v.NextAfterPlay = 41;
  return v;
}

TEST(ClientState, ADropShowsAtOnceAndWaitsForTheServersWord) {
  TClientState c;
  c.Apply(Table());
  // The reserve's 22 onto green 1: on the pile, the card under it shown.
  ASSERT_TRUE(c.Predict(5, TPlay{2, Reserve, 22, 2}));
  EXPECT_EQ(c.Shown().Piles[1], 22);
  EXPECT_EQ(c.Shown().Places[0][1], 23);
  EXPECT_EQ(c.Shown().ReserveCount, 5);
  // The card under it was seen and plays on; below it the reserve shows its back.
  ASSERT_TRUE(c.Predict(6, TPlay{2, Reserve, 23, 2}));
  EXPECT_EQ(c.Shown().Places[0][1], 41);
  EXPECT_FALSE(c.Predict(7, TPlay{2, Reserve, 41, 2}));
  // A row drop takes the reserve's top into its place, here its back: the
  // row waits for the server's word.
  ASSERT_TRUE(c.Predict(7, TPlay{2, Row2, 2, 1}));
  EXPECT_EQ(c.Shown().Places[0][3], 41);
  EXPECT_EQ(c.Pending(), 3u);
  // The server refuses the first: its card is home, and the reserve's 23
  // no longer fits; the row drop stands and is refilled with the 22.
  c.Refuse(5);
  EXPECT_EQ(c.Shown().Piles[1], 21);
  EXPECT_EQ(c.Shown().Places[0][3], 22);
  EXPECT_EQ(c.Shown().Places[0][1], 23);
  EXPECT_EQ(c.Shown().Piles[0], 2);
  // A view that answers every message settles it.
  TView after = Table();
  after.Ack = 7;
  after.Piles[0] = 2;
  after.Places[0][3] = 22;
  after.Places[0][1] = 24;
  after.UnderReserve = 25;
  c.Apply(after);
  EXPECT_EQ(c.Pending(), 0u);
  EXPECT_EQ(c.Shown(), after);
}

// A row is refilled from the reserve's top the player sees, so the row's new
// card plays at once, and the reserve shows the card seen under it.
TEST(ClientState, ARowIsRefilledAtOnceFromTheReservesTop) {
  TClientState c;
  c.Apply(Table());
  ASSERT_TRUE(c.Predict(5, TPlay{2, Row2, 2, 1}));
  EXPECT_EQ(c.Shown().Places[0][3], 22);
  EXPECT_EQ(c.Shown().Places[0][1], 23);
  EXPECT_EQ(c.Shown().ReserveCount, 5);
  EXPECT_TRUE(c.Predict(6, TPlay{2, Row2, 22, 2})) << "the refill plays on";
  EXPECT_EQ(c.Shown().Places[0][3], 23) << "refilled again, with the card seen under";
  EXPECT_EQ(c.Shown().Places[0][1], 41) << "below that, nothing seen yet";
  EXPECT_TRUE(c.Predict(7, TPlay{2, Row2, 23, 2}));
  EXPECT_EQ(c.Shown().Places[0][3], 41);
  EXPECT_EQ(c.Shown().Piles[1], 23);
  EXPECT_TRUE(c.Predict(8, TPlay{2, Row1, 31, 0})) << "the other rows play on";
}

// The server tells a seat its own next stock card ahead, where no reshuffle
// comes first: a turn shows it at once, and it plays at once. What follows it
// is the server's to tell.
TEST(ClientState, AStockToldAheadTurnsAndPlaysAtOnce) {
  TClientState c;
  TView told = Table();
  told.NextTurn = 12;      // red 2
  told.NextAfterPlay = 3;  // blue 3
  told.Places[0][0] = 2;   // the stock shows blue 2
  c.Apply(told);
  // Blue 2 played: the stock shows blue 3 at once, which plays on blue 2.
  ASSERT_TRUE(c.Predict(5, TPlay{2, Stock, 2, 1}));
  EXPECT_EQ(c.Shown().Places[0][0], 3);
  ASSERT_TRUE(c.Predict(6, TPlay{2, Stock, 3, 1}));
  EXPECT_EQ(c.Shown().Places[0][0], 41) << "beyond what was told, its back";
  EXPECT_FALSE(c.PredictTurn(7)) << "the stock's moves are unanswered";
  // Once answered, a turn shows the card told ahead.
  TView after = told;
  after.Ack = 6;
  after.Piles[0] = 3;
  after.Places[0][0] = 17;
  after.NextTurn = 20;
  after.NextAfterPlay = 41;
  c.Apply(after);
  ASSERT_TRUE(c.PredictTurn(7));
  EXPECT_EQ(c.Shown().Places[0][0], 20);
  EXPECT_FALSE(c.PredictTurn(8)) << "one turn at a time";
}

TEST(ClientState, ADropThatNoLongerFitsTheServersTableIsNotLaid) {
  TClientState c;
  c.Apply(Table());
  ASSERT_TRUE(c.Predict(5, TPlay{2, Row2, 2, 1}));
  // Another's blue 2 reached pile 1 first; the refusal is on its way.
  TView taken = Table();
  taken.Piles[0] = 2;
  c.Apply(taken);
  EXPECT_EQ(c.Pending(), 1u);
  EXPECT_EQ(c.Shown(), taken);
}

TEST(ClientState, OnlyDropsTheDecoderWouldTakeArePredicted) {
  TClientState c;
  c.Apply(Table());
  const TPlay refused[] = {
      {2, Row2, 2, 0}, {2, Row2, 2, 17}, {2, 0, 2, 1},
      {2, 6, 2, 1},    {2, Row1, 31, 1}, {1, Row2, 2, 1},  // an old deal
      {2, Row3, 9, 1}, {2, Row2, 3, 1},                    // no fit; not shown
  };
  for (const TPlay& p : refused)
    EXPECT_FALSE(c.Predict(5, p)) << int{p.Slot} << " " << int{p.Card} << " " << int{p.Pile};
  EXPECT_EQ(c.Pending(), 0u);
  EXPECT_TRUE(c.Predict(5, TPlay{2, Row1, 31, 0})) << "a one starts the next pile";
  EXPECT_EQ(c.Shown().Piles[2], 31);
  EXPECT_TRUE(c.PredictTurn(6));
  EXPECT_EQ(c.Shown().Places[0][0], 41) << "the next stock card is the server's to tell";
  EXPECT_FALSE(c.Predict(7, TPlay{2, Stock, 7, 1}));
}

}  // namespace
