/*
 * Passes menu commands, clock ticks and dialog answers to the current Decider, and carries the
 * outcome to the display and the front end. Starting or stopping a game, a tick and a closed
 * dialog are each followed by SyncClock, so the front end's clock follows the Decider. A round's
 * end is stored in Ending and played out as a chain: OpenDialog shows one step, and DialogClosed
 * picks the next or hands the answer to the Decider. Dialog holds the step on show, and Command
 * does nothing until it is cleared.
 */
#include "session/session.h"

#include <string>
#include <utility>

std::string ShownKeys(TMenuId item) {
  std::string keys = Entry(item).Keys;
  // Swaps the first five characters only, so "Ctrl+F2" is shown as "Strg+F2" while "F2" and an
  // empty shortcut stay as they are.
  if (keys.starts_with("Ctrl+")) keys.replace(0, 5, "Strg+");
  return keys;
}

TSession::TSession(TFrontEnd& frontEnd, uint32_t seed, TPictures pictures)
    : Pictures(std::move(pictures)), Rng(seed), FrontEnd(frontEnd) {
  // Written straight into the arrays, so MenuItemChanged is not called for the starting states; a
  // front end reads them through Enabled and Checked.
  for (const TMenuEntry& e : MenuTree) MenuEnabled[Index(e.Id)] = e.Id != TMenuId::StopGame;
  MenuChecked[Index(TMenuId::Level1)] = true;
  Game.Create(*this, Rng);
}

void TSession::Command(TMenuId item) {
  // A dialog is modal: nothing behind it is chosen until it closes.
  if (DialogUp() || !Active(item) || Entry(item).IsMenu()) return;
  // Level10 has the value 14, and LevelOf takes off 4 to give level 10.
  if (IsLevelItem(item)) return LevelClick(static_cast<uint16_t>(LevelOf(item)));
  switch (item) {
    case TMenuId::NewGame:
      return NewGameClick();
    case TMenuId::StopGame:
      return StopGameClick();
    case TMenuId::Exit1:
      return Exit1Click();
    case TMenuId::About1:
      return About1Click();
    default:
      return;
  }
}

void TSession::SetItem(TMenuId item, bool enabled, bool checked) {
  // Only a real change is reported, so callers may set the same state again freely.
  if (Enabled(item) == enabled && Checked(item) == checked) return;
  MenuEnabled[Index(item)] = enabled;
  MenuChecked[Index(item)] = checked;
  FrontEnd.MenuItemChanged(item, enabled, checked);
}

void TSession::SetIdleMenu(bool idle) {
  // Disabling the menu is enough to block the level items: Active also asks the parent, and their
  // own flags and ticks stay untouched.
  SetMenuEnabled(TMenuItem::CPULevel, idle);
  SetMenuEnabled(TMenuItem::HelpMenu, idle);
  SetMenuEnabled(TMenuItem::NewGame, idle);
  SetMenuEnabled(TMenuItem::StopGame, !idle);
}

void TSession::NewGameClick() {
  Decider->NewGame();
  SyncClock();
}

void TSession::StopGameClick() {
  // A card in hand goes back to its place, and a computer move deferred
  // during the drag is dropped with the round.
  if (Game.Dragging) Drop(-1, -1);
  Decider->StopGame();
  SyncClock();
}

void TSession::Exit1Click() { FrontEnd.Quit(); }

void TSession::About1Click() {
  EndDragBeforeModal();
  OpenDialog(TStep::About);
}

void TSession::LevelClick(uint16_t level) { Decider->Level(level); }

void TSession::SetColourMarks(bool on) {
  if (on == Pictures.ColourMarks) return;
  // Replaced in place: every sprite keeps pointing at this sheet.
  Pictures.CardImages = MakeCardSheet(on);
  Pictures.ColourMarks = on;
  Redraw();
}

void TSession::CPUMoveTimerTimer() {
  // A tick already on its way when a seat sat down moves nobody there.
  if (!Decider->ClockRuns()) return;
  ++Ticks;
  Decider->Tick();
  SyncClock();
}

void TSession::FormPaint() { Redraw(); }

void TSession::SyncClock() {
  // At a table the server's clock moves the computer players.
  const bool running = Decider->ClockRuns();
  // Clock remembers what the front end was last told, so repeated calls neither restart a running
  // clock nor stop a sleeping one.
  if (running == Clock) return;
  Clock = running;
  if (running)
    FrontEnd.StartClock(ClockInterval);
  else
    FrontEnd.StopClock();
}

void TSession::EndDragBeforeModal() {
  if (Game.Dragging) Drop(-1, -1);
}

