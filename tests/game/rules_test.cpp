/*
 * Checks the rules of play one game method at a time, on tables laid out by hand. OfferedCard
 * names the card in a player's slot, Fits and HighestPileFor tell where it may go, StartPile or
 * AddToPile lays it, TakeFromSlot removes it from the player, and CheckRoundEnd looks at the
 * mover's reserve. Cards run from 1 to 40, ten to a colour, and players, piles and card places
 * count from 1. Random numbers are scripted, so deals and shuffles repeat exactly and their draws
 * can be counted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "game/game.h"

using ::testing::ElementsAre;

namespace {

// Create only prepares the fields: the stock count is already 27, yet no random number is drawn
// and the view is not called. Dealing is left to NewRound.
TEST(GameCreateTest, StartsIdleWithOneHumanAndThreeComputers) {
  TRecordingView view;
  TScriptedRandom rng;
  TGame game;
  game.Create(view, rng);
  EXPECT_EQ(game.Running, 0);
  EXPECT_EQ(game.GameOver, 0);
  EXPECT_EQ(game.Rounds, 0);
  EXPECT_EQ(game.CpuSlowness, 10);
  EXPECT_EQ(game.PendingCpuPlayer, 0);
  EXPECT_EQ(game.PileCount, 0);
  EXPECT_EQ(game.Dragging, 0);
  EXPECT_EQ(game.DragSource, NoSlot);
  // Sixteen places are enough: four players hold four ones each, and every pile starts with a one.
  for (uint16_t i = 1; i <= 16; ++i) EXPECT_EQ(game.Piles[i], NoCard);
  EXPECT_EQ(game.Players[1].IsComputer, 0);
  for (uint16_t p = 2; p <= 4; ++p) EXPECT_EQ(game.Players[p].IsComputer, 1);
  for (uint16_t p = 1; p <= 4; ++p) {
    EXPECT_EQ(game.Players[p].StockCount, 27);
    EXPECT_EQ(game.Players[p].TotalPoints, 0);
  }
  EXPECT_TRUE(view.Log.empty());
  EXPECT_EQ(rng.Draws(), 0u);
}

TEST_F(GameTest, NewRoundDealsInPlayerOrderAndKeepsTotals) {
  SetPiles(Game, {2, 41, 15});
  Game.Running = 0;
  Game.Dragging = 1;
  Game.PendingCpuPlayer = 3;
  Game.Rounds = 2;
  for (uint16_t p = 1; p <= 4; ++p) {
    Game.Players[p].TotalPoints = 10 * p;
    Game.Players[p].CardsPlayed = 7;
  }
  // Player 1 gets the identity deal; the others get it reversed, so a deal
  // in the wrong order shows.
  Rng.PushIdentityDeal();
  for (int p = 2; p <= 4; ++p) {
    // Pushes 39 down to 0, forty draws a player. The first card dealt lands in Stock[1] and the
    // last in Row[3], so the identity deal puts 1 and 40 there and the reversed one 40 and 1.
    for (uint32_t r = 40; r-- > 0;) Rng.Queue.push_back(r);
  }
  Game.NewRound();

  EXPECT_THAT(View.Log, ElementsAre("Redraw running=1"));
  for (uint16_t i = 1; i <= 16; ++i) EXPECT_EQ(Game.Piles[i], NoCard);
  EXPECT_EQ(Game.PileCount, 0);
  EXPECT_EQ(Game.Dragging, 0);
  EXPECT_EQ(Game.PendingCpuPlayer, 0);
  EXPECT_EQ(Game.Rounds, 2);
  EXPECT_EQ(Game.Players[1].Stock[1], 1);
  EXPECT_EQ(Game.Players[1].Row[3], 40);
  for (uint16_t p = 2; p <= 4; ++p) {
    EXPECT_EQ(Game.Players[p].Stock[1], 40) << p;
    EXPECT_EQ(Game.Players[p].Row[3], 1) << p;
  }
  for (uint16_t p = 1; p <= 4; ++p) {
    EXPECT_EQ(Game.Players[p].TotalPoints, 10 * p);
    EXPECT_EQ(Game.Players[p].CardsPlayed, 0);
    EXPECT_EQ(Game.Players[p].StockPos, 27);
  }
}

// ResetScores leaves the piles, the hands and Running as they were and does not call the view, so
// a caller that also wants a new deal or a fresh picture must ask for it separately.
TEST_F(GameTest, ResetScoresTouchesOnlyTheScores) {
  SetPiles(Game, {3});
  Lay(Game.Players[2], {4, 5}, 2, {6}, {7, 8, 9});
  Game.Rounds = 5;
  Game.GameOver = 1;
  for (uint16_t p = 1; p <= 4; ++p) {
    TPlayer& player = Game.Players[p];
    player.CardsPlayed = 3;
    player.Penalty = 2;
    player.Points = -1;
    player.TotalPoints = 120;
  }
  Game.ResetScores();
  EXPECT_EQ(Game.Rounds, 0);
  EXPECT_EQ(Game.GameOver, 0);
  EXPECT_EQ(Game.Running, 1);
  EXPECT_EQ(Game.Piles[1], 3);
  EXPECT_EQ(Game.PileCount, 1);
  EXPECT_EQ(Game.Players[2].StockPos, 2);
  EXPECT_EQ(Game.Players[2].Reserve[1], 6);
  for (uint16_t p = 1; p <= 4; ++p) {
    const TPlayer& player = Game.Players[p];
    EXPECT_EQ(player.CardsPlayed, 0);
    EXPECT_EQ(player.Penalty, 0);
    EXPECT_EQ(player.Points, 0);
    EXPECT_EQ(player.TotalPoints, 0);
  }
  EXPECT_TRUE(View.Log.empty());
}

// Fits and Pile are separate because a one fits without a pile to lie on: HighestPileFor then
// gives 0, the same number as for a card that cannot be played.
struct FitCase {
  uint16_t Card;
  bool Fits;
  uint16_t Pile;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << "card " << c.Card; }

class FitsTest : public GameTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitsTest, OnesAlwaysFitOthersNeedTheirPredecessorOnTop) {
  // Blue 1, red 4, a closed pile, blue 5 twice, green 9; ten not started.
  SetPiles(Game, {1, 14, 41, 5, 5, 29});
  const FitCase c = GetParam();
  EXPECT_EQ(Game.Fits(c.Card), c.Fits) << c.Card;
  EXPECT_EQ(Game.HighestPileFor(c.Card), c.Pile) << c.Card;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, FitsTest,
    ::testing::Values(FitCase{2, true, 1},    // blue 2 on blue 1
                      FitCase{15, true, 2},   // red 5 on red 4
                      FitCase{6, true, 5},    // two piles topped by blue 5: the higher
                      FitCase{30, true, 6},   // green 10 on green 9
                      FitCase{3, false, 0},   // blue 3 with no blue 2 on top
                      FitCase{12, false, 0},  // red 2 with no red 1 on top
                      FitCase{16, false, 0},  // red 6 on red 4: not its successor
                      FitCase{1, true, 0},    // ones start a pile, matching no unstarted pile
                      FitCase{11, true, 0},   // red 1 is never anyone's successor
                      FitCase{21, true, 0},   // so is green 1
                      FitCase{40, false, 0},  // yellow 10 without yellow 9
                      FitCase{NoCard, false, 0}));

TEST_F(GameTest, NothingButOnesFitsAnEmptyCentre) {
  for (uint16_t card = 1; card <= 40; ++card) {
    EXPECT_EQ(Game.Fits(card), IsOne(card)) << card;
    EXPECT_EQ(Game.HighestPileFor(card), 0) << card;
  }
}

TEST_F(GameTest, StartPileUsesTheNextPileAndDrawsBeforeCounting) {
  SetPiles(Game, {3, 41});
  Game.Players[3].CardsPlayed = 4;
  uint8_t playedWhenDrawn = 0;
  View.OnCall = [&](const std::string&) { playedWhenDrawn = Game.Players[3].CardsPlayed; };
  // The closed pile still counts, so the new one is number 3 and place 2 is not reused. The hook
  // runs inside the draw call and sees 4 cards played; the fifth is counted afterwards.
  Game.StartPile(3, 31);
  EXPECT_EQ(Game.PileCount, 3);
  EXPECT_EQ(Game.Piles[3], 31);
  EXPECT_EQ(Game.Piles[4], NoCard);
  EXPECT_EQ(Game.Players[3].CardsPlayed, 5);
  EXPECT_EQ(playedWhenDrawn, 4);
  EXPECT_THAT(View.Log, ElementsAre("DrawPile 3 31"));
}

TEST_F(GameTest, AddToPileLaysTheCardAndATenClosesThePile) {
  SetPiles(Game, {19, 9, 9});
  // The arguments are player, card and pile. A ten is stored and drawn as 41 instead of its own
  // number, so 11 or 21 cannot find it as a predecessor.
  Game.AddToPile(2, 10, 3);
  Game.AddToPile(4, 20, 1);
  Game.AddToPile(4, 10, 2);
  EXPECT_EQ(Game.Piles[1], ClosedPile);
  EXPECT_EQ(Game.Piles[2], ClosedPile);
  EXPECT_EQ(Game.Piles[3], ClosedPile);
  EXPECT_EQ(Game.PileCount, 3);
  EXPECT_EQ(Game.Players[2].CardsPlayed, 1);
  EXPECT_EQ(Game.Players[4].CardsPlayed, 2);
  EXPECT_THAT(View.Log, ElementsAre("DrawPile 3 41", "DrawPile 1 41", "DrawPile 2 41"));
  // A closed pile takes nothing, and the next colour's one is no successor.
  EXPECT_EQ(Game.HighestPileFor(11), 0);
  EXPECT_EQ(Game.HighestPileFor(21), 0);

  SetPiles(Game, {7});
  uint8_t playedWhenDrawn = 0;
  View.OnCall = [&](const std::string&) { playedWhenDrawn = Game.Players[1].CardsPlayed; };
  Game.AddToPile(1, 8, 1);
  EXPECT_EQ(Game.Piles[1], 8);
  EXPECT_EQ(View.Log.back(), "DrawPile 1 8");
  EXPECT_EQ(playedWhenDrawn, 0);
  EXPECT_EQ(Game.Players[1].CardsPlayed, 1);
}

TEST_F(GameTest, TakingFromTheStockParksTheCardAndTurns) {
  TPlayer& p = Game.Players[2];
  // Face-up card at 4 of 27: it changes places with the last, the count
  // drops, and the turn moves on to 7 without a shuffle.
  std::vector<uint8_t> stock;
  for (uint8_t c = 1; c <= 27; ++c) stock.push_back(c);
  Lay(p, stock, 4, {30, 31}, {38, 39, 40});
  // Card 4 goes to Stock[27], outside the 26 that still count, and card 27 fills its place. The
  // turn then moves three on, from 4 to 7.
  Game.TakeFromSlot(2, StockSlot);
  EXPECT_EQ(p.StockCount, 26);
  EXPECT_EQ(p.Stock[27], 4);
  EXPECT_EQ(p.Stock[4], 27);
  EXPECT_EQ(p.StockPos, 7);
  EXPECT_EQ(Rng.Draws(), 0u);

  // Face-up card the last one: it changes places with itself, and the turn
  // that follows shuffles the 25 left.
  Lay(p, stock, 27, {30, 31}, {38, 39, 40});
  p.StockCount = 26;
  p.StockPos = 26;
  // A shuffle takes six random numbers for each card left: 6 * 25 = 150. The face-up position then
  // starts again at 1.
  Rng.PushRepeated(0, 6 * 25);
  Game.TakeFromSlot(2, StockSlot);
  EXPECT_EQ(p.StockCount, 25);
  EXPECT_EQ(p.Stock[26], 26);
  EXPECT_EQ(p.Stock[25], 25);
  EXPECT_EQ(p.StockPos, 1);
  EXPECT_EQ(Rng.Draws(), 150u);
  EXPECT_EQ(p.ReserveCount, 2);
  EXPECT_TRUE(View.Log.empty());
}

TEST_F(GameTest, PlayingTheFaceUpCardRightAfterTheDealShufflesTwentySix) {
  Rng.PushIdentityDeal();
  Game.Players[1].Deal();
  Rng.PushRepeated(0, 156);
  // Deal leaves the last of the 27 cards face up. Taking it leaves 26 and no card further on to
  // turn to, so the stock is shuffled with 6 * 26 = 156 numbers after the deal's 40. Each is drawn
  // from a range of 26, and the parked Stock[27] stays put.
  Game.TakeFromSlot(1, StockSlot);
  EXPECT_EQ(Rng.Draws(), 40u + 156u);
  for (size_t i = 40; i < Rng.Ranges.size(); ++i) EXPECT_EQ(Rng.Ranges[i], 26u);
  EXPECT_EQ(Game.Players[1].StockCount, 26);
  EXPECT_EQ(Game.Players[1].StockPos, 1);
  EXPECT_EQ(Game.Players[1].Stock[27], 27);
}

TEST_F(GameTest, NothingIsTakenFromAUsedUpStockOrReserve) {
  TPlayer& p = Game.Players[4];
  Lay(p, {}, 1, {}, {11, 12, 13});
  // The arrays hold old cards while both counts are 0, so the counts must decide. The row cards
  // stay too, because no reserve card is left to replace them.
  p.Stock[1] = 5;
  p.Reserve[1] = 6;
  for (uint16_t slot : {StockSlot, ReserveSlot, Row1Slot, Row3Slot}) Game.TakeFromSlot(4, slot);
  EXPECT_EQ(p.StockCount, 0);
  EXPECT_EQ(p.StockPos, 1);
  EXPECT_EQ(p.ReserveCount, 0);
  EXPECT_EQ(p.Row[1], 11);
  EXPECT_EQ(p.Row[3], 13);
  EXPECT_EQ(Rng.Draws(), 0u);
}

struct TakeCase {
  uint16_t Slot;
  uint8_t ReserveCount;
  std::array<uint8_t, 3> Row;
};

void PrintTo(const TakeCase& c, std::ostream* os) {
  *os << "slot " << c.Slot << " reserve " << int{c.ReserveCount};
}

class TakeFromReserveSideTest : public GameTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(TakeFromReserveSideTest, RowRefillsFromTheReserveTop) {
  const TakeCase c = GetParam();
  TPlayer& p = Game.Players[3];
  const std::vector<uint8_t> reserve = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  Lay(p, {1, 2, 3}, 1, std::vector<uint8_t>(reserve.begin(), reserve.begin() + c.ReserveCount),
      {11, 12, 13});
  // The reserve's top is Reserve[ReserveCount]: with four cards left, row place 2 gets Reserve[4],
  // which is 24. Taking from the reserve or from a row costs one reserve card and leaves the stock
  // alone.
  Game.TakeFromSlot(3, c.Slot);
  EXPECT_EQ(p.ReserveCount, c.ReserveCount - 1);
  EXPECT_EQ(p.Row[1], c.Row[0]);
  EXPECT_EQ(p.Row[2], c.Row[1]);
  EXPECT_EQ(p.Row[3], c.Row[2]);
  // Reserve cards are never moved or cleared, only counted off.
  for (uint8_t i = 1; i <= c.ReserveCount; ++i) EXPECT_EQ(p.Reserve[i], reserve[i - 1u]);
  EXPECT_EQ(p.StockCount, 3);
  EXPECT_EQ(p.StockPos, 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, TakeFromReserveSideTest,
                         ::testing::Values(TakeCase{ReserveSlot, 10, {11, 12, 13}},
                                           TakeCase{ReserveSlot, 1, {11, 12, 13}},
                                           TakeCase{Row1Slot, 10, {30, 12, 13}},
                                           TakeCase{Row2Slot, 4, {11, 24, 13}},
                                           TakeCase{Row3Slot, 1, {11, 12, 21}}));

TEST_F(GameTest, OfferedAndShownCardsBySlot) {
  TPlayer& human = Game.Players[1];
  TPlayer& cpu = Game.Players[2];
  Lay(human, {5, 6, 7, 8}, 4, {17, 18}, {31, 32, 33});
  Lay(cpu, {1, 2}, 2, {19}, {34, 35, 36});
  const uint16_t slots[] = {StockSlot, ReserveSlot, Row1Slot, Row2Slot, Row3Slot};
  const uint16_t humanCards[] = {8, 18, 31, 32, 33};
  const uint16_t cpuOffered[] = {2, 19, 34, 35, 36};
  // The two calls differ here only for the computer's stock: OfferedCard gives the real card,
  // ShownCard gives ClosedPile, and it still does so once that stock is used up.
  const uint16_t cpuShown[] = {ClosedPile, 19, 34, 35, 36};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Game.OfferedCard(1, slots[i]), humanCards[i]) << slots[i];
    EXPECT_EQ(Game.ShownCard(1, slots[i]), humanCards[i]) << slots[i];
    EXPECT_EQ(Game.OfferedCard(2, slots[i]), cpuOffered[i]) << slots[i];
    EXPECT_EQ(Game.ShownCard(2, slots[i]), cpuShown[i]) << slots[i];
  }
  EXPECT_EQ(Game.OfferedCard(1, NoSlot), NoCard);

  // A used-up stock still holds its last card at Stock[1]; it must not come back.
  human.StockCount = 0;
  human.StockPos = 1;
  cpu.StockCount = 0;
  cpu.StockPos = 1;
  EXPECT_EQ(Game.OfferedCard(1, StockSlot), NoCard);
  EXPECT_EQ(Game.ShownCard(1, StockSlot), NoCard);
  EXPECT_EQ(Game.OfferedCard(2, StockSlot), NoCard);
  EXPECT_EQ(Game.ShownCard(2, StockSlot), ClosedPile);

  // An emptied reserve shows the empty-place marker.
  human.ReserveCount = 0;
  EXPECT_EQ(Game.ShownCard(1, ReserveSlot), NoCard);
}

TEST_F(GameTest, TheHeldCardsPlaceShowsWhatLiesBelow) {
  Lay(Game.Players[1], {5, 6}, 1, {17, 18, 19}, {31, 32, 33});
  struct {
    uint16_t Source;
    uint8_t ReserveCount;
    uint16_t Shown;
  } const cases[] = {{StockSlot, 3, ClosedPile}, {ReserveSlot, 3, 18},  {ReserveSlot, 2, 17},
                     {ReserveSlot, 1, NoCard},   {Row1Slot, 3, NoCard}, {Row3Slot, 1, NoCard},
                     {NoSlot, 3, NoCard}};
  // A held card is still counted while it is dragged, so the card beneath it in the reserve is one
  // index lower: a count of 3 shows Reserve[2], which is 18, and a count of 1 leaves nothing. A
  // row place has no card underneath.
  for (const auto& c : cases) {
    Game.DragSource = c.Source;
    Game.Players[1].ReserveCount = c.ReserveCount;
    EXPECT_EQ(Game.ShownUnderHeldCard(), c.Shown) << c.Source << " " << int{c.ReserveCount};
  }
}

TEST_F(GameTest, RoundEndsOnlyWhenTheMoversReserveIsEmpty) {
  Lay(Game.Players[3], {1}, 1, {2}, {3, 4, 5});
  Game.Players[2].ReserveCount = 0;  // someone else's count is not this mover's test
  Game.CheckRoundEnd(3);
  EXPECT_EQ(Game.Running, 1);
  EXPECT_TRUE(View.Log.empty());

  Game.Players[3].ReserveCount = 0;
  // A Yes would deal a new round and set Running back to 1, hiding that this one had ended.
  View.Answers.push_back(false);
  Game.CheckRoundEnd(3);
  EXPECT_EQ(Game.Running, 0);
  // Stops the test before Log[1] is read from a log that is too short.
  ASSERT_GE(View.Log.size(), 2u);
  EXPECT_EQ(View.Log[1], "ShowResults 3");
}

}  // namespace
