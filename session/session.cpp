#include "session/session.h"

#include <string>
#include <utility>

#include "session/online_table.h"

std::string ShownKeys(TMenuId item) {
  std::string keys = Entry(item).Keys;
  if (keys.starts_with("Ctrl+")) keys.replace(0, 5, "Strg+");
  return keys;
}

TSession::TSession(TFrontEnd& frontEnd, uint32_t seed, TPictures pictures)
    : Pictures(std::move(pictures)), Rng(seed), FrontEnd(frontEnd) {
  for (const TMenuEntry& e : MenuTree) MenuEnabled[Index(e.Id)] = e.Id != TMenuId::StopGame;
  MenuChecked[Index(TMenuId::Level1)] = true;
  Game.Create(*this, Rng);
}

void TSession::Command(TMenuId item) {
  if (!Active(item) || Entry(item).IsMenu()) return;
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
  if (Enabled(item) == enabled && Checked(item) == checked) return;
  MenuEnabled[Index(item)] = enabled;
  MenuChecked[Index(item)] = checked;
  FrontEnd.MenuItemChanged(item, enabled, checked);
}

void TSession::SetIdleMenu(bool idle) {
  SetMenuEnabled(TMenuItem::CPULevel, idle);
  SetMenuEnabled(TMenuItem::HelpMenu, idle);
  SetMenuEnabled(TMenuItem::NewGame, idle);
  SetMenuEnabled(TMenuItem::StopGame, !idle);
}

void TSession::NewGameClick() {
  if (Table) return Table->Send(online::TNewGame{});
  ForgetPiles();
  Game.ResetScores();
  Game.NewRound();
  SetIdleMenu(false);
  SyncClock();
}

void TSession::StopGameClick() {
  // A card in hand goes back to its place, and a computer move deferred
  // during the drag is dropped with the round.
  if (Game.Dragging) Drop(-1, -1);
  if (Table) return Table->Send(online::TStopGame{});
  Game.PendingCpuPlayer = 0;
  Game.Running = 0;
  Redraw();
  SetIdleMenu(true);
  SyncClock();
}

void TSession::Exit1Click() { FrontEnd.Quit(); }

void TSession::About1Click() {
  EndDragBeforeModal();
  FrontEnd.ShowAbout(CentredDialog(TDialog::About));
}

void TSession::LevelClick(uint16_t level) {
  // At a table the level is the server's: the tick mark follows when it tells it.
  if (Table) return Table->Send(online::TLevel{static_cast<uint8_t>(level)});
  for (int n = 1; n <= 10; ++n) SetItem(LevelItem(n), Enabled(LevelItem(n)), n == level);
  Game.SetLevel(level);
}

void TSession::SetColourMarks(bool on) {
  if (on == Pictures.ColourMarks) return;
  // Replaced in place: every sprite keeps pointing at this sheet.
  Pictures.CardImages = MakeCardSheet(on);
  Pictures.ColourMarks = on;
  Redraw();
}

void TSession::CPUMoveTimerTimer() {
  // A tick already on its way when a table was attached moves nobody there.
  if (Table) return;
  ++Ticks;
  Game.TimerTick();
  SyncClock();
}

void TSession::FormPaint() { Redraw(); }

void TSession::SyncClock() {
  // At a table the server's clock moves the computer players.
  const bool running = Game.Running != 0 && !Table;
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

void TSession::ShowResults(uint16_t winner) {
  ++RoundsEnded;
  ForgetPiles();
  EndDragBeforeModal();
  TResultsText text;
  text.Winner = std::to_string(winner);
  for (int i = 0; i < 4; ++i) {
    const TPlayer& p = Game.Players[i + 1];
    text.Cards[i] = Value(p.CardsPlayed);
    text.Penalty[i] = Value(p.Penalty);
    text.Points[i] = Value(p.Points);
    text.TotalPoints[i] = Value(p.TotalPoints);
  }
  FrontEnd.ShowResults(text, CentredDialog(TDialog::Results));
}

void TSession::ShowScore() {
  EndDragBeforeModal();
  TScoreText text;
  for (int i = 0; i < 4; ++i) text.Score[i] = Value(Game.FinalScore(static_cast<uint16_t>(i + 1)));
  FrontEnd.ShowScore(text, CentredDialog(TDialog::Score));
}

bool TSession::AskContinue() {
  EndDragBeforeModal();
  return FrontEnd.AskContinue("Continue Game ?");
}

void TSession::SetMenuEnabled(TMenuItem item, bool enabled) {
  static constexpr TMenuId Ids[] = {TMenuId::CPULevel, TMenuId::HelpMenu, TMenuId::NewGame,
                                    TMenuId::StopGame};
  const TMenuId id = Ids[static_cast<int>(item)];
  SetItem(id, enabled, Checked(id));
}
