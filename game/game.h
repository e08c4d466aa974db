#pragma once

#include <cstdint>

#include "game/player.h"

class TRandom;

// The menu items whose state the end of a game sets.
enum class TMenuItem { CPULevel, HelpMenu, NewGame, StopGame };

// Everything the rules must show or ask of the screen. The window implements
// it over Qt; tests record the calls, whose order is part of the behaviour.
class TGameView {
 public:
  virtual ~TGameView() = default;
  // Repaint the whole table from the game's state.
  virtual void Redraw() = 0;
  // Draw card (1..41; 0 is the empty-place marker) at a player's place.
  virtual void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) = 0;
  // Draw card (1..41) at a centre pile's place.
  virtual void DrawPile(uint16_t pile, uint16_t card) = 0;
  // The round is over: stopped, the table cleared, every player scored, and
  // GameOver set where a total reached GameEndTotal. The players see the
  // results (and the final scores when the game is over) and answer
  // "Continue Game ?" otherwise; TGame::Continue takes the answer then, now
  // or later. Nothing moves meanwhile.
  virtual void RoundOver(uint16_t winner) = 0;
  virtual void SetMenuEnabled(TMenuItem item, bool enabled) = 0;
};

// The table: four players, sixteen centre piles, the round and game state,
// the human's drag and the rules both sides play by. Arrays are indexed from 1.
class TGame {
 public:
  static constexpr uint16_t GameEndTotal = 100;

  void Create(TGameView& view, TRandom& random);

  void ResetScores();
  void NewRound();
  void EndRound(uint16_t winner);
  // What closes a round's end, once its results were seen: Yes deals the
  // next round; No, or any answer once the game is over, ends the game and
  // returns the menu to its idle state. Only the first answer counts.
  void Continue(bool yes);

  // Lay a card on the centre; the mover has tested that it fits.
  void StartPile(uint16_t player, uint16_t card);
  void AddToPile(uint16_t player, uint16_t card, uint16_t pile);

  // One computer player's move, and the timer tick that paces them: each
  // seat whose player IsComputer moves on a tick with chance 1 in
  // 3 * CpuSlowness. The tick also ends a round on a dead table, before it
  // draws anything.
  void CpuMove(uint16_t player);
  void TimerTick();
  // Whether no player can ever lay a card again: no card in any stock, on any
  // reserve top or in any row fits a pile. Nothing then changes the piles, so
  // no reserve can empty and the round would never end.
  bool TableIsDead() const;
  // Who is named winner of a round ended on a dead table: the fewest reserve
  // cards left, the lowest player number among equals.
  uint16_t DeadTableWinner() const;
  // Level 1 (slowest) to 10 (fastest).
  void SetLevel(uint16_t level);

  // The card a slot offers for play; NoCard for a used-up stock, which must
  // never offer the card it last gave to the piles.
  uint16_t OfferedCard(uint16_t player, uint16_t slot) const;
  // The card a place shows on the table (0: the empty-place marker).
  uint16_t ShownCard(uint16_t player, uint16_t slot) const;
  // What the human's source place shows while its card is held.
  uint16_t ShownUnderHeldCard() const;
  // Whether a card 1..40 may go on the centre: a one, or a pile's successor.
  bool Fits(uint16_t card) const;
  // Whether a card 1..40 may go where a drop names: a one to pile 0 (it
  // starts the next pile), any other card onto pile 1..16 whose top is card - 1.
  bool FitsOn(uint16_t card, uint16_t pile) const { return ::FitsOn(card, pile, TopOf(pile)); }
  uint16_t TopOf(uint16_t pile) const {
    return 1 <= pile && pile <= PileSlots ? Piles[pile] : NoCard;
  }
  // The one move: the card a player's place offers laid on the centre where
  // FitsOn allows it, taken from its place, the places it changes drawn, and
  // the round ended if that emptied the reserve. A person's drop, a
  // computer's move and a server's judged play all make it.
  void Play(uint16_t player, uint16_t slot, uint16_t pile);
  // The highest-numbered pile whose top is card - 1; 0 if none.
  uint16_t HighestPileFor(uint16_t card) const;
  // Take the card a slot offers out of the player's places.
  void TakeFromSlot(uint16_t player, uint16_t slot);
  // The round-end test every mover makes after its move.
  void CheckRoundEnd(uint16_t player);
  int32_t FinalScore(uint16_t player) const;

  uint16_t Piles[17] = {};  // [1..16]: top card, 0 not started, 41 closed
  uint8_t PileCount = 0;
  uint8_t Dragging = 0;
  uint16_t DragX = 0;
  uint16_t DragY = 0;
  int16_t GrabX = 0;
  int16_t GrabY = 0;
  uint16_t DragCard = 0;
  uint16_t DragSource = 0;
  // [1] the human, [2..4] the computer players; at an online table any seat
  // may be either, by its IsComputer.
  TPlayer Players[5];
  uint8_t Rounds = 0;
  uint8_t GameOver = 0;
  uint8_t AwaitingAnswer = 0;  // a round ended and Continue has not been called
  uint8_t CpuSlowness = 10;
  uint8_t Running = 0;
  uint8_t PendingCpuPlayer = 0;

  TRandom& Random() { return *Rng; }

 private:
  // A computer's move fell due: made now, or kept for the drag's next move.
  void ComputerMoveDue(uint16_t player);

  TGameView* View = nullptr;
  TRandom* Rng = nullptr;
};
