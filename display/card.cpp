#include "display/card.h"

#include "display/layout.h"

void TCard::Create(TBitmap& surface, const TBitmap& mask, const TBitmap& sheet, uint16_t sheetX,
                   uint16_t sheetY) {
  Surface = &surface;
  MaskImage = &mask;
  SheetImage = &sheet;
  SheetX = sheetX;
  SheetY = sheetY;
}

void TCard::Draw(uint16_t x, uint16_t y) {
  // Composed in Work so the surface never shows a half-built card: the mask
  // blackens the card shape and keeps the table in the corners, and the tile,
  // black outside the shape, is XORed into that black hole.
  BitBlt(Work, 0, 0, CardWidth, CardHeight, *Surface, x, y, SRCCOPY);
  BitBlt(Work, 0, 0, CardWidth, CardHeight, *MaskImage, 0, 0, SRCAND);
  BitBlt(Work, 0, 0, CardWidth, CardHeight, *SheetImage, SheetX, SheetY, SRCINVERT);
  BitBlt(*Surface, x, y, CardWidth, CardHeight, Work, 0, 0, SRCCOPY);
}
