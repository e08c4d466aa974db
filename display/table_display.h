#pragma once

#include <cstdint>

#include "display/card.h"
#include "platform/bitmap.h"
#include "resources/pictures.h"

class TGame;

// The drawing side of the table: the 42 sprites, the repaint of the whole
// table and the held card that follows the pointer during a drag.
class TTableDisplay {
 public:
  TTableDisplay(TBitmap& table, const TPictures& pictures);
  TTableDisplay(const TTableDisplay&) = delete;
  TTableDisplay& operator=(const TTableDisplay&) = delete;

  // Repaint the whole table: the background, and while a round runs players
  // 1..4 then piles 1..16. During a drag the source place shows what it shows
  // under a held card, and the held card is put back under the pointer.
  void Redraw(const TGame& game);
  // Draw card 1..41, or 0 for the empty-place marker, at a place. A held card
  // is lifted off the table around the draw so its saved background stays true.
  void DrawSlot(uint16_t player, uint16_t slot, uint16_t card);
  void DrawPile(uint16_t pile, uint16_t card);
  void DrawAt(uint16_t x, uint16_t y, uint16_t card);

  // The held card: ShowHeld saves the table at the game's DragX/DragY into
  // DragBackground and draws DragCard there; LiftHeld puts the table back.
  // Showing a card that is already shown moves it.
  void ShowHeld(const TGame& game);
  void LiftHeld();
  bool HeldShown() const { return Held; }

  TBitmap& Table;
  TCard Cards[42];  // [1..40] faces, [41] the back
  TCard EmptyCard;
  TBitmap DragBackground{45, 60};

 private:
  TCard& Sprite(uint16_t card) { return card == 0 ? EmptyCard : Cards[card]; }
  void Show(uint16_t x, uint16_t y, uint16_t card);

  const TPictures& Pictures;
  bool Held = false;
  uint16_t HeldX = 0;
  uint16_t HeldY = 0;
  uint16_t HeldCard = 0;
};
