// Three players drop a card on one pile at one instant, a thousand times:
// the first to arrive lands, the others are refused and their cards go home,
// and every screen ends up showing what the server holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "online/seat_view.h"
#include "tests/online/harness.h"

namespace {

using namespace testing_online;

// Deal places (TScriptRandom::ScriptDeal) that put `card` on the place with
// draw number `at`, and the rest at random.
void PutAt(std::vector<uint32_t>& places, uint8_t card, uint32_t at) {
  const auto other = std::find(places.begin(), places.end(), at);
  std::swap(places[card - 1], *other);
}

constexpr uint32_t StockTop = 26;  // Stock[27], face up after a deal
constexpr uint32_t ReserveTop = 36;
// Draw number of each slot's card after a deal; slot 1 the stock.
constexpr uint32_t SlotDraw[] = {0, StockTop, ReserveTop, 37, 38, 39};

TEST(Race, ThreeDropsOnOnePileOneLandsTheOthersGoHome) {
  THarness h(11);
  TClient* racers[3];
  for (int i = 0; i < 3; ++i) racers[i] = &h.Connect();
  for (int i = 0; i < 3; ++i)
    h.Send(*racers[i], TJoin{std::string("R").append(std::to_string(i + 1))});
  TClient& host = *racers[0];
  std::mt19937 pick(5);
  TCardLedger ledger;
  int wins[3] = {};

  for (int race = 0; race < 1000; ++race) {
    // The race's card, value 2 to 10, and where each racer holds it. Seat 1
    // also holds the pile's one on its reserve top and the cards from two up
    // to the race card's predecessor below it, to build the pile first.
    const auto colour = static_cast<uint8_t>(pick() % 4);
    const auto value = static_cast<uint8_t>(2 + pick() % 9);
    const auto card = static_cast<uint8_t>(colour * 10 + value);
    uint8_t slots[3];
    for (uint8_t seat = 1; seat <= 4; ++seat) {
      std::vector<uint32_t> places(40);
      std::iota(places.begin(), places.end(), 0u);
      std::shuffle(places.begin(), places.end(), pick);
      if (seat == 1) {
        // A row card's refill takes a reserve card; with a ten the building
        // leaves one, and taking it would end the round.
        slots[0] = static_cast<uint8_t>(
            value == 10 ? StockSlot
                        : std::array{StockSlot, Row1Slot, Row2Slot, Row3Slot}[pick() % 4]);
        PutAt(places, card, SlotDraw[slots[0]]);
        for (uint8_t v = 1; v < value; ++v)
          PutAt(places, static_cast<uint8_t>(colour * 10 + v), ReserveTop + 1 - v);
      } else if (seat <= 3) {
        slots[seat - 1] = static_cast<uint8_t>(1 + pick() % 5);
        PutAt(places, card, SlotDraw[slots[seat - 1]]);
      }
      h.Rng.ScriptDeal(places);
    }
    if (h.Table.Phase() == TPhase::Running) h.Send(host, TStopGame{});
    // A second between races keeps the host under the table's limit on
    // messages; with no round running, the clock moves nobody.
    h.Advance(1000);
    h.Send(host, TNewGame{});
    ASSERT_TRUE(h.Rng.Script.empty());
    // Seat 1 builds the pile from its reserve; each drop shows the card
    // under it at once, and the server confirms it before the next.
    ASSERT_TRUE(h.Drop(host, ReserveSlot, static_cast<uint8_t>(colour * 10 + 1), 0));
    for (uint8_t v = 2; v < value; ++v)
      ASSERT_TRUE(h.Drop(host, ReserveSlot, static_cast<uint8_t>(colour * 10 + v), 1)) << race;
    ASSERT_EQ(ledger.Check(h.Table.Game()), "");

    // Every racer sees the pile ready and drops at once; the frames then
    // arrive in an order the network chose.
    std::vector<std::vector<uint8_t>> frames(3);
    for (int i = 0; i < 3; ++i) {
      TClient& c = *racers[i];
      const TPlay play{c.State.Server().Deal, slots[i], card, 1};
      ASSERT_TRUE(c.State.Predict(c.OutSeq + 1, play)) << "race " << race << " racer " << i;
      ASSERT_EQ(c.State.Shown().Piles[0], IsTen(card) ? 41 : card) << "shown at once";
      frames[i] = c.Frame(play);
    }
    int order[3] = {0, 1, 2};
    std::shuffle(order, order + 3, pick);
    const std::array<size_t, 3> refusedBefore = {
        racers[0]->Refusals.size(), racers[1]->Refusals.size(), racers[2]->Refusals.size()};
    const int playedBefore = h.Table.Game().Players[1].CardsPlayed +
                             h.Table.Game().Players[2].CardsPlayed +
                             h.Table.Game().Players[3].CardsPlayed;
    for (const int i : order) {
      h.Deliver(*racers[i], frames[i]);
      ASSERT_EQ(ledger.Check(h.Table.Game()), "");
    }

    const TGame& g = h.Table.Game();
    const int winner = order[0];
    ++wins[winner];
    EXPECT_EQ(g.Players[1].CardsPlayed + g.Players[2].CardsPlayed + g.Players[3].CardsPlayed,
              playedBefore + 1)
        << "exactly one card lands";
    EXPECT_EQ(g.Piles[1], IsTen(card) ? 41 : card);
    for (int i = 0; i < 3; ++i) {
      TClient& c = *racers[i];
      const auto seat = static_cast<uint8_t>(i + 1);
      const size_t refusals = c.Refusals.size() - refusedBefore[static_cast<size_t>(i)];
      if (i == winner) {
        EXPECT_EQ(refusals, 0u);
      } else {
        ASSERT_EQ(refusals, 1u) << "race " << race;
        EXPECT_EQ(c.Refusals.back().Reason, TReason::LostRace);
        // Home again, on the server and on the loser's screen.
        EXPECT_EQ(g.OfferedCard(seat, slots[i]), card);
        EXPECT_EQ(c.State.Shown().Places[0][slots[i] - 1], card);
      }
      // Nothing left unanswered, and the screen is the server's table.
      EXPECT_EQ(c.State.Pending(), 0u);
      EXPECT_EQ(c.State.Shown(),
                SeatView(g, seat, TPhase::Running, h.Table.Deal(), c.State.Server().Ack));
    }
  }
  // Arrival order alone decided: each racer won about a third.
  for (const int w : wins) EXPECT_GT(w, 250);
}

}  // namespace
