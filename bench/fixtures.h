#pragma once

#include <cstddef>
#include <cstdint>

#include "display/layout.h"
#include "game/game.h"

// Bytes the drawing cases move by block transfer, the size of their floors.
constexpr std::size_t SpriteBytes = CardWidth * CardHeight * sizeof(uint32_t);
// A sprite's draw: four transfers of its size.
constexpr std::size_t DrawBytes = 4 * SpriteBytes;
constexpr std::size_t RedrawBytes = TableWidth * TableHeight * sizeof(uint32_t) + 36 * DrawBytes;
// Restore, save, and the four transfers of the draw.
constexpr std::size_t DragStepBytes = 2 * SpriteBytes + DrawBytes;

// A view that shows nothing; a round's end waits for an answer nobody gives.
class TQuietView : public TGameView {
 public:
  void Redraw() override {}
  void DrawSlot(uint16_t, uint16_t, uint16_t) override {}
  void DrawPile(uint16_t, uint16_t) override {}
  void RoundOver(uint16_t) override {}
  void SetMenuEnabled(TMenuItem, bool) override {}
};
