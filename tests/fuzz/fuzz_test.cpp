#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "game/random.h"
#include "tests/fuzz/driver.h"

namespace {

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Random play from many seeds: drops of every slot anywhere, stock turns,
// computer moves made at once and deferred, stops, new games, round ends
// answered either way, modals opening mid-drag. The bounded run keeps the test
// command quick; QUORVANE_FUZZ_SEEDS and QUORVANE_FUZZ_EVENTS (per seed) make
// it longer, QUORVANE_FUZZ_SEED=n replays one seed from the first failure.
TEST(Fuzz, RandomPlayKeepsEveryCardAndEveryPixel) {
  const long one = EnvNumber("QUORVANE_FUZZ_SEED", 0);
  const long first = one ? one : 1;
  const long seeds = one ? 1 : EnvNumber("QUORVANE_FUZZ_SEEDS", 2);
  const long events = EnvNumber("QUORVANE_FUZZ_EVENTS", 4000);

  fuzz::TStats total;
  int failures = 0;
  for (long seed = first; seed < first + seeds && failures < 3; ++seed) {
    TMtRandom choices(static_cast<uint32_t>(seed) * 2654435761u);
    fuzz::TFuzzDriver driver(static_cast<uint32_t>(seed), choices);
    if (!driver.Run(events)) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " (replay: QUORVANE_FUZZ_SEED=" << seed
                    << " QUORVANE_FUZZ_EVENTS=" << events << ")\n"
                    << driver.Report();
    }
    total.Add(driver.Stats());
  }
  std::printf("fuzz: %ld seeds from %ld: %s\n", seeds, first, total.Text().c_str());
  // The run must reach what it is meant to shake: drags that land, drops
  // that bounce, deferred moves, and rounds that end both ways.
  EXPECT_GT(total.DropsTaken, 0);
  EXPECT_GT(total.DropsRefused, 0);
  EXPECT_GT(total.DeferredMade, 0);
  EXPECT_GT(total.RoundsEnded, 0);
}

// The same with table keys among the mouse's events: the keyboard's card
// and the mouse's take turns, a mouse press ends a carried card, and the
// rounds end and stop under both.
TEST(Fuzz, KeysAmongTheMouseKeepEveryCardAndEveryPixel) {
  const long events = EnvNumber("QUORVANE_FUZZ_EVENTS", 2500);
  fuzz::TStats total;
  for (uint32_t seed = 101; seed <= 102; ++seed) {
    TMtRandom choices(seed * 2654435761u);
    fuzz::TFuzzDriver driver(seed, choices);
    driver.WithKeys = true;
    if (!driver.Run(events)) ADD_FAILURE() << "seed " << seed << " with keys\n" << driver.Report();
    total.Add(driver.Stats());
  }
  std::printf("fuzz with keys: %s\n", total.Text().c_str());
  EXPECT_GT(total.Keys, 0);
  EXPECT_GT(total.KeyDrops, 0);
  EXPECT_GT(total.DropsRefused, 0);
  EXPECT_GT(total.RoundsEnded, 0);
}

}  // namespace
