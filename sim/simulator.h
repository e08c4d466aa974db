#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"
#include "game/random.h"

// How the human's seat takes part in a simulated round.
enum class THumanSeat {
  // Moved by the computer's chooser, with the chance per tick that each
  // computer seat has: 1 in 3 x CpuSlowness; before or after the tick's own
  // move, at random.
  Cpu,
  // Never moves: the round a human who only watches sits through.
  Idle,
};

// A round in which no card reaches a pile for this many moves in a row, by
// all seats together, counts as stalled and is given up. A table on which no
// card of any seat can ever be laid is ended by the game's own tick, so with
// every seat playing nothing stalls; with the human idle a round can still
// wait for ever on the human's cards. Such a stall is told apart as dead when
// no card a moving seat holds, stock included, fits anywhere.
constexpr int64_t StallMoves = 1000;

// What one round came to.
struct TRoundRecord {
  bool Finished = false;   // false: stalled and given up
  bool DeadEnded = false;  // finished by the tick on a dead table
  bool Dead = false;       // stalled on a table where the moving seats can lay nothing
  uint16_t Winner = 0;
  int64_t Ticks = 0;
  int64_t Moves = 0;       // CpuMove calls, stock turns included
  int64_t Laid = 0;        // cards put on piles
  int64_t LongestDry = 0;  // most moves in a row that laid no card
  int32_t Points[5] = {};  // [1..4], for a finished round
};

// Whole rounds of the real model, every seat played by TGame::CpuMove and
// paced by TGame::TimerTick, with the table checked after every move. Nothing
// is drawn: the view only keeps the account the checks compare against.
class TSimulator {
 public:
  TSimulator(uint16_t level, THumanSeat human, uint32_t seed, bool check = true);
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  // Plays on until a round finishes or stalls; a game that has ended is
  // followed by a new one. Check Fault() afterwards.
  TRoundRecord PlayRound();

  // The first broken rule, with where it broke; empty while all hold.
  const std::string& Fault() const { return View.Fault; }

  // Random numbers drawn so far, by the model and by the pacing of the
  // human's seat: the floor a benchmark compares a round with.
  uint64_t Draws() const { return Rng.Draws + PaceDraws; }

  // For testing the checks: after this many more moves, a card of the human
  // seat's row is made a copy of another of its cards.
  void CorruptAfter(int64_t moves) { CorruptAt = TotalMoves + moves; }

  TGame Game;

 private:
  // Counts the draws and remembers the first two of each tick, which are the
  // tick's seat and its chance; the model's own generator does the drawing.
  class TObservedRandom : public TRandom {
   public:
    explicit TObservedRandom(uint32_t seed) : Engine(seed) {}
    uint32_t Random(uint32_t n) override {
      const uint32_t r = Engine.Random(n);
      if (SinceTick < 2) First[SinceTick] = r;
      ++SinceTick;
      ++Draws;
      return r;
    }
    TMtRandom Engine;
    uint64_t Draws = 0;
    uint32_t SinceTick = 0;
    uint32_t First[2] = {};
  };

  // Keeps its own record of every card laid, from the draws alone, so the
  // model's counts are compared with something it did not compute.
  class TCheckingView : public TGameView {
   public:
    void Redraw() override;
    void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) override;
    void DrawPile(uint16_t pile, uint16_t card) override;
    // Checks the results, then answers Yes: the game goes on until over.
    void RoundOver(uint16_t winner) override;
    void SetMenuEnabled(TMenuItem, bool) override {}

    // Checks every deck, pile and count; in a running round it also works out,
    // from this view's own account of the piles, whether the table is dead.
    void Check(bool running);
    void CheckResults(uint16_t winner);
    void Fail(const std::string& what);
    uint16_t MoverNow() const;

    TGame* Game = nullptr;
    const TObservedRandom* Ticking = nullptr;
    bool Checking = true;
    uint16_t Mover = 0;       // 0: the seat the current tick drew
    uint64_t LaidBy[5] = {};  // bit c - 1: card c of that seat is on a pile
    uint16_t Tops[17] = {};   // what the draws put on each pile
    uint16_t Started = 0;
    int64_t LaidThisMove = 0;
    bool RoundEnded = false;
    bool DeadNow = false;  // no seat can ever lay a card, as of the last check
    bool DeadEnd = false;  // the round ended in a tick before its first draw
    bool ScoreShown = false;
    uint16_t Winner = 0;
    int32_t Points[5] = {};
    int32_t Totals[5] = {};
    std::string Fault;
  };

  void AfterMove(TRoundRecord& record, int64_t& dry);
  void AfterRoundEnd();
  bool TableDead() const;

  TObservedRandom Rng;
  TMtRandom HumanPace;
  uint64_t PaceDraws = 0;
  TCheckingView View;
  THumanSeat Human;
  int64_t TotalMoves = 0;
  int64_t CorruptAt = -1;
};
