// The human's hand: picking up a card with the left button, carrying it over
// the table as a single sprite, dropping it on a pile, and turning the stock
// with the right button or a tap. The keys (keys.cpp) take the same three steps.
#include "display/layout.h"
#include "session/session.h"

namespace {

// Drops are judged on the held card's top-left corner.
bool InDropZone(uint16_t x, uint16_t y) { return 1 <= x && x <= 611 && 81 <= y && y <= 329; }

bool NearPile(uint16_t x, uint16_t y, TPos pile) {
  return x + 25 >= pile.x && x <= pile.x + 25 && y + 25 >= pile.y && y <= pile.y + 25;
}

}  // namespace

bool TSession::HitsPlace(uint16_t slot, int X, int Y) {
  // One pixel beyond the card on the right and at the bottom.
  const TPos place = SlotPos[1][slot];
  return place.x <= X && X <= place.x + CardWidth && place.y <= Y && Y <= place.y + CardHeight;
}

void TSession::TableMouseDown(TButton button, int X, int Y) {
  Keyboard = false;
  KeyDrag = false;
  SyncCursor();
  Press(button, X, Y);
}

void TSession::TableMouseMove(int X, int Y) {
  if (!KeyCarrying()) Carry(X, Y);
}

void TSession::TablaeMouseUp(TButton, int X, int Y) {
  if (!KeyCarrying()) Drop(X, Y);
}

void TSession::TableTap(const TTap& tap) {
  uint16_t tapped = NoSlot;
  for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot)
    if (HitsPlace(slot, tap.PressX, tap.PressY) && HitsPlace(slot, tap.X, tap.Y)) tapped = slot;
  if (tapped == NoSlot) return;
  // Turning is the stock's commonest act and a finger's only way to do it,
  // so its quick tap keeps turning; the held press lays its card.
  const bool lays = tap.Coarse && (tapped != StockSlot || tap.HeldMs >= LongPressMs);
  if (lays) {
    LayWhereItFits(tapped);
  } else if (tapped == StockSlot) {
    TableMouseDown(TButton::Right, tap.X, tap.Y);
    TablaeMouseUp(TButton::Right, tap.X, tap.Y);
  }
}

void TSession::Press(TButton button, int X, int Y) {
  if (button == TButton::Left && Game.Running) {
    // A card still in hand means its release never reached the table (the
    // pointer was taken from us): send it home before anything else.
    if (Game.Dragging) Drop(-1, -1);
    Game.DragSource = NoSlot;
    for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot)
      if (HitsPlace(slot, X, Y)) Game.DragSource = slot;
    // A used-up stock offers nothing to pick up, nor, at an online table, a
    // stock whose next card the server has still to tell (its back shows).
    const uint16_t offered =
        Game.DragSource == NoSlot ? NoCard : Game.OfferedCard(1, Game.DragSource);
    if (offered != NoCard && offered != ClosedPile) {
      const TPos place = SlotPos[1][Game.DragSource];
      Game.Dragging = 1;
      Game.DragCard = offered;
      Display.DrawSlot(1, Game.DragSource, Game.ShownUnderHeldCard());
      Game.GrabX = static_cast<int16_t>(X - place.x);
      Game.GrabY = static_cast<int16_t>(Y - place.y);
      Game.DragX = static_cast<uint16_t>(X - Game.GrabX);
      Game.DragY = static_cast<uint16_t>(Y - Game.GrabY);
      Display.ShowHeld(Game);
    }
  }
  if (button == TButton::Right && Game.Running) {
    TPlayer& human = Game.Players[1];
    // An empty stock has nothing to turn, and the stock card in hand must
    // stay the face-up card until it is dropped.
    const bool stockInHand = Game.Dragging && Game.DragSource == StockSlot;
    if (human.StockCount > 0 && !stockInHand) Decider->Turn();
  }
}

void TSession::Carry(int X, int Y) {
  if (!Game.Dragging) return;
  Display.LiftHeld();
  if (Game.PendingCpuPlayer != 0) {
    Game.CpuMove(Game.PendingCpuPlayer);
    SyncClock();
  }
  if (!Game.Dragging) return;
  Game.DragX = static_cast<uint16_t>(X - Game.GrabX);
  Game.DragY = static_cast<uint16_t>(Y - Game.GrabY);
  Display.ShowHeld(Game);
}

bool TSession::Drop(int X, int Y) {
  if (!Game.Dragging) return false;
  const TRaised own(Dropping);  // no news to the player who laid it
  Display.LiftHeld();
  Game.DragX = static_cast<uint16_t>(X - Game.GrabX);
  Game.DragY = static_cast<uint16_t>(Y - Game.GrabY);

  // Only a running round takes cards; a drag cut short by the round's end
  // just lets go of its card. A one lies anywhere in the middle strip.
  bool fits = false;
  uint16_t pile = 0;
  if (Game.Running && InDropZone(Game.DragX, Game.DragY)) {
    if (!IsOne(Game.DragCard)) {
      for (uint16_t i = 1; i <= 16; ++i)
        if (NearPile(Game.DragX, Game.DragY, PilePos[i])) pile = i;
    }
    fits = Game.FitsOn(Game.DragCard, pile);
  }
  const uint16_t source = Game.DragSource;
  const uint16_t card = Game.DragCard;
  // Let go before the move: the round it may end shows its dialogs at once.
  Game.Dragging = 0;
  const bool laid = fits && Decider->Play(source, card, pile);
  if (!laid && Game.Running) Display.DrawSlot(1, source, card);
  SyncClock();
  return laid;
}

uint16_t TSession::CarryToFit() {
  // A move on the spot makes a deferred computer move, as the pointer's next
  // move would.
  Carry(Game.DragX + Game.GrabX, Game.DragY + Game.GrabY);
  if (!Game.Dragging) return 0;
  const uint16_t card = Game.DragCard;
  uint16_t pile = Game.HighestPileFor(card);
  // Sixteen ones fill the sixteen piles, so a one in hand always has one free.
  if (IsOne(card) && Game.PileCount < 16) pile = static_cast<uint16_t>(Game.PileCount + 1);
  if (pile != 0) Carry(PilePos[pile].x + CardWidth / 2, PilePos[pile].y + CardHeight / 2);
  return pile;
}

uint16_t TSession::LayWhereItFits(uint16_t slot) {
  if (!Game.Running || slot < StockSlot || slot > Row3Slot) return 0;
  Keyboard = false;
  KeyDrag = false;
  SyncCursor();
  const TPos place = SlotPos[1][slot];
  Press(TButton::Left, place.x + CardWidth / 2, place.y + CardHeight / 2);
  if (!Game.Dragging) return 0;
  const uint32_t ended = RoundsEnded;
  const uint16_t pile = CarryToFit();
  if (RoundsEnded != ended) return 0;
  const TPos to = pile != 0 ? PilePos[pile] : place;
  return Drop(to.x + CardWidth / 2, to.y + CardHeight / 2) ? pile : 0;
}
