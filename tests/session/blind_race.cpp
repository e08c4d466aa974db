// The blind player's figures: rounds won, keys and seconds per card laid, at
// the levels given (default 1, 3 and 5), over seeds 1 to --rounds; or, with
// --trace SEED, one round at the first level as the player heard it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "blind_player.h"

// Settings are parsed over the defaults and checked before a round is played. A bad flag or range
// returns 2; a trace or a finished table returns 0, whoever won.
int main(int argc, char** argv) {
  int rounds = 100;
  int trace = 0;
  std::vector<int> levels = {1, 3, 5};
  TBlindPace pace;
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    // A flag left last without its value gets an empty string, which atoi reads as 0, so a bare
    // --rounds fails the range check below.
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (flag == "--per-announcement") {
      pace.EachSentence = false;
      // This flag takes no value, so stepping back one makes the loop's step of two land on the
      // very next argument.
      --i;
      continue;
    }
    if (flag == "--rounds")
      rounds = std::atoi(value);
    else if (flag == "--key-ms")
      pace.KeyMs = std::atoi(value);
    else if (flag == "--listen-ms")
      pace.ListenMs = std::atoi(value);
    else if (flag == "--trace")
      trace = std::atoi(value);
    else if (flag == "--levels") {
      levels.clear();
      // For "1,3,5" atoi stops at each comma and strchr finds it for the next number. A trailing
      // comma adds no level, and an empty value leaves the list empty.
      for (const char* p = value; *p;) {
        levels.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else {
      std::fprintf(stderr,
                   "usage: %s [--rounds N] [--levels 1,3,5] [--key-ms 300] [--listen-ms 500] "
                   "[--per-announcement] [--trace SEED]\n",
                   argv[0]);
      return 2;
    }
  }
  // The empty test must come first, since levels[0] and back() need an element.
  if (rounds < 1 || levels.empty() || levels[0] < 1 || levels.back() > 10) {
    std::fprintf(stderr, "%s: the rounds must be 1 or more and the levels 1 to 10\n", argv[0]);
    return 2;
  }
  // 0 means no trace, so seed 0 cannot be traced.
  if (trace > 0) {
    const TBlindRound r = PlayBlindRound(static_cast<uint32_t>(trace), levels.at(0), pace, stdout);
    std::printf("winner %d, %d cards laid in %.1f s with %d keys\n", r.Winner, r.Cards,
                static_cast<double>(r.Ms) / 1000, r.Keys);
    return 0;
  }
  std::printf("key %d ms, listening %d ms %s, seeds 1 to %d\n", pace.KeyMs, pace.ListenMs,
              pace.EachSentence ? "a sentence" : "an announcement", rounds);
  std::printf("level  won      keys/card  turns/card  s/card  sentences/card  bounces  round s\n");
  for (const int level : levels) {
    int won = 0;
    long cards = 0, keys = 0, turns = 0, sentences = 0, bounces = 0;
    double ms = 0;
    for (int seed = 1; seed <= rounds; ++seed) {
      // Each level plays the same seeds, so the rows compare like with like.
      const TBlindRound r = PlayBlindRound(static_cast<uint32_t>(seed), level, pace);
      // An unfinished round (Winner 0) counts as not won, yet its cards, keys and time still enter
      // the sums.
      won += r.Winner == 1;
      cards += r.Cards;
      keys += r.Keys;
      turns += r.Turns;
      sentences += r.Sentences;
      bounces += r.Bounces;
      ms += static_cast<double>(r.Ms);
    }
    // With no card laid, dividing by 1 avoids a division by zero.
    const double c = cards > 0 ? static_cast<double>(cards) : 1.0;
    const std::string share = std::to_string(won) + "/" + std::to_string(rounds);
    // Per-card figures divide the sums over all rounds: 120000 ms, 40 cards and 2 rounds give 3.0
    // s/card and 60 for round s.
    std::printf("%5d  %-7s  %9.1f  %10.1f  %6.1f  %14.1f  %7ld  %7.0f\n", level, share.c_str(),
                static_cast<double>(keys) / c, static_cast<double>(turns) / c, ms / 1000 / c,
                static_cast<double>(sentences) / c, bounces, ms / 1000 / rounds);
  }
  return 0;
}
