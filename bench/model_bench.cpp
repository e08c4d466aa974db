// The rules' busiest steps and one whole simulated round, each beside its
// floor: the random numbers the step must draw, drawn straight from the
// game's generator. Whatever a step spends beyond them is its own work.
// None of them may allocate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "bench/measure.h"
#include "game/game.h"
#include "game/player.h"
#include "game/random.h"
#include "sim/simulator.h"

namespace {

// The game's generator, counting what it is asked for.
class TCountingRandom : public TRandom {
 public:
  explicit TCountingRandom(uint32_t seed) : Engine(seed) {}
  uint32_t Random(uint32_t n) override {
    ++Draws;
    return Engine.Random(n);
  }
  TMtRandom Engine;
  uint64_t Draws = 0;
};

std::string DrawsName(uint64_t draws, benchmark::IterationCount iterations) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f random draws",
                static_cast<double>(draws) / static_cast<double>(iterations));
  return text;
}

void FailIfAllocated(benchmark::State& state) {
  if (AllocationsCounted() != 0) state.SkipWithError("the model allocated");
}

void BM_Deal(benchmark::State& state) {
  TCountingRandom random(3);
  TPlayer player;
  player.Create(0, random);
  random.Draws = 0;
  const double seconds = TimeLoop(state, [&] {
    player.Deal();
    benchmark::DoNotOptimize(player.Stock);
  });
  // Drawing again until the place is free costs about 40 x H(40), 171 draws.
  ReportAgainstFloor(state, seconds, DrawsFloor(random.Draws, state.iterations()),
                     DrawsName(random.Draws, state.iterations()));
  FailIfAllocated(state);
}
BENCHMARK(BM_Deal)->Name("TPlayer::Deal");

void BM_TurnStockFull(benchmark::State& state) {
  TCountingRandom random(5);
  TPlayer player;
  player.Create(0, random);
  player.Deal();
  random.Draws = 0;
  const double seconds = TimeLoop(state, [&] {
    // Past the last three cards of 27: the turn that reshuffles, 162 swaps.
    player.StockPos = 25;
    player.TurnStock();
    benchmark::DoNotOptimize(player.Stock);
  });
  ReportAgainstFloor(state, seconds, DrawsFloor(random.Draws, state.iterations()),
                     DrawsName(random.Draws, state.iterations()));
  FailIfAllocated(state);
}
BENCHMARK(BM_TurnStockFull)->Name("TPlayer::TurnStock/full_stock");

// Tables caught in the middle of real rounds, each with the seat that moves
// next: a move from one of them is a move the game makes.
struct TMidRounds {
  static constexpr size_t Count = 256;

  TMidRounds() {
    TMtRandom chooser(99);
    TGame game;
    game.Create(View, Random);
    int moves = 0;
    while (Tables.size() < Count) {
      // A round that ends, or that stalls, is followed by a fresh deal.
      if (!game.Running || moves > 1000) {
        game.ResetScores();
        game.NewRound();
        moves = 0;
      }
      const auto mover = static_cast<uint16_t>(chooser.Random(4) + 1);
      if (chooser.Random(8) == 0) Tables.push_back({game, mover});
      game.CpuMove(mover);
      ++moves;
    }
  }

  struct TTable {
    TGame Game;
    uint16_t Mover;
  };
  TQuietView View;
  TCountingRandom Random{11};
  std::vector<TTable> Tables;
};

void BM_CpuMove(benchmark::State& state) {
  TMidRounds rounds;
  TGame game;
  size_t next = 0;
  rounds.Random.Draws = 0;
  const double seconds = TimeLoop(state, [&] {
    const TMidRounds::TTable& table = rounds.Tables[next];
    next = (next + 1) % TMidRounds::Count;
    game = table.Game;
    game.CpuMove(table.Mover);
    benchmark::DoNotOptimize(game.Piles);
  });
  const uint64_t draws = rounds.Random.Draws;

  // The table is put back before every move; the floor puts it back too.
  next = 0;
  const double start = ThreadSeconds();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    game = rounds.Tables[next].Game;
    next = (next + 1) % TMidRounds::Count;
    benchmark::DoNotOptimize(game.Piles);
    benchmark::ClobberMemory();
  }
  const double restore = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  ReportAgainstFloor(state, seconds, restore + DrawsFloor(draws, state.iterations()),
                     DrawsName(draws, state.iterations()) + " + restoring the " +
                         std::to_string(sizeof(TGame)) + "-byte table");
  FailIfAllocated(state);
}
BENCHMARK(BM_CpuMove)->Name("TGame::CpuMove");

// One round at level 10, every seat by the computer's chooser, paced by the
// real tick, with or without the simulator's check after every move.
void BM_SimulatedRound(benchmark::State& state) {
  const bool check = state.range(0) != 0;
  TSimulator sim(10, THumanSeat::Cpu, 1, check);
  int64_t rounds = 0;
  int64_t moves = 0;
  const uint64_t before = sim.Draws();
  const double seconds = TimeLoop(state, [&] {
    const TRoundRecord record = sim.PlayRound();
    moves += record.Moves;
    ++rounds;
  });
  const uint64_t draws = sim.Draws() - before;
  ReportAgainstFloor(state, seconds, DrawsFloor(draws, state.iterations()),
                     DrawsName(draws, state.iterations()));
  state.counters["moves"] = static_cast<double>(moves) / static_cast<double>(rounds);
  if (!sim.Fault().empty()) state.SkipWithError(sim.Fault().c_str());
  FailIfAllocated(state);
}
BENCHMARK(BM_SimulatedRound)->Name("SimulatedRound/level10")->ArgName("checked")->Arg(0)->Arg(1);

}  // namespace
