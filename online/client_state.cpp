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
  if (play.Slot < 1 || play.Slot > SlotsPerSeat || play.Card < 1 || play.Card > CardsPerDeck ||
      !pileOk)
    return false;
  // Any card the screen shows face up may go, even one that came up from an
  // unanswered drop: the server takes it from whichever place holds it then.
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
    // A turn shows the card the server told ahead, if it could.
    own[StockSlot - 1] = view.NextTurn;
    StockMoved(view);
    return true;
  }
  if (own[play.Slot - 1] != play.Card) return false;
  if (IsOne(play.Card)) {
    const auto free = std::find(view.Piles.begin(), view.Piles.end(), NoCard);
    if (free == view.Piles.end()) return false;
    *free = play.Card;
  } else {
    uint8_t& top = view.Piles[play.Pile - 1];
    if (!FitsOn(play.Card, play.Pile, top)) return false;
    top = IsTen(play.Card) ? ClosedPile : play.Card;
  }
  // The place shows what is known to come next. A row takes the reserve's
  // top, which the player sees; the reserve then shows the card seen under
  // it, and below that its back until the server tells. The stock shows the
  // card the server told ahead, once; after that its back.
  switch (play.Slot) {
    case StockSlot:
      own[StockSlot - 1] = view.NextAfterPlay;
      StockMoved(view);
      break;
    case ReserveSlot:
      ReserveTopLeaves(view);
      break;
    default:
      own[play.Slot - 1] = own[ReserveSlot - 1];
      ReserveTopLeaves(view);
      break;
  }
  return true;
}

void TClientState::StockMoved(TView& view) {
  // What the server told ahead was for the stock as it was.
  view.NextTurn = ClosedPile;
  view.NextAfterPlay = ClosedPile;
}

void TClientState::ReserveTopLeaves(TView& view) {
  uint8_t& top = view.Places[0][ReserveSlot - 1];
  if (view.ReserveCount > 0) view.ReserveCount -= 1;
  top = view.ReserveCount == 0        ? NoCard
        : view.UnderReserve != NoCard ? view.UnderReserve
                                      : ClosedPile;
  view.UnderReserve = NoCard;
}

}  // namespace online
