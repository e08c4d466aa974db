// The real main window taken through every dialog for the window-manager
// test, which answers each dialog from outside, as a player would:
//   1. About, from the Help menu's handler.
//   2. A round ended: Results, then the question "Continue Game ?".
//   3. A game ended by a total of 100: Results, then Score.
// After each it prints what the game did, one line, for the test to check.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "ui/mainwin.h"

namespace {

void Report(const TMainwin& w, const char* what) {
  const TGame& g = w.Session.Game;
  std::printf("%s: running=%d gameover=%d rounds=%d newgame=%d\n", what, g.Running, g.GameOver,
              g.Rounds, w.Session.Enabled(TMenuId::NewGame));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TMainwin w(17u);
  w.setWindowTitle("Quorvane dialogs");
  w.show();
  QTimer::singleShot(500, &w, [&] {
    w.Session.About1Click();
    Report(w, "about");
    w.Session.NewGameClick();
    w.Session.Game.EndRound(1);
    Report(w, "round");
    w.Session.NewGameClick();
    w.Session.Game.Players[1].TotalPoints = 200;
    w.Session.Game.EndRound(1);
    Report(w, "game");
    app.quit();
  });
  return app.exec();
}
