#include "online/seat_view.h"

namespace online {

TView SeatView(const TGame& game, uint8_t seat, TPhase phase, uint16_t deal, uint32_t ack) {
  TView view;
  view.Ack = ack;
  view.Deal = deal;
  view.Phase = phase;
  // Outside a round the table is bare on every screen.
  if (phase != TPhase::Running) return view;
  for (uint8_t pile = 1; pile <= PileCount; ++pile)
    view.Piles[pile - 1] = static_cast<uint8_t>(game.Piles[pile]);
  for (uint8_t place = 1; place <= Seats; ++place) {
    const uint8_t other = SeatAt(seat, place);
    auto& cards = view.Places[place - 1];
    for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot)
      cards[slot - 1] = static_cast<uint8_t>(game.OfferedCard(other, slot));
    // Everyone else's stock lies face down, as the computers' does on one
    // screen: neither its card nor whether it is used up is told.
    if (place != 1) cards[StockSlot - 1] = ClosedPile;
  }
  // The card a player sees under their reserve top when they lift it.
  const TPlayer& own = game.Players[seat];
  if (own.ReserveCount >= 2) view.UnderReserve = own.Reserve[own.ReserveCount - 1];
  view.ReserveCount = static_cast<uint8_t>(own.ReserveCount);
  view.NextTurn = static_cast<uint8_t>(own.NextStockCard(false));
  view.NextAfterPlay = static_cast<uint8_t>(own.NextStockCard(true));
  return view;
}

TResults SeatResults(const TGame& game, uint8_t seat, uint8_t winner, bool gameOver) {
  TResults results;
  results.Winner = PlaceOf(seat, winner);
  results.Rounds = game.Rounds;
  results.GameOver = gameOver;
  for (uint8_t place = 1; place <= Seats; ++place) {
    const uint8_t other = SeatAt(seat, place);
    const TPlayer& player = game.Players[other];
    auto& line = results.Places[place - 1];
    line.Cards = player.CardsPlayed;
    line.Penalty = player.Penalty;
    line.Points = player.Points;
    line.Total = player.TotalPoints;
    line.Final = gameOver ? game.FinalScore(other) : 0;
  }
  return results;
}

}  // namespace online
