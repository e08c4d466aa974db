/*
 * Measures benchmark cases in thread CPU time beside a floor and prints the run's closing table.
 * The replaced operator new adds to a shared count while CountAllocations has it switched on, and
 * ReportAgainstFloor copies that count, the floor and the ratio into the case's counters.
 * TSummaryReporter later finds its rows by the "ratio" counter, so a case that never calls
 * ReportAgainstFloor gets normal console output but no line in the table.
 */
#include "bench/measure.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "game/random.h"

namespace {
bool Counting = false;
long Allocations = 0;
}  // namespace

// Kept out of line: GCC, seeing malloc in one and free in the other inlined
// at a single call site, warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (Counting) ++Allocations;
  // malloc(0) may return null, which would pass for failure here, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Switching off keeps the total, so it can be read after the loop; only the next switching on
// clears it.
void CountAllocations(bool on) {
  if (on) Allocations = 0;
  Counting = on;
}

long AllocationsCounted() { return Allocations; }

double MemcpyFloor(std::size_t bytes, benchmark::IterationCount iterations) {
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  // Both buffers are allocated and written before the clock starts, so the floor holds no
  // first-touch page faults.
  const double start = ThreadSeconds();
  for (benchmark::IterationCount i = 0; i < iterations; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return (ThreadSeconds() - start) / static_cast<double>(iterations);
}

// `draws` is the total over the whole run, not per call: 1710 draws over 10 iterations give the
// time of 171.
double DrawsFloor(uint64_t draws, benchmark::IterationCount iterations) {
  // The generator itself, called directly: the least any step that needs
  // these numbers can spend on them.
  TMtRandom random(12345);
  const double start = ThreadSeconds();
  for (uint64_t i = 0; i < draws; ++i) {
    uint32_t r = random.Random(27);
    benchmark::DoNotOptimize(r);
  }
  return (ThreadSeconds() - start) / static_cast<double>(iterations);
}

void ReportAgainstFloor(benchmark::State& state, double seconds, double floorSeconds,
                        const std::string& floorName, double target) {
  state.counters["floor_ns"] = floorSeconds * 1e9;
  state.counters["ratio"] = seconds / floorSeconds;
  state.counters["allocs"] = static_cast<double>(AllocationsCounted());
  std::string label = "floor: " + floorName;
  if (target > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", target);
    label += std::string("; target ratio <= ") + text;
  }
  state.SetLabel(label);
}

namespace {

// The usual console output, then one table of every case that has a floor:
// its time, its floor and their ratio, the median when repeated.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  TSummaryReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || !run.counters.count("ratio")) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      // With three repetitions the single runs are passed over and only their median fills the
      // row; mean and deviation are dropped.
      if (!median && !single) continue;
      // Family 2, instance 1 gets key 2001, so the map lists families in order; a family must stay
      // below 1000 instances to keep its keys apart.
      TRow& row = Rows[run.family_index * 1000 + run.per_family_instance_index];
      row.Name = run.run_name.str();
      // This is the library's own CPU figure, while the ratio comes from the seconds handed to
      // ReportAgainstFloor, so the printed columns need not divide exactly.
      row.Nanoseconds = run.GetAdjustedCPUTime() * Scale(run.time_unit);
      row.FloorNanoseconds = run.counters.at("floor_ns").value;
      row.Ratio = run.counters.at("ratio").value;
      row.Floor = run.report_label;
      row.Median = median;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-34s %13s %13s %8s  %s\n", "figure (thread CPU per call)", "time",
                 "floor", "ratio", "floor is");
    for (const auto& [key, row] : Rows) {
      std::fprintf(out, "%-34s %13s %13s %8.2f  %s%s\n", row.Name.c_str(),
                   Time(row.Nanoseconds).c_str(), Time(row.FloorNanoseconds).c_str(), row.Ratio,
                   row.Floor.substr(row.Floor.rfind("floor: ", 0) == 0 ? 7 : 0).c_str(),
                   row.Median ? " (median)" : "");
    }
    std::fflush(out);
  }

 private:
  struct TRow {
    std::string Name;
    double Nanoseconds = 0;
    double FloorNanoseconds = 0;
    double Ratio = 0;
    std::string Floor;
    bool Median = false;
  };

  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1;
  }

  static std::string Time(double ns) {
    char text[32];
    // 9999 prints as "9999 ns", 12345 as "12.3 us" and 25000000 as "25.00 ms".
    if (ns < 1e4) {
      std::snprintf(text, sizeof text, "%.0f ns", ns);
    } else if (ns < 1e7) {
      std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    } else {
      std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    }
    return text;
  }

  std::map<int64_t, TRow> Rows;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains is a mistake and ends the run
  // before any case starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
