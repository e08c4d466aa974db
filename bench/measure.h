#pragma once

// What every case shares: thread CPU time, so that other work on a shared
// machine does not tilt a figure; a count of allocations inside the timed
// loop; the floors; and the counters each case reports beside its time:
// "floor_ns", the floor's time per call, and "ratio", the case's time over
// its floor's. main() (measure.cpp) ends the run with a table of them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

double ThreadSeconds();

// operator new calls while counting is on.
void CountAllocations(bool on);
long AllocationsCounted();

// Seconds per call of one memcpy of `bytes`, over `iterations` calls.
double MemcpyFloor(std::size_t bytes, benchmark::IterationCount iterations);
// Seconds per call of drawing `draws` random numbers from the game's
// generator, spread over `iterations` calls.
double DrawsFloor(uint64_t draws, benchmark::IterationCount iterations);

// Runs `op` in the benchmark's loop with allocations counted; returns thread
// CPU seconds per call.
template <typename Op>
double TimeLoop(benchmark::State& state, Op op) {
  CountAllocations(true);
  const double start = ThreadSeconds();
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  const double seconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  CountAllocations(false);
  return seconds;
}

// Sets the counters and the label "floor: <floorName>[; target ratio <= N]".
// A target of 0 means none is set.
void ReportAgainstFloor(benchmark::State& state, double seconds, double floorSeconds,
                        const std::string& floorName, double target = 0);
