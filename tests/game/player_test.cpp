#include "game/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "fakes.h"
#include "game/random.h"

namespace {

// The 40 places of a player as one list: stock, reserve, row.
std::vector<uint8_t> AllPlaces(const TPlayer& p) {
  std::vector<uint8_t> cards(p.Stock + 1, p.Stock + 28);
  cards.insert(cards.end(), p.Reserve + 1, p.Reserve + 11);
  cards.insert(cards.end(), p.Row + 1, p.Row + 4);
  return cards;
}

TEST(PlayerTest, CreateAndClearLeaveEmptyPlacesAndKeepScores) {
  TScriptedRandom rng;
  TPlayer p;
  p.Stock[5] = 9;
  p.TotalPoints = 33;
  p.Create(1, rng);
  EXPECT_EQ(p.IsComputer, 1);
  EXPECT_EQ(p.StockCount, 27);
  EXPECT_EQ(p.StockPos, 1);
  EXPECT_EQ(p.ReserveCount, 10);
  EXPECT_EQ(p.CardsPlayed, 0);
  EXPECT_EQ(p.Penalty, 0);
  EXPECT_EQ(p.Points, 0);
  EXPECT_EQ(p.TotalPoints, 0);
  for (uint8_t card : AllPlaces(p)) EXPECT_EQ(card, NoCard);

  p.Stock[3] = 7;
  p.Reserve[10] = 8;
  p.Row[2] = 9;
  p.StockCount = 4;
  p.StockPos = 4;
  p.ReserveCount = 2;
  p.CardsPlayed = 5;
  p.Penalty = 2;
  p.Points = -3;
  p.TotalPoints = 40;
  p.Clear();
  for (uint8_t card : AllPlaces(p)) EXPECT_EQ(card, NoCard);
  EXPECT_EQ(p.StockCount, 27);
  EXPECT_EQ(p.StockPos, 1);
  EXPECT_EQ(p.ReserveCount, 10);
  EXPECT_EQ(p.IsComputer, 1);
  EXPECT_EQ(p.CardsPlayed, 5);
  EXPECT_EQ(p.Penalty, 2);
  EXPECT_EQ(p.Points, -3);
  EXPECT_EQ(p.TotalPoints, 40);
  EXPECT_EQ(rng.Draws(), 0u);
}

TEST(PlayerTest, DealMapsEachDrawToItsPlace) {
  TScriptedRandom rng;
  TPlayer p;
  p.Create(0, rng);
  p.CardsPlayed = 9;
  p.Penalty = 4;
  p.Points = -8;
  p.TotalPoints = 61;
  rng.PushIdentityDeal();
  p.Deal();

  std::vector<uint8_t> expected(40);
  std::iota(expected.begin(), expected.end(), uint8_t{1});
  EXPECT_EQ(AllPlaces(p), expected);
  EXPECT_EQ(p.StockCount, 27);
  EXPECT_EQ(p.StockPos, 27);
  EXPECT_EQ(p.ReserveCount, 10);
  EXPECT_EQ(p.CardsPlayed, 0);
  EXPECT_EQ(p.IsComputer, 0);
  EXPECT_EQ(p.Penalty, 4);
  EXPECT_EQ(p.Points, -8);
  EXPECT_EQ(p.TotalPoints, 61);
  EXPECT_TRUE(
      std::all_of(rng.Ranges.begin(), rng.Ranges.end(), [](uint32_t n) { return n == 40; }));
}

TEST(PlayerTest, DealDrawsAgainForAnOccupiedPlace) {
  TScriptedRandom rng;
  TPlayer p;
  p.Create(1, rng);
  // Card 1 goes to Row[3]; card 2 hits Row[3] twice, then lands on Reserve[1];
  // card 3 hits Reserve[1] and lands on Stock[1]; the rest fill the places in
  // order from Stock[2].
  rng.Push({39, 39, 39, 27, 27, 0});
  for (uint32_t r = 1; r <= 38; ++r) {
    if (r != 27) rng.Queue.push_back(r);
  }
  p.Deal();
  EXPECT_EQ(p.Row[3], 1);
  EXPECT_EQ(p.Reserve[1], 2);
  EXPECT_EQ(p.Stock[1], 3);
  EXPECT_EQ(p.Stock[2], 4);
  EXPECT_EQ(p.Stock[27], 29);
  EXPECT_EQ(p.Reserve[2], 30);
  EXPECT_EQ(p.Reserve[10], 38);
  EXPECT_EQ(p.Row[1], 39);
  EXPECT_EQ(p.Row[2], 40);
  EXPECT_EQ(rng.Draws(), 43u);
  EXPECT_TRUE(rng.Queue.empty());
}

TEST(PlayerTest, DealWithRealGeneratorPlacesEveryCardOnce) {
  TMtRandom rng(20240611);
  TPlayer p;
  p.Create(1, rng);
  std::vector<uint8_t> expected(40);
  std::iota(expected.begin(), expected.end(), uint8_t{1});
  // Every card must reach every place over many deals; a mapping that missed
  // a place or a retry that favoured one would show here.
  std::array<std::array<int, 40>, 41> seen{};
  for (int deal = 0; deal < 2000; ++deal) {
    p.Deal();
    std::vector<uint8_t> cards = AllPlaces(p);
    for (size_t place = 0; place < cards.size(); ++place) ++seen[cards[place]][place];
    std::sort(cards.begin(), cards.end());
    ASSERT_EQ(cards, expected) << "deal " << deal;
    ASSERT_EQ(p.StockCount, 27);
    ASSERT_EQ(p.StockPos, 27);
    ASSERT_EQ(p.ReserveCount, 10);
  }
  for (int card = 1; card <= 40; ++card) {
    for (int place = 0; place < 40; ++place) {
      // 50 expected; far below that means a skewed deal, not bad luck.
      EXPECT_GT(seen[card][place], 15) << "card " << card << " place " << place;
    }
  }
}

struct TurnCase {
  uint8_t Count;
  uint8_t Pos;
  uint8_t ExpectedPos;
  size_t ExpectedDraws;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << "count " << int{c.Count} << " pos " << int{c.Pos};
}

class TurnStockTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnStockTest, MovesOnOrShufflesWithSixExchangesPerCard) {
  const TurnCase c = GetParam();
  TScriptedRandom rng;
  TPlayer p;
  p.Create(1, rng);
  std::vector<uint8_t> stock(c.Count);
  std::iota(stock.begin(), stock.end(), uint8_t{1});
  Lay(p, stock, c.Pos, {33}, {34, 35, 36});
  rng.PushRepeated(0, c.ExpectedDraws);
  p.TurnStock();
  EXPECT_EQ(p.StockPos, c.ExpectedPos);
  EXPECT_EQ(rng.Draws(), c.ExpectedDraws);
  for (uint32_t n : rng.Ranges) EXPECT_EQ(n, c.Count);
  // Exchanges with position 1 only (every draw was 0): the order is unchanged.
  for (uint8_t i = 1; i <= c.Count; ++i) EXPECT_EQ(p.Stock[i], i);
}

