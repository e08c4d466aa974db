#pragma once

#include <cstdint>
#include <optional>

#include "online/protocol.h"
#include "session/front_end.h"

// The one seam between the human's side of the game (TSession) and whoever
// decides it: the rules on this machine (the session's own), or a seat at an
// online table (seat/online_seat.h). The hand, the keys, the menu and the clock
// call only this; they never ask which it is.
class TDecider {
 public:
  virtual ~TDecider() = default;

  // The host's menu commands (alone, the player is always the host).
  virtual void NewGame() = 0;
  virtual void StopGame() = 0;
  virtual void Level(uint16_t level) = 0;
  // The human's card from place `slot` dropped on `pile` (0 for a one's new
  // pile), where the table shown lets it lie. Whether it is laid; if not it
  // goes home. Whatever it changes on the table is shown before this returns.
  virtual bool Play(uint16_t slot, uint16_t card, uint16_t pile) = 0;
  // The human's stock turned three on; the table shows it before this returns.
  virtual void Turn() = 0;
  // After a round's end was shown: the answer to "Continue Game ?", or No
  // where nobody asked this screen.
  virtual void Continue(bool yes) = 0;
  // Every dialog has closed: what waited for the player may go on.
  virtual void DialogsClosed() {}
  // The clock that paces the computer players, where this screen runs one.
  virtual bool ClockRuns() const = 0;
  virtual void Tick() = 0;
  // A round is in play for this player: leaving now would lose it.
  virtual bool RoundInPlay() const = 0;
};

// What a round's end shows, in order: the results (none where only the
// question is left to ask), the final scores when the game is over, and the
// question when this screen is to answer it.
struct TRoundEnd {
  std::optional<TResultsText> Results;
  std::optional<TScoreText> Score;
  bool Ask = false;
};

// What a seat at an online table tells the screen it sits at.
class TTableScreen {
 public:
  virtual ~TTableScreen() = default;
  // The table as this seat sees it; `newDeal` when its round was just dealt.
  virtual void ShowView(const online::TView& view, bool newDeal) = 0;
  // The menu as the table allows it this seat, with the table's level.
  virtual void ShowMenu(online::TPhase phase, bool host, uint8_t level) = 0;
  virtual void ShowRoundEnd(const TRoundEnd& end) = 0;
  // Whether a dialog is open: the table's news waits until it closes, as
  // the clock's ticks move nothing under one alone.
  virtual bool DialogUp() const = 0;
  // What beside the table changed: the seat, the host, the names, the
  // level, a full table or a refused token.
  virtual void TableChanged() = 0;
};
