// quorvane-sim: whole rounds of the real rules with no window, every seat
// played by the computer's chooser, checked after every move.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace {

// Turns mean ticks into minutes for the first table: 480 ticks * 0.25 / 60 is 2 minutes. The
// closing note states the same length as 250 ms in its own text, so the two must change together.
constexpr double TickSeconds = 0.25;

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: quorvane-sim [--rounds N] [--levels L,L,...] [--seed S] [--human cpu|idle]\n"
               "                    [--corrupt-after MOVES]\n"
               "  --rounds N         rounds to play at each level (default 2000)\n"
               "  --levels L,...     CPU levels 1 (slowest) to 10 (default 1,5,10)\n"
               "  --seed S           seed of the game's random generator (default 1)\n"
               "  --human cpu        the human's seat moves like a computer seat (default)\n"
               "  --human idle       the human's seat never moves\n"
               "  --corrupt-after M  break a card's place after M moves, to see the checks fire\n"
               "Exits 1, naming the broken rule, as soon as a check of the table fails.\n");
}

// The whole text must be a number within min and max: "12x" fails because end stops at the x, and
// an empty text because end never moves. The value is overwritten even on failure, so callers must
// check the result before using it.
bool ParseNumber(const char* text, long min, long max, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= min && value <= max;
}

// Processor time, not time of day, so waiting for other programs doesn't lower the rounds per
// second. The difference of two calls is what counts.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Takes its own copy because nth_element reorders it. The position is rounded down: the median of
// 10 values is at 0.5 * 9 = 4.5, so index 4, the fifth smallest. The empty check must come first,
// as size() - 1 would wrap.
double Percentile(std::vector<int64_t> values, double q) {
  if (values.empty()) return 0;
  const auto k = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return static_cast<double>(values[k]);
}

double Mean(const std::vector<int64_t>& values) {
  double sum = 0;
  for (int64_t v : values) sum += static_cast<double>(v);
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

struct TSeatSpread {
  int64_t Wins = 0;
  std::vector<int64_t> Points;
};

// Rounds counts every round played without a fault. Moves, Laid, Ticks and the seats' Points gain
// one entry per finished round, so their means leave stalled rounds out. Dead is counted among the
// stalled rounds, DeadEnded before that split. Seats is indexed by place 1 to 4, with 0 unused.
struct TLevelResult {
  uint16_t Level = 0;
  double Seconds = 0;
  int64_t Rounds = 0;
  int64_t Stalled = 0;
  int64_t Dead = 0;
  int64_t DeadEnded = 0;
  int64_t LongestDryFinished = 0;
  std::vector<int64_t> Moves, Laid, Ticks;
  TSeatSpread Seats[5];
};

const char* const SeatNames[5] = {"", "Human", "CPU 1", "CPU 2", "CPU 3"};

}  // namespace

