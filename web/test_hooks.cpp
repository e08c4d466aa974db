// What only the browser tests call, built into the test page's wasm alone
// (the target quorvane-web-test): the player's page carries none of it.
#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "web/front_end.h"

namespace {

int Ticks = 0;  // the clock's ticks that reached the game
std::string Text;
std::vector<uint32_t> Snapshot;

}  // namespace

void TickReached() { ++Ticks; }

extern "C" {

// The table bitmap as it is now, converted afresh rather than taken from
// what was presented, so a change the page missed shows up.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_table_rgba() {
  Snapshot = ToCanvas(S().TableSurface);
  return reinterpret_cast<const uint8_t*>(Snapshot.data());
}

// What a test needs to choose its moves.
// {running, dragging, clock, ticks, slowness, rounds, gameOver, pileCount,
// piles[16], offered[5], reserve, stockPos, marks}
EMSCRIPTEN_KEEPALIVE const char* qv_probe() {
  const TGame& g = S().Game;
  const auto list = [](auto first, auto last) {
    std::string out = "[";
    for (auto it = first; it != last; ++it)
      out += (out.size() > 1 ? "," : "") + std::to_string(*it);
    return out + "]";
  };
  uint16_t offered[5];
  for (uint16_t slot = 1; slot <= 5; ++slot) offered[slot - 1] = g.OfferedCard(1, slot);
  Text = "{\"running\":" + std::to_string(g.Running) +
         ",\"dragging\":" + std::to_string(g.Dragging) +
         ",\"clock\":" + std::to_string(S().ClockRunning()) +
         ",\"ticks\":" + std::to_string(Ticks) + ",\"slowness\":" + std::to_string(g.CpuSlowness) +
         ",\"rounds\":" + std::to_string(g.Rounds) + ",\"gameOver\":" + std::to_string(g.GameOver) +
         ",\"pileCount\":" + std::to_string(g.PileCount) +
         ",\"piles\":" + list(g.Piles + 1, g.Piles + 17) +
         ",\"offered\":" + list(offered, offered + 5) +
         ",\"reserve\":" + std::to_string(g.Players[1].ReserveCount) +
         ",\"stockPos\":" + std::to_string(g.Players[1].StockPos) +
         ",\"marks\":" + std::to_string(S().ColourMarks()) + "}";
  return Text.c_str();
}

// The human's reserve down to its last card, and that card a one of theirs
// (swapped in from wherever it lies in their hand): laying it ends the
// round. For a test that must reach a round's end by keys. Returns the
// card, or 0 when no one of theirs is left in hand.
EMSCRIPTEN_KEEPALIVE int qv_test_last_reserve_card() {
  TPlayer& human = S().Game.Players[1];
  uint8_t* one = nullptr;
  const auto look = [&](uint8_t* cards, int count) {
    for (int i = 1; i <= count && !one; ++i)
      if (IsOne(cards[i])) one = &cards[i];
  };
  look(human.Reserve, human.ReserveCount);
  look(human.Row, 3);
  look(human.Stock, human.StockCount);
  if (!one) return 0;
  std::swap(*one, human.Reserve[1]);
  human.ReserveCount = 1;
  S().FormPaint();
  Front.Present();
  return human.Reserve[1];
}

}  // extern "C"
