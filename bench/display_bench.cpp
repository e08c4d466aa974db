// The drawing a round does most, each timed beside its floor: one memcpy of
// as many bytes as the operation's block transfers move. The "ratio" counter
// is the operation's time over that floor's, both in thread CPU time so that
// other work on a shared machine does not tilt it; "allocs" counts
// allocations inside the timed loop and must be 0.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "bench/measure.h"
#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "game/random.h"
#include "resources/pictures.h"

namespace {

// A table in the middle of a round: every place and every pile holds a card.
struct TRoundTable {
  TRoundTable() {
    Game.Create(View, Rng);
    Game.NewRound();
    for (uint16_t i = 1; i <= 16; ++i) Game.Piles[i] = static_cast<uint16_t>(i * 2 + 3);
    Game.Piles[5] = ClosedPile;
    Game.PileCount = 16;
    Display.Redraw(Game);
  }
  const TPictures Pictures = MakePictures();
  TBitmap Table{TableWidth, TableHeight};
  TTableDisplay Display{Table, Pictures};
  TQuietView View;
  TMtRandom Rng{7};
  TGame Game;
};

// Times `op` in the benchmark's loop, then its floor, and reports both.
template <typename Op>
void Measure(benchmark::State& state, std::size_t floorBytes, double target, Op op) {
  const double seconds = TimeLoop(state, op);
  const double floor = MemcpyFloor(floorBytes, state.iterations());
  ReportAgainstFloor(state, seconds, floor, "memcpy of " + std::to_string(floorBytes) + " bytes",
                     target);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(floorBytes));
  if (AllocationsCounted() != 0) state.SkipWithError("drawing allocated");
}

void BM_CardDraw(benchmark::State& state) {
  TRoundTable t;
  TCard& card = t.Display.Cards[17];
  Measure(state, DrawBytes, 5, [&] { card.Draw(PilePos[6].x, PilePos[6].y); });
}
BENCHMARK(BM_CardDraw)->Name("TCard::Draw");

void BM_RedrawDuringRound(benchmark::State& state) {
  TRoundTable t;
  Measure(state, RedrawBytes, 3, [&] { t.Display.Redraw(t.Game); });
}
BENCHMARK(BM_RedrawDuringRound)->Name("Redraw/round_in_play");

void BM_DragStep(benchmark::State& state) {
  TRoundTable t;
  t.Game.Dragging = 1;
  t.Game.DragSource = Row1Slot;
  t.Game.DragCard = t.Game.Players[1].Row[1];
  t.Game.DragX = 200;
  t.Game.DragY = 150;
  t.Display.Redraw(t.Game);
  uint16_t step = 0;
  Measure(state, DragStepBytes, 5, [&] {
    // A pointer wobbling over the piles: lift, move, save and draw.
    step = static_cast<uint16_t>((step + 1) & 7);
    t.Display.LiftHeld();
    t.Game.DragX = static_cast<uint16_t>(200 + step * 3);
    t.Game.DragY = static_cast<uint16_t>(150 + step);
    t.Display.ShowHeld(t.Game);
  });
}
BENCHMARK(BM_DragStep)->Name("DragStep");

// The floors on their own rows, timed by the library itself.
void BM_Floor(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Floor)
    ->ArgName("bytes")
    ->Arg(static_cast<int64_t>(DrawBytes))
    ->Arg(static_cast<int64_t>(DragStepBytes))
    ->Arg(static_cast<int64_t>(RedrawBytes));

}  // namespace