int main(int argc, char** argv) {
  long rounds = 2000;
  long seed = 1;
  // Stays -1 unless the option is given; the parser takes 1 and up, so the test for > 0 below
  // tells the two apart.
  long corruptAfter = -1;
  std::vector<uint16_t> levels = {1, 5, 10};
  THumanSeat human = THumanSeat::Cpu;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Starts as "a value follows", so an option at the end of the line matches none of the
    // branches that need one and ends in the error branch.
    bool ok = value != nullptr;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--rounds" && ok) {
      ok = ParseNumber(value, 1, 100000000, rounds);
    } else if (arg == "--seed" && ok) {
      ok = ParseNumber(value, 0, UINT32_MAX, seed);
    } else if (arg == "--corrupt-after" && ok) {
      ok = ParseNumber(value, 1, INT32_MAX, corruptAfter);
    } else if (arg == "--human" && ok) {
      ok = !std::strcmp(value, "cpu") || !std::strcmp(value, "idle");
      human = !std::strcmp(value, "idle") ? THumanSeat::Idle : THumanSeat::Cpu;
    } else if (arg == "--levels" && ok) {
      levels.clear();
      // "1,5,10" is read number by number, p stepping past each comma. "1,,5" fails because no
      // digits stand at the second comma, while a trailing comma just ends the loop. A level given
      // twice is played and printed twice.
      for (const char* p = value; ok && *p;) {
        char* end = nullptr;
        const long level = std::strtol(p, &end, 10);
        ok = end != p && level >= 1 && level <= 10 && (*end == ',' || *end == '\0');
        if (ok) levels.push_back(static_cast<uint16_t>(level));
        p = *end == ',' ? end + 1 : end;
      }
      // An empty list never enters the loop, so it is caught here.
      ok = ok && !levels.empty();
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "quorvane-sim: bad argument '%s'%s%s\n", arg.c_str(), value ? " " : "",
                   value ? value : "");
      Usage(stderr);
      return 2;
    }
    // Skips the value just used; the loop's own step then reaches the next option.
    ++i;
  }

  std::printf("quorvane-sim: %ld rounds per level, seed %ld, %s\n", rounds, seed,
              human == THumanSeat::Cpu
                  ? "all four seats by the computer's chooser, the human's at a computer "
                    "seat's pace"
                  : "the human's seat idle, three computer seats");
  std::vector<TLevelResult> results;
  for (const uint16_t level : levels) {
    // A new simulator for each level, begun from the same seed, so the place of a level in the
    // list doesn't choose its seed.
    TSimulator sim(level, human, static_cast<uint32_t>(seed));
    if (corruptAfter > 0) sim.CorruptAfter(corruptAfter);
    TLevelResult result;
    result.Level = level;
    const double start = CpuSeconds();
    for (long r = 0; r < rounds; ++r) {
      const TRoundRecord record = sim.PlayRound();
      // Checked before the record is counted, so a broken round stays out of the results. The run
      // ends here, before any table is printed.
      if (!sim.Fault().empty()) {
        std::fprintf(stderr, "quorvane-sim: a rule broke at level %u, seed %ld, round %ld: %s\n",
                     level, seed, r + 1, sim.Fault().c_str());
        return 1;
      }
      ++result.Rounds;
      result.DeadEnded += record.DeadEnded;
      // Leaves before Winner and Points are read, so a stalled round adds no win and no points.
      if (!record.Finished) {
        ++result.Stalled;
        result.Dead += record.Dead;
        continue;
      }
      result.Moves.push_back(record.Moves);
      result.Laid.push_back(record.Laid);
      result.Ticks.push_back(record.Ticks);
      result.LongestDryFinished = std::max(result.LongestDryFinished, record.LongestDry);
      ++result.Seats[record.Winner].Wins;
      for (uint16_t p = 1; p <= 4; ++p) result.Seats[p].Points.push_back(record.Points[p]);
    }
    result.Seconds = CpuSeconds() - start;
    results.push_back(std::move(result));
  }

  std::printf(
      "\nlevel  rounds/s  moves/round  laid/round  ticks/round (median, 90%%)   minutes/round  "
      "dead-ended  stalled (dead)  longest dry spell\n");
  for (const TLevelResult& r : results) {
    const double ticks = Mean(r.Ticks);
    // The clock may not advance over a very short run, so the time is held to at least 1e-9 to
    // keep the division finite.
    std::printf("%5u  %8.0f  %11.1f  %10.1f  %11.1f (%6.0f, %6.0f)  %13.1f  %10" PRId64
                "  %7" PRId64 " (%" PRId64 ")  %17" PRId64 "\n",
                r.Level, static_cast<double>(r.Rounds) / std::max(r.Seconds, 1e-9), Mean(r.Moves),
                Mean(r.Laid), ticks, Percentile(r.Ticks, 0.5), Percentile(r.Ticks, 0.9),
                ticks * TickSeconds / 60, r.DeadEnded, r.Stalled, r.Dead, r.LongestDryFinished);
  }
  std::printf("\nlevel  seat    wins    points per round: mean     sd   min   max\n");
  for (const TLevelResult& r : results) {
    // Wins are shares of finished rounds: with 2000 played and 50 stalled, 390 wins are 390 / 1950
    // = 20%.
    const double finished = static_cast<double>(r.Rounds - r.Stalled);
    for (uint16_t p = 1; p <= 4; ++p) {
      const std::vector<int64_t>& points = r.Seats[p].Points;
      const double mean = Mean(points);
      double square = 0;
      for (int64_t v : points)
        square += (static_cast<double>(v) - mean) * (static_cast<double>(v) - mean);
      // Divides by the number of rounds, not one less: points 10, 20 and 30 give the root of 200 /
      // 3, about 8.2.
      const double sd = points.empty() ? 0 : std::sqrt(square / static_cast<double>(points.size()));
      // With no finished round both iterators are the end, so the empty checks below must stay
      // ahead of reading them.
      const auto [low, high] = std::minmax_element(points.begin(), points.end());
      std::printf("%5u  %-6s  %5.1f%%  %23.1f  %5.1f  %4" PRId64 "  %4" PRId64 "\n", r.Level,
                  SeatNames[p],
                  finished > 0 ? 100.0 * static_cast<double>(r.Seats[p].Wins) / finished : 0.0,
                  mean, sd, points.empty() ? 0 : *low, points.empty() ? 0 : *high);
    }
  }
  // "All held" may be printed because any fault has already returned 1 from the loop above.
  std::printf(
      "\nrounds/s: per second of CPU time. A tick is 250 ms. Dead-ended: finished by the\n"
      "tick because no card of any seat could ever be laid (the fewest reserve cards\n"
      "left wins). Stalled: %" PRId64
      " moves in a row laid no card; dead: no card a moving seat holds\n"
      "can ever be laid. Every move was followed by a check of every deck, pile and\n"
      "count, and every tick by a check that it ends the round exactly when the table\n"
      "is dead; all held.\n",
      StallMoves);
  return 0;
}
