#pragma once

#include <array>
#include <string>

#include "platform/place.h"
#include "session/menu.h"

enum class TButton { Left, Right, Middle };

// The keys the table takes: the arrows move the cursor over the places,
// Enter is the left button there, Space the right one, Escape sends a carried
// card home, and Place1..Place5 put the cursor on the human's own places
// (stock, reserve, row 1 to 3). Fit takes the card in hand (or the card of
// the place under the cursor, picked up) to the pile where a drop lays it,
// Piles reads every pile's top in one sentence and Cards the human's five
// places in another; once Piles was used in a round, Space also says what
// was laid on the piles since they were last heard.
enum class TKey {
  Left,
  Right,
  Up,
  Down,
  Enter,
  Space,
  Escape,
  Place1,
  Place2,
  Place3,
  Place4,
  Place5,
  Fit,
  Piles,
  Cards
};

constexpr int CursorRing = 3;

enum class TDialog { About, Results, Score };

// What the Results dialog says: the winner's number alone, then for players
// 1 to 4 ([0..3]) each value as ": " and the number.
struct TResultsText {
  std::string Winner;
  std::string Cards[4];
  std::string Penalty[4];
  std::string Points[4];
  std::string TotalPoints[4];
  // At an online table, each place's player's name; empty shows the box's
  // own "Human" or "CPU n". Initialised, so that texts written without it
  // stay complete.
  std::array<std::string, 4> Names{};
};

// What the Score dialog says: each player's final score as ": " and the number.
struct TScoreText {
  std::string Score[4];
  std::array<std::string, 4> Names{};  // as TResultsText::Names
};

// How a dialog the session asked for stands when its call returns.
enum class TClosed { Open, Yes, No };

// Everything the game asks of a front end beyond the table bitmap, which a
// front end presents by listening to its changes. A front end translates its
// toolkit's events into TSession's calls and implements these; it decides
// nothing about the game.
class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;

  // A menu item's state changed; a disabled menu disables all its items.
  virtual void MenuItemChanged(TMenuId item, bool enabled, bool checked) = 0;

  // The clock: TSession::CPUMoveTimerTimer every interval until stopped.
  virtual void StartClock(int intervalMs) = 0;
  virtual void StopClock() = 0;

  // Outer frames in screen pixels, for placing the dialogs.
  virtual TRect MainFrame() = 0;
  virtual TSize DialogFrame(TDialog dialog) = 0;

  // Modal dialogs with their outer frame's top-left at `at` (the question
  // box, "Bestätigen" with "&Ja" and "&Nein", centres itself). A front end
  // whose dialog runs a loop of its own returns once it has closed, with the
  // answer (Yes for a dialog's one button); one that shows it and goes on
  // returns Open and hands the answer to TSession::DialogClosed when the
  // player closes it. No card is held when one opens, and nothing moves on
  // the table until it closes.
  virtual TClosed ShowAbout(TPoint at) = 0;
  virtual TClosed ShowResults(const TResultsText& text, TPoint at) = 0;
  virtual TClosed ShowScore(const TScoreText& text, TPoint at) = 0;
  virtual TClosed AskContinue(const std::string& question) = 0;

  // Exit: end the program (or what ends it where a program cannot close).
  virtual void Quit() = 0;

  // The keyboard's cursor, shown or hidden, with its frame in table pixels:
  // a ring over the table, never drawn into it, in the frame's outer
  // CursorRing pixels, the outermost dark and the others bright, so it
  // shows on the felt and on any card. The frame lies just around a place's
  // card and covers none of its pixels. Hidden until a table key is used,
  // and again after a mouse press.
  virtual void CursorChanged(bool /*shown*/, TRect /*frame*/) {}
  // A sentence for a screen reader, after a table key only: nothing, not
  // even a computer's move, is announced on its own during a round.
  virtual void Announce(const std::string& /*text*/) {}

  // At an online table (seat/online_seat.h): what beside the table changed, the
  // seat, the host, the names, the level, a full table or a refused token.
  virtual void TableChanged() {}
};