INSTANTIATE_TEST_SUITE_P(Positions, TurnStockTest,
                         ::testing::Values(TurnCase{27, 1, 4, 0}, TurnCase{27, 24, 27, 0},
                                           TurnCase{27, 25, 1, 162}, TurnCase{27, 27, 1, 162},
                                           TurnCase{26, 23, 26, 0}, TurnCase{26, 24, 1, 156},
                                           TurnCase{4, 1, 4, 0}, TurnCase{3, 1, 1, 18},
                                           TurnCase{1, 1, 1, 6}, TurnCase{0, 1, 1, 0}));

// What the stock will show after a turn, or after its face card is played,
// is known ahead exactly when no reshuffle comes first, and is then what the
// move shows; a used-up stock shows nothing.
TEST(PlayerTest, TheNextStockCardIsToldAheadWhereNoShuffleComesFirst) {
  struct {
    uint8_t Count, Pos;
    bool PlayFirst;
  } const cases[] = {{27, 1, false}, {27, 24, false}, {27, 25, false}, {27, 27, false},
                     {27, 1, true},  {27, 24, true},  {27, 23, true},  {5, 2, true},
                     {4, 1, true},   {1, 1, true},    {2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " cards, at " + std::to_string(c.Pos) +
                 (c.PlayFirst ? ", played" : ", turned"));
    TScriptedRandom rng;
    TRecordingView view;
    TGame game;
    game.Create(view, rng);
    TPlayer& p = game.Players[1];
    for (uint8_t i = 1; i <= 27; ++i) p.Stock[i] = i;
    p.StockCount = c.Count;
    p.StockPos = c.Pos;
    p.ReserveCount = 5;
    const uint16_t told = p.NextStockCard(c.PlayFirst);
    // A reshuffle draws; give it what it needs, and see whether it drew.
    rng.PushRepeated(0, 6 * 27);
    if (c.PlayFirst) {
      game.TakeFromSlot(1, StockSlot);
    } else {
      p.TurnStock();
    }
    const bool shuffled = rng.Queue.size() != 6u * 27;
    rng.Queue.clear();
    if (told == ClosedPile) {
      EXPECT_TRUE(shuffled);
    } else {
      EXPECT_FALSE(shuffled);
      EXPECT_EQ(game.OfferedCard(1, StockSlot), told);
    }
  }
}

TEST(PlayerTest, ShuffleExchangesDrawnPositionWithTheFirst) {
  TScriptedRandom rng;
  TPlayer p;
  p.Create(1, rng);
  Lay(p, {5, 6, 7}, 1, {33}, {34, 35, 36});
  // j = 3 then j = 2: (5 6 7) -> (7 6 5) -> (6 7 5); the remaining draws hit
  // position 1 and change nothing.
  rng.Push({2, 1});
  rng.PushRepeated(0, 16);
  p.TurnStock();
  EXPECT_EQ(p.Stock[1], 6);
  EXPECT_EQ(p.Stock[2], 7);
  EXPECT_EQ(p.Stock[3], 5);
  EXPECT_TRUE(rng.Queue.empty());
}

TEST(PlayerTest, TurningNeverTouchesParkedCardsAndKeepsTheStockItsOwn) {
  TMtRandom rng(7);
  TPlayer p;
  p.Create(1, rng);
  std::vector<uint8_t> stock(27);
  std::iota(stock.begin(), stock.end(), uint8_t{1});
  Lay(p, stock, 1, {33}, {34, 35, 36});
  p.StockCount = 11;  // 12..27 have left the stock
  for (int turn = 0; turn < 200; ++turn) {
    p.TurnStock();
    ASSERT_GE(p.StockPos, 1);
    ASSERT_LE(p.StockPos, p.StockCount);
  }
  for (uint8_t i = 12; i <= 27; ++i) EXPECT_EQ(p.Stock[i], i);
  std::vector<uint8_t> live(p.Stock + 1, p.Stock + 12);
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, std::vector<uint8_t>(stock.begin(), stock.begin() + 11));
}

}  // namespace
