#pragma once

#include <cstdint>
#include <cstdio>

// A player who cannot see the table: it hears only what the session
// announces and presses table keys, taking KeyMs to press each key and
// ListenMs to listen to each sentence (with EachSentence off, to each
// announcement however many sentences it holds), while the clock runs on and
// the computer players move at their level's pace. One round from a fresh
// game with the given seed; the game stops after it.
struct TBlindPace {
  int KeyMs = 300;
  int ListenMs = 500;
  bool EachSentence = true;
};

struct TBlindRound {
  int Winner = 0;  // 1 the blind player; 0 if the round did not end in time
  int Cards = 0;   // cards it laid
  int Keys = 0;
  int Turns = 0;      // of them, turns of the stock
  int Sentences = 0;  // listened to, as the pace counts them
  int Bounces = 0;    // cards that went back home after Enter
  int64_t Ms = 0;     // the round's modelled length
};

// With `trace`, each key is written there with the time and what it brought.
TBlindRound PlayBlindRound(uint32_t seed, int level, TBlindPace pace = {},
                           std::FILE* trace = nullptr);
