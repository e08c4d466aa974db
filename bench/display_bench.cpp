// The drawing a round does most, each timed beside its floor: one memcpy of
// as many bytes as the operation's block transfers move. The "ratio" counter
// is the operation's time over that floor's, both in thread CPU time so that
// other work on a shared machine does not tilt it; "allocs" counts
// allocations inside the timed loop and must be 0.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "game/random.h"
#include "resources/pictures.h"

namespace {
bool CountingAllocations = false;
long Allocations = 0;
}  // namespace

// Kept out of line: GCC, seeing malloc in one and free in the other inlined
// at a single call site, warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (CountingAllocations) ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr std::size_t SpriteBytes = CardWidth * CardHeight * sizeof(uint32_t);
constexpr std::size_t DrawBytes = 4 * SpriteBytes;
constexpr std::size_t RedrawBytes = TableWidth * TableHeight * sizeof(uint32_t) + 36 * DrawBytes;
// Restore, save, and the four transfers of the draw.
constexpr std::size_t DragStepBytes = 2 * SpriteBytes + DrawBytes;

class TQuietView : public TGameView {
 public:
  void Redraw() override {}
  void DrawSlot(uint16_t, uint16_t, uint16_t) override {}
  void DrawPile(uint16_t, uint16_t) override {}
  void ShowResults(uint16_t) override {}
  void ShowScore() override {}
  bool AskContinue() override { return false; }
  void SetMenuEnabled(TMenuItem, bool) override {}
};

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

// Seconds per call of one memcpy of `bytes`, over as many calls as the
// operation was timed for.
double FloorSeconds(std::size_t bytes, benchmark::IterationCount iterations) {
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  const double start = ThreadSeconds();
  for (benchmark::IterationCount i = 0; i < iterations; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return (ThreadSeconds() - start) / static_cast<double>(iterations);
}

// Times `op` in the benchmark's loop, then its floor, and reports both.
template <typename Op>
void Measure(benchmark::State& state, std::size_t floorBytes, double target, Op op) {
  Allocations = 0;
  CountingAllocations = true;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  const double seconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  CountingAllocations = false;

  const double floor = FloorSeconds(floorBytes, state.iterations());
  state.counters["floor_ns"] = floor * 1e9;
  state.counters["ratio"] = seconds / floor;
  state.counters["allocs"] = static_cast<double>(Allocations);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(floorBytes));
  state.SetLabel("target ratio <= " + std::to_string(static_cast<int>(target)));
  if (Allocations != 0) state.SkipWithError("drawing allocated");
}

void BM_CardDraw(benchmark::State& state) {
  TRoundTable t;
  TCard& card = t.Display.Cards[17];
  Measure(state, DrawBytes, 5, [&] { card.Draw(PilePos[6].x, PilePos[6].y); });
}
BENCHMARK(BM_CardDraw);

void BM_RedrawDuringRound(benchmark::State& state) {
  TRoundTable t;
  Measure(state, RedrawBytes, 3, [&] { t.Display.Redraw(t.Game); });
}
BENCHMARK(BM_RedrawDuringRound);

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
BENCHMARK(BM_DragStep);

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

BENCHMARK_MAIN();
