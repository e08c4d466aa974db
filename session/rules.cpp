// The rules on this machine deciding what the player's hand and menu do:
// the game on one screen.
#include "session/session.h"

void TSession::TRules::NewGame() {
  S.ForgetPiles();
  S.Game.ResetScores();
  S.Game.NewRound();
  S.SetIdleMenu(false);
}

void TSession::TRules::StopGame() {
  S.Game.PendingCpuPlayer = 0;
  S.Game.Running = 0;
  S.Redraw();
  S.SetIdleMenu(true);
}

void TSession::TRules::Level(uint16_t level) {
  for (int n = 1; n <= 10; ++n) S.SetItem(LevelItem(n), S.Enabled(LevelItem(n)), n == level);
  S.Game.SetLevel(level);
}

bool TSession::TRules::Play(uint16_t slot, uint16_t, uint16_t pile) {
  S.Game.Play(1, slot, pile);
  return true;
}

void TSession::TRules::Turn() {
  S.Game.Players[1].TurnStock();
  S.Display.DrawSlot(1, StockSlot, S.Game.ShownCard(1, StockSlot));
}

void TSession::TRules::Continue(bool yes) { S.Game.Continue(yes); }
