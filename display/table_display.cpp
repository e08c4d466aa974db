#include "display/table_display.h"

#include "display/layout.h"
#include "game/game.h"

TTableDisplay::TTableDisplay(TBitmap& table, const TPictures& pictures)
    : Table(table), Pictures(pictures) {
  for (uint16_t r = 1; r <= 4; ++r)
    for (uint16_t v = 1; v <= 10; ++v)
      Cards[(r - 1) * 10 + v].Create(table, pictures.Mask, pictures.CardImages,
                                     static_cast<uint16_t>((v - 1) * CardWidth),
                                     static_cast<uint16_t>((r - 1) * CardHeight));
  Cards[ClosedPile].Create(table, pictures.Mask, pictures.Back, 0, 0);
  EmptyCard.Create(table, pictures.Mask, pictures.Back, CardWidth, 0);
}

void TTableDisplay::Redraw(const TGame& game) {
  // The table's own size, not the picture's: its last row never shows.
  BitBlt(Table, 0, 0, Table.Width(), Table.Height(), Pictures.TableImage, 0, 0, SRCCOPY);
  // The background has just wiped any held card off the table.
  Held = false;
  if (!game.Running) return;

  const bool dragging = game.Dragging != 0;
  for (uint16_t p = 1; p <= 4; ++p)
    for (uint16_t s = 1; s <= 5; ++s) {
      // The model keeps a held card at its place until the drop; showing it
      // there as well would show it twice.
      const bool source = dragging && p == 1 && s == game.DragSource;
      const uint16_t card = source ? game.ShownUnderHeldCard() : game.ShownCard(p, s);
      Sprite(card).Draw(SlotPos[p][s].x, SlotPos[p][s].y);
    }
  for (uint16_t i = 1; i <= 16; ++i) Sprite(game.Piles[i]).Draw(PilePos[i].x, PilePos[i].y);

  // Back under the pointer, over the finished table, so DragBackground holds
  // the table as it now is.
  if (dragging) ShowHeld(game);
}

void TTableDisplay::DrawSlot(uint16_t player, uint16_t slot, uint16_t card) {
  DrawAt(SlotPos[player][slot].x, SlotPos[player][slot].y, card);
}

void TTableDisplay::DrawPile(uint16_t pile, uint16_t card) {
  DrawAt(PilePos[pile].x, PilePos[pile].y, card);
}

void TTableDisplay::DrawAt(uint16_t x, uint16_t y, uint16_t card) {
  // Drawn under a held card, the place would be erased again when the card
  // moves on and its stale background is put back; so lift, draw, re-show.
  const bool held = Held;
  LiftHeld();
  Sprite(card).Draw(x, y);
  if (held) Show(HeldX, HeldY, HeldCard);
}

void TTableDisplay::ShowHeld(const TGame& game) {
  LiftHeld();
  Show(game.DragX, game.DragY, game.DragCard);
}

void TTableDisplay::LiftHeld() {
  if (!Held) return;
  BitBlt(Table, HeldX, HeldY, CardWidth, CardHeight, DragBackground, 0, 0, SRCCOPY);
  Held = false;
}

void TTableDisplay::Show(uint16_t x, uint16_t y, uint16_t card) {
  // A corner left of or above the table arrives as a 16-bit position near
  // 65535: both transfers then fall outside the table and touch nothing.
  BitBlt(DragBackground, 0, 0, CardWidth, CardHeight, Table, x, y, SRCCOPY);
  Sprite(card).Draw(x, y);
  HeldX = x;
  HeldY = y;
  HeldCard = card;
  Held = true;
}