TPoint TSession::CentredDialog(TDialog dialog) {
  return CentredOver(FrontEnd.MainFrame(), FrontEnd.DialogFrame(dialog));
}

void TSession::Redraw() {
  Display.Redraw(Game);
  // A round starts or stops with every repaint but the window's own.
  SyncCursor();
}

void TSession::DrawSlot(uint16_t player, uint16_t slot, uint16_t card) {
  Display.DrawSlot(player, slot, card);
}

void TSession::DrawPile(uint16_t pile, uint16_t card) {
  News.Shown(pile, card, Dropping);
  Display.DrawPile(pile, card);
}

namespace {

std::string Value(int32_t n) { return ": " + std::to_string(n); }

}  // namespace

void TSession::RoundOver(uint16_t winner) {
  TRoundEnd end;
  end.Results.emplace();
  TResultsText& text = *end.Results;
  text.Winner = std::to_string(winner);
  for (int i = 0; i < 4; ++i) {
    // Players count from 1 and the dialog's columns from 0: column 0 shows Players[1].
    const TPlayer& p = Game.Players[i + 1];
    text.Cards[i] = Value(p.CardsPlayed);
    text.Penalty[i] = Value(p.Penalty);
    text.Points[i] = Value(p.Points);
    text.TotalPoints[i] = Value(p.TotalPoints);
  }
  if (Game.GameOver) {
    end.Score.emplace();
    for (int i = 0; i < 4; ++i)
      end.Score->Score[i] = Value(Game.FinalScore(static_cast<uint16_t>(i + 1)));
  }
  // Either the final scores or the question follows the results, never both.
  end.Ask = !Game.GameOver;
  ShowRoundEnd(end);
}

void TSession::ShowRoundEnd(const TRoundEnd& end) {
  if (end.Results) {
    ++RoundsEnded;
    ForgetPiles();
  }
  // Kept as a copy because DialogClosed reads it after this call's argument may be gone. An end
  // without results opens directly at its score or its question.
  Ending = end;
  if (end.Results) return OpenDialog(TStep::Results);
  if (end.Score) return OpenDialog(TStep::Score);
  if (end.Ask) return OpenDialog(TStep::Question);
}

void TSession::OpenDialog(TStep step) {
  EndDragBeforeModal();
  // Set before the front end is called, so DialogUp already holds while the dialog is showing.
  Dialog = step;
  TClosed closed = TClosed::Open;
  switch (step) {
    case TStep::About:
      closed = FrontEnd.ShowAbout(CentredDialog(TDialog::About));
      break;
    case TStep::Results:
      closed = FrontEnd.ShowResults(*Ending.Results, CentredDialog(TDialog::Results));
      break;
    case TStep::Score:
      closed = FrontEnd.ShowScore(*Ending.Score, CentredDialog(TDialog::Score));
      break;
    case TStep::Question:
      closed = FrontEnd.AskContinue("Continue Game ?");
      break;
    case TStep::None:
      return;
  }
  // A front end that blocks returns the answer here and the chain goes on at once; one that
  // returns Open must call DialogClosed itself later.
  if (closed != TClosed::Open) DialogClosed(closed == TClosed::Yes);
}

void TSession::DialogClosed(bool yes) {
  // Cleared first, so a second call for the same dialog finds None and cannot answer Continue
  // twice.
  const TStep closed = std::exchange(Dialog, TStep::None);
  switch (closed) {
    case TStep::None:
    case TStep::About:
      break;
    case TStep::Results:
      // Returns early when another dialog follows: the clock and DialogsClosed are left to the
      // call that closes the last one.
      if (Ending.Score) return OpenDialog(TStep::Score);
      if (Ending.Ask) return OpenDialog(TStep::Question);
      Decider->Continue(false);
      break;
    case TStep::Score:
      Decider->Continue(false);
      break;
    case TStep::Question:
      Decider->Continue(yes);
      break;
  }
  SyncClock();
  // The answer may have opened nothing further, or (at a table) news that
  // waited may open the next round's end.
  if (!DialogUp()) Decider->DialogsClosed();
}

void TSession::SetMenuEnabled(TMenuItem item, bool enabled) {
  static constexpr TMenuId Ids[] = {TMenuId::CPULevel, TMenuId::HelpMenu, TMenuId::NewGame,
                                    TMenuId::StopGame};
  // Indexed by the value of TMenuItem, so the order of Ids must match that enum.
  const TMenuId id = Ids[static_cast<int>(item)];
  SetItem(id, enabled, Checked(id));
}
