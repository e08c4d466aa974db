#pragma once

#include <cstdint>

class TRandom;

// Card index: (colour - 1) * 10 + value, colour 1 blue, 2 red, 3 green,
// 4 yellow, value 1..10; 0 is no card, 41 a closed centre pile.
constexpr uint16_t NoCard = 0;
constexpr uint16_t ClosedPile = 41;
// A deck's cards are indexed 1..CardsPerDeck; a deal makes a stock and a
// reserve stack of these sizes and the row of three.
constexpr uint8_t CardsPerDeck = 40;
constexpr uint8_t FullStock = 27;
constexpr uint8_t FullReserve = 10;
// The centre's piles, 1..PileSlots.
constexpr uint16_t PileSlots = 16;
// The computer players' levels, 1 the slowest.
constexpr uint16_t Levels = 10;
constexpr bool IsOne(uint16_t card) { return card % 10 == 1; }
constexpr bool IsTen(uint16_t card) { return card != 0 && card % 10 == 0; }

// The rule every drop, move and judged play is tested by, wherever the
// piles' tops are kept: a one goes to pile 0 (it starts the next pile); any
// other card 1..40 onto a pile 1..16 whose top is the card one lower of its
// colour. A closed pile (41) and an unstarted one (0) take nothing else.
constexpr bool FitsOn(uint16_t card, uint16_t pile, uint16_t top) {
  if (card == NoCard || card >= ClosedPile) return false;
  if (IsOne(card)) return pile == 0;
  return 1 <= pile && pile <= PileSlots && top + 1 == card;
}

// Slot numbers: a player's five places from which a card is played.
enum : uint16_t {
  NoSlot = 0,
  StockSlot = 1,
  ReserveSlot = 2,
  Row1Slot = 3,
  Row2Slot = 4,
  Row3Slot = 5
};

// One player's 40 cards, counters and scores. The arrays are indexed from 1,
// as the counts beside them are; entries above a count keep cards that have
// left and are never read as live.
class TPlayer {
 public:
  void Create(uint8_t isComputer, TRandom& random);
  void Clear();
  void Deal();
  void TurnStock();
  // The card the stock would show after a turn, or after its face card is
  // played (playFirst), where that needs no reshuffle: ClosedPile where it
  // does (nobody knows that card yet), NoCard for a stock used up.
  uint16_t NextStockCard(bool playFirst) const;

  uint8_t IsComputer = 0;
  uint8_t Stock[28] = {};  // [1..27]
  uint8_t StockCount = 27;
  uint8_t StockPos = 1;
  uint8_t Reserve[11] = {};  // [1..10], bottom first
  uint8_t ReserveCount = 10;
  uint8_t Row[4] = {};  // [1..3]
  uint8_t CardsPlayed = 0;
  uint8_t Penalty = 0;
  int32_t Points = 0;
  int32_t TotalPoints = 0;

 private:
  TRandom* Rng = nullptr;
};
