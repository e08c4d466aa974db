#include "online/client_state.h"

#include <algorithm>

#include "game/player.h"

namespace online {

void TClientState::Apply(const TView& view) {
  ServerView = view;
  std::erase_if(Drops, [&view](const TDrop& d) { return d.Seq <= view.Ack; });
}

void TClientState::Refuse(uint32_t seq) {
  std::erase_if(Drops, [seq](const TDrop& d) { return d.Seq == seq; });
}

bool TClientState::Predict(uint32_t seq, const TPlay& play) {
  if (ServerView.Phase != TPhase::Running || play.Deal != ServerView.Deal) return false;
  // Only what the decoder would take: a slot, a card, a one to no pile and
  // any other card to one of the sixteen.
  const bool pileOk = IsOne(play.Card) ? play.Pile == 0 : 1 <= play.Pile && play.Pile <= PileCount;
  if (play.Slot < 1 || play.Slot > SlotsPerSeat || play.Card < 1 || play.Card > 40 || !pileOk)
    return false;
  // A row drop's refill takes the reserve's top, so until it is answered the
  // reserve shows a card it may no longer hold.
  for (const TDrop& d : Drops)
    if (d.Play.Slot == play.Slot || (play.Slot == ReserveSlot && d.Play.Slot >= Row1Slot))
      return false;
  TView shown = Shown();
  if (shown.Places[0][play.Slot - 1] != play.Card || !Lay(shown, play)) return false;
  Drops.push_back({seq, play});
  return true;
}

bool TClientState::PredictTurn(uint32_t seq) {
  if (ServerView.Phase != TPhase::Running) return false;
  for (const TDrop& d : Drops)
    if (d.Play.Slot == StockSlot) return false;
  Drops.push_back({seq, TPlay{ServerView.Deal, StockSlot, NoCard, 0}});
  return true;
}

TView TClientState::Shown() const {
  TView view = ServerView;
  for (const TDrop& d : Drops) Lay(view, d.Play);
  return view;
}

bool TClientState::Lay(TView& view, const TPlay& play) {
  auto& own = view.Places[0];
  if (play.Card == NoCard) {
    own[StockSlot - 1] = ClosedPile;  // a turn: the next card is the server's to tell
    return true;
  }
  if (own[play.Slot - 1] != play.Card) return false;
  if (IsOne(play.Card)) {
    const auto free = std::find(view.Piles.begin(), view.Piles.end(), NoCard);
    if (free == view.Piles.end()) return false;
    *free = play.Card;
  } else {
    uint8_t& top = view.Piles[play.Pile - 1];
    if (top + 1 != play.Card) return false;
    top = IsTen(play.Card) ? ClosedPile : play.Card;
  }
  // The place shows what is known to come next: under the reserve top the
  // card the player has seen there; the next stock card and a row's refill
  // are the server's to tell, so the stock shows its back and the row is empty.
  switch (play.Slot) {
    case StockSlot:
      own[StockSlot - 1] = ClosedPile;
      break;
    case ReserveSlot:
      own[ReserveSlot - 1] = view.UnderReserve;
      view.UnderReserve = NoCard;
      if (view.ReserveCount > 0) view.ReserveCount -= 1;
      break;
    default:
      own[play.Slot - 1] = NoCard;
      break;
  }
  return true;
}

}  // namespace online
