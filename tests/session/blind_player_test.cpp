// A player who hears the table and never sees it races the computers at
// level 1 (the figures for other levels and paces: blind_race).
#include "blind_player.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(BlindPlayer, WinsAClearMajorityOfRoundsAtLevel1) {
  constexpr int Rounds = 40;
  int won = 0, cards = 0, keys = 0, bounces = 0;
  int64_t ms = 0;
  for (uint32_t seed = 1; seed <= Rounds; ++seed) {
    const TBlindRound r = PlayBlindRound(seed, 1);
    ASSERT_NE(r.Winner, 0) << "seed " << seed << ": the round never ended";
    won += r.Winner == 1;
    cards += r.Cards;
    keys += r.Keys;
    bounces += r.Bounces;
    ms += r.Ms;
  }
  std::printf("won %d of %d rounds, %.1f keys and %.1f s a card\n", won, Rounds,
              static_cast<double>(keys) / cards, static_cast<double>(ms) / 1000 / cards);
  EXPECT_GE(won, Rounds * 6 / 10);
  // The fit key carries a card to where it lands: Enter never bounces it.
  EXPECT_EQ(bounces, 0);
}

}  // namespace
