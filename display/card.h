#pragma once

#include <cstdint>

#include "platform/bitmap.h"

// A 45 x 60 card sprite drawn through the card-shape mask, so the table shows
// through its rounded corners.
class TCard {
 public:
  void Create(TBitmap& surface, const TBitmap& mask, const TBitmap& sheet, uint16_t sheetX,
              uint16_t sheetY);
  // Four block transfers: the surface under the card into Work, AND the mask,
  // XOR the tile, Work back onto the surface.
  void Draw(uint16_t x, uint16_t y);

 private:
  TBitmap* Surface = nullptr;
  const TBitmap* MaskImage = nullptr;
  const TBitmap* SheetImage = nullptr;
  uint16_t SheetX = 0;
  uint16_t SheetY = 0;
  TBitmap Work{45, 60};
};
