// The session showing a seat's table: the game it draws is the picture the
// seat keeps (the server's view, turned to this seat, with this seat's
// unanswered drops laid over it), written into the game's own places so that
// the display, the hand, the keys and the speech read it as they read the
// game on one screen.
#include <algorithm>
#include <iterator>
#include <string>

#include "online/protocol.h"
#include "session/session.h"

using namespace online;

namespace {

// The places as the game keeps them, holding just what the view shows: a
// stock of one card (none when used up), the reserve's top over the card the
// player has seen under it, as many cards as the view counts for one's own.
void Picture(const TView& view, TGame& game) {
  game.Running = view.Phase == TPhase::Running;
  game.PendingCpuPlayer = 0;
  game.PileCount = 0;
  for (uint8_t pile = 1; pile <= PileCount; ++pile) {
    game.Piles[pile] = view.Piles[pile - 1];
    if (game.Piles[pile] != NoCard) game.PileCount = pile;
  }
  for (uint8_t place = 1; place <= Seats; ++place) {
    TPlayer& p = game.Players[place];
    const auto& cards = view.Places[place - 1];
    // The others' stock shows its back, as a computer's does.
    p.IsComputer = place != 1;
    p.StockPos = 1;
    p.Stock[1] = cards[StockSlot - 1];
    p.StockCount = p.Stock[1] == NoCard ? 0 : 1;
    const uint8_t top = cards[ReserveSlot - 1];
    const uint8_t under = place == 1 ? view.UnderReserve : NoCard;
    const uint8_t count = top == NoCard ? 0 : place == 1 ? view.ReserveCount : 1;
    // Nothing is known below the top but the card seen under it.
    std::fill(std::begin(p.Reserve), std::end(p.Reserve), NoCard);
    p.ReserveCount = count;
    if (count >= 1) p.Reserve[count] = top;
    if (count >= 2) p.Reserve[count - 1] = under;
    for (uint16_t row = 1; row <= 3; ++row) p.Row[row] = cards[Row1Slot + row - 2];
  }
}

}  // namespace

TTableScreen& TSession::Sit(TDecider& seat) {
  if (Decider == &Rules)
    for (int n = 1; n <= 10; ++n)
      if (Checked(LevelItem(n))) SoloLevel = static_cast<uint16_t>(n);
  Decider = &seat;
  Bare();
  return *this;
}

void TSession::Stand() {
  Decider = &Rules;
  Bare();
  // The game on one screen again, idle, at the level it had.
  for (uint16_t p = 1; p <= 4; ++p) Game.Players[p].IsComputer = p != 1;
  SetIdleMenu(true);
  LevelClick(SoloLevel);
}

void TSession::Bare() {
  // A card in hand goes home and a round on this screen ends.
  if (Game.Dragging) Drop(-1, -1);
  Game.Running = 0;
  Game.AwaitingAnswer = 0;
  Game.PendingCpuPlayer = 0;
  ForgetPiles();
  Redraw();
  SyncClock();
}

void TSession::ShowView(const TView& view, bool newDeal) {
  const bool running = view.Phase == TPhase::Running;
  // A round that ended or was dealt anew under a held card lets it go home.
  if (Game.Dragging &&
      (!running || newDeal || view.Places[0][Game.DragSource - 1] != Game.DragCard))
    Drop(-1, -1);
  const TGame was = Game;
  Picture(view, Game);
  if (newDeal) ForgetPiles();
  if (newDeal || was.Running != Game.Running) {
    StockUntold = false;
    return Redraw();
  }
  if (!Game.Running) return;
  for (uint16_t p = 1; p <= 4; ++p)
    for (uint16_t s = StockSlot; s <= Row3Slot; ++s) {
      // The place a card was lifted from shows what lies under it.
      const bool held = Game.Dragging && p == 1 && s == Game.DragSource;
      const uint16_t card = held ? Game.ShownUnderHeldCard() : Game.ShownCard(p, s);
      if (card != (held ? was.ShownUnderHeldCard() : was.ShownCard(p, s)))
        Display.DrawSlot(p, s, card);
    }
  for (uint16_t pile = 1; pile <= online::PileCount; ++pile)
    if (Game.Piles[pile] != was.Piles[pile]) DrawPile(pile, Game.Piles[pile]);
  if (StockUntold && Game.ShownCard(1, StockSlot) != ClosedPile) {
    StockUntold = false;
    SayStock();
  }
}

void TSession::ShowMenu(TPhase phase, bool host, uint8_t level) {
  const auto set = [this](TMenuId id, bool enabled) { SetItem(id, enabled, Checked(id)); };
  // The host has the menu's game items at the moments the menu allows them;
  // the others wait.
  set(TMenuId::CPULevel, host && phase == TPhase::Idle);
  set(TMenuId::NewGame, host && phase == TPhase::Idle);
  set(TMenuId::StopGame, host && phase == TPhase::Running);
  set(TMenuId::HelpMenu, phase != TPhase::Running);
  for (int n = 1; n <= 10; ++n) SetItem(LevelItem(n), Enabled(LevelItem(n)), n == level);
}
