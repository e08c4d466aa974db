// What a seat is told of the server's table, and how it is turned.
#include "online/seat_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/random.h"
#include "tests/game/fakes.h"

namespace {

using namespace online;

// Swallows every call the game makes, so a round can run with no screen; the tests look only at
// the game's state and at what SeatView returns.
class TNoView : public TGameView {
 public:
  void Redraw() override {}
  void DrawSlot(uint16_t, uint16_t, uint16_t) override {}
  void DrawPile(uint16_t, uint16_t) override {}
  void RoundOver(uint16_t) override {}
  void SetMenuEnabled(TMenuItem, bool) override {}
};

// A dealt round that depends on the seed alone. Game is declared last because Create hands it View
// and Rng, which must outlive it.
struct TDealt {
  explicit TDealt(uint32_t seed) : Rng(seed) {
    Game.Create(View, Rng);
    Game.NewRound();
    // A few piles, so that they show.
    Game.StartPile(2, 1);
    Game.AddToPile(2, 2, 1);
    Game.StartPile(3, 31);
  }
  TNoView View;
  TMtRandom Rng;
  TGame Game;
};

TEST(SeatView, PlacesAreTurnedSoThatEachSeatSitsInPlaceOne) {
  for (uint8_t seat = 1; seat <= 4; ++seat) {
    EXPECT_EQ(SeatAt(seat, 1), seat);
    // The last seat wraps round: for seat 4, 4 % 4 + 1 = 1.
    EXPECT_EQ(SeatAt(seat, 2), seat % 4 + 1) << "the next seat sits where CPU 1 does";
    for (uint8_t place = 1; place <= 4; ++place)
      EXPECT_EQ(PlaceOf(seat, SeatAt(seat, place)), place);
  }
  TDealt t(7);
  for (uint8_t seat = 1; seat <= 4; ++seat) {
    const TView v = SeatView(t.Game, seat, TPhase::Running, 1, 0);
    for (uint8_t place = 1; place <= 4; ++place) {
      const TPlayer& p = t.Game.Players[SeatAt(seat, place)];
      EXPECT_EQ(v.Places[place - 1][1], p.Reserve[p.ReserveCount]);
      EXPECT_EQ(v.Places[place - 1][2], p.Row[1]);
      EXPECT_EQ(v.Places[place - 1][3], p.Row[2]);
      EXPECT_EQ(v.Places[place - 1][4], p.Row[3]);
      // Only place 1, the seat itself, is shown its stock's card; the other stocks read 41
      // whatever lies there.
      EXPECT_EQ(v.Places[place - 1][0], place == 1 ? p.Stock[p.StockPos] : 41);
    }
    const TPlayer& own = t.Game.Players[seat];
    EXPECT_EQ(v.UnderReserve, own.Reserve[own.ReserveCount - 1]);
    EXPECT_EQ(v.ReserveCount, own.ReserveCount);
    // The game counts piles from 1, the view from 0: pile 1 began with card 1 and was topped by 2,
    // pile 2 began with 31, pile 3 was never started.
    EXPECT_EQ(v.Piles[0], 2);
    EXPECT_EQ(v.Piles[1], 31);
    EXPECT_EQ(v.Piles[2], 0);
  }
}

// The strongest form of "nothing hidden is told": change every card a seat
// cannot see, and what it is told does not change by one bit.
TEST(SeatView, HiddenCardsDoNotChangeWhatASeatIsTold) {
  std::mt19937 mix(3);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TDealt t(seed);
    for (uint8_t seat = 1; seat <= 4; ++seat) {
      const TView before = SeatView(t.Game, seat, TPhase::Running, 4, 9);
      TGame other = t.Game;
      for (uint8_t s = 1; s <= 4; ++s) {
        TPlayer& p = other.Players[s];
        // Another's whole stock, face-up card included; anyone's reserve
        // below what the seat sees of it.
        if (s != seat) std::shuffle(p.Stock + 1, p.Stock + p.StockCount + 1, mix);
        // A seat sees its own top reserve card and the one under it, but just the top of
        // another's. With ten cards, 1..8 are shuffled for the seat itself and 1..9 for the
        // others.
        const int seen = s == seat ? 2 : 1;
        std::shuffle(p.Reserve + 1, p.Reserve + p.ReserveCount + 1 - seen, mix);
        // Own stock below its face-up card.
        if (s == seat) {
          // The face-up card is parked at the end, outside the shuffled range 1..StockCount - 1,
          // and then swapped back to StockPos.
          std::swap(p.Stock[p.StockPos], p.Stock[p.StockCount]);
          std::shuffle(p.Stock + 1, p.Stock + p.StockCount, mix);
          std::swap(p.Stock[p.StockPos], p.Stock[p.StockCount]);
        }
      }
      EXPECT_EQ(SeatView(other, seat, TPhase::Running, 4, 9), before) << "seat " << int{seat};
    }
  }
}

TEST(SeatView, OutsideARoundTheTableIsBare) {
  // A round has been dealt here, so it is the phase alone that empties the view.
  TDealt t(5);
  for (const TPhase phase : {TPhase::Idle, TPhase::RoundOver}) {
    const TView v = SeatView(t.Game, 2, phase, 3, 8);
    EXPECT_EQ(v, BareView(8, 3, phase));
  }
}

TEST(SeatView, ResultsAreTheDialogsFiguresTurned) {
  TDealt t(9);
  t.Game.Rounds = 6;
  for (uint8_t p = 1; p <= 4; ++p) {
    t.Game.Players[p].CardsPlayed = static_cast<uint8_t>(p * 3);
    t.Game.Players[p].Penalty = p;
    t.Game.Players[p].Points = p * 3 - 2 * p;
    t.Game.Players[p].TotalPoints = 100 + p;
  }
  const TResults r = SeatResults(t.Game, 3, 4, true);
  EXPECT_EQ(r.Winner, 2) << "seat 4 sits in place 2 for seat 3";
  EXPECT_EQ(r.Places[0].Cards, 9);
  EXPECT_EQ(r.Places[1].Penalty, 4);
  EXPECT_EQ(r.Places[2].Total, 101) << "seat 1 in place 3";
  // Place 4 is seat 2, whose total is 102, so the figure is 1502.
  EXPECT_EQ(r.Places[3].Final, 102 - 600 + 2000);
  EXPECT_EQ(SeatResults(t.Game, 3, 4, false).Places[3].Final, 0);
}

}  // namespace
