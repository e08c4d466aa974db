#pragma once

// Where random input goes: mostly where something can happen (the human's
// places, the pile windows and their edges), sometimes anywhere on the table
// or well outside it. Shared by the model fuzzer and the input monkey.

#include <cstdint>
#include <vector>

#include "display/layout.h"
#include "game/game.h"
#include "game/random.h"

namespace aim {

struct TPoint {
  int x;
  int y;
};

class TAim {
 public:
  explicit TAim(TRandom& random) : R(random) {}

  uint32_t Pick(uint32_t n) { return R.Random(n); }
  bool Chance(uint32_t percent) { return Pick(100) < percent; }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Pick(static_cast<uint32_t>(hi - lo + 1)));
  }

  // Anywhere, on the table or well outside it.
  TPoint AnyPoint() { return {Between(-80, TableWidth + 80), Between(-80, TableHeight + 80)}; }

  // Inside one of the human's places, or a pixel beyond its hit box.
  TPoint SlotPoint(uint16_t slot) {
    const TPos p = SlotPos[1][slot];
    return {Between(p.x - 1, p.x + CardWidth + 1), Between(p.y - 1, p.y + CardHeight + 1)};
  }

  // The pointer position that puts the held card over or beside one of the
  // human's places, where a stock turn draws while the card is in hand.
  TPoint OverPlace(const TGame& g) {
    const TPos p = SlotPos[1][Between(StockSlot, Row3Slot)];
    return {p.x + Between(-CardWidth, CardWidth) + g.GrabX,
            p.y + Between(-CardHeight, CardHeight) + g.GrabY};
  }

  // A slot to pick up from: mostly one whose card fits somewhere.
  uint16_t ChooseSlot(const TGame& g) {
    std::vector<uint16_t> fitting;
    for (uint16_t s = StockSlot; s <= Row3Slot; ++s)
      if (g.Fits(g.OfferedCard(1, s))) fitting.push_back(s);
    if (!fitting.empty() && Chance(90)) return fitting[Pick(static_cast<uint32_t>(fitting.size()))];
    return static_cast<uint16_t>(Between(StockSlot, Row3Slot));
  }

  // The pointer position that puts the held card's corner where a drop of it
  // may count: anywhere in the drop zone for a one, near the pile it fits
  // (or any pile) for another card. The zone's and the windows' edges, and a
  // pixel past them, are weighted up: there a drop changes its mind.
  TPoint DropPoint(const TGame& g) {
    int x, y;
    if (IsOne(g.DragCard) && Chance(70)) {
      static constexpr int Xs[] = {0, 1, TableWidth - 1, TableWidth};
      static constexpr int Ys[] = {80, 81, 329, 330};
      x = Chance(20) ? Xs[Pick(4)] : Between(1, TableWidth - 1);
      y = Chance(20) ? Ys[Pick(4)] : Between(81, 329);
    } else {
      uint16_t pile = g.HighestPileFor(g.DragCard);
      if (pile == 0 || Chance(20)) pile = static_cast<uint16_t>(Between(1, 16));
      x = PilePos[pile].x + Near();
      y = PilePos[pile].y + Near();
    }
    return {x + g.GrabX, y + g.GrabY};
  }

 private:
  int Near() {
    static constexpr int Edges[] = {-26, -25, 25, 26};
    return Chance(30) ? Edges[Pick(4)] : Between(-25, 25);
  }

  TRandom& R;
};

}  // namespace aim
