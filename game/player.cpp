#include "game/player.h"

#include <utility>

#include "game/random.h"

namespace {
// Stock turns show every third card; a pass that runs off the end reshuffles.
constexpr uint8_t TurnStep = 3;
constexpr int ExchangesPerCard = 6;
}  // namespace

void TPlayer::Create(uint8_t isComputer, TRandom& random) {
  Rng = &random;
  IsComputer = isComputer;
  CardsPlayed = 0;
  Penalty = 0;
  Points = 0;
  TotalPoints = 0;
  Clear();
}

void TPlayer::Clear() {
  for (auto& card : Stock) card = NoCard;
  for (auto& card : Reserve) card = NoCard;
  for (auto& card : Row) card = NoCard;
  StockCount = FullStock;
  StockPos = 1;
  ReserveCount = FullReserve;
}

void TPlayer::Deal() {
  CardsPlayed = 0;
  Clear();
  StockCount = FullStock;
  StockPos = FullStock;
  ReserveCount = FullReserve;
  for (uint8_t card = 1; card <= CardsPerDeck; ++card) {
    // Draw again until the place is free: every arrangement stays equally
    // likely, at the price of many wasted draws as the places fill up.
    for (;;) {
      const uint32_t r = Rng->Random(CardsPerDeck);
      uint8_t* place;
      if (r < FullStock) {
        place = &Stock[r + 1];
      } else if (r < FullStock + FullReserve) {
        place = &Reserve[r - FullStock + 1];
      } else {
        place = &Row[r - FullStock - FullReserve + 1];
      }
      if (*place == NoCard) {
        *place = card;
        break;
      }
    }
  }
}

uint16_t TPlayer::NextStockCard(bool playFirst) const {
  // Playing parks the face card at the end and shortens the stock by one;
  // the cards after the face keep their places.
  const int count = StockCount - (playFirst ? 1 : 0);
  if (StockCount == 0 || count == 0) return NoCard;
  if (StockPos + TurnStep > count) return ClosedPile;
  return Stock[StockPos + TurnStep];
}

void TPlayer::TurnStock() {
  if (StockPos + TurnStep <= StockCount) {
    StockPos = static_cast<uint8_t>(StockPos + TurnStep);
    return;
  }
  StockPos = 1;
  // Only Stock[1..StockCount] is shuffled: the cards parked above the count
  // are already on the piles and must stay out of play.
  const int exchanges = ExchangesPerCard * StockCount;
  for (int i = 0; i < exchanges; ++i) {
    const uint32_t j = Rng->Random(StockCount) + 1;
    std::swap(Stock[j], Stock[1]);
  }
}
