// The real main window taken through every dialog for the window-manager
// test, which answers each dialog from outside, as a player would:
//   1. About, from the Help menu's handler.
//   2. A round ended: Results, then the question "Continue Game ?".
//   3. A game ended by a total of 100: Results, then Score.
// After each it prints what the game did, one line, for the test to check.
// With --last-card it sets up a round for the keys to end instead.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ui/mainwin.h"
#include "ui/results.h"

namespace {

void Report(const TMainwin& w, const char* what) {
  const TGame& g = w.Session.Game;
  std::printf("%s: running=%d gameover=%d rounds=%d newgame=%d\n", what, g.Running, g.GameOver,
              g.Rounds, w.Session.Enabled(TMenuId::NewGame));
  std::fflush(stdout);
}

// Counts the key presses that reach a dialog while it shows, repeats of a
// held key among them, before the dialog's own filters see them: its filter
// on the application goes in last, once the dialog shows.
class TKeyCount : public QObject {
 public:
  explicit TKeyCount(QWidget& dialog) : Dialog(dialog) { dialog.installEventFilter(this); }
  int Presses = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &Dialog && event->type() == QEvent::Show)
      QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &Dialog && Dialog.isVisible())
      ++Presses;
    return false;
  }

 private:
  QWidget& Dialog;
};

// --last-card: a round in which the human's reserve holds one card, a one,
// for the keys to lay; the clock stands still. When Results closes it says
// how many key presses reached it, repeats of a held key among them.
int LastCard(QApplication& app, TMainwin& w) {
  QTimer::singleShot(500, &w, [&w] {
    w.CPUMoveTimer->blockSignals(true);
    w.Session.NewGameClick();
    TPlayer& human = w.Session.Game.Players[1];
    human.ReserveCount = 1;
    for (uint8_t* places : {human.Stock, human.Reserve, human.Row})
      for (int i = 1; i <= (places == human.Stock ? 27 : places == human.Reserve ? 10 : 3); ++i)
        if (places[i] == 1) std::swap(places[i], human.Reserve[1]);
    w.Session.FormPaint();
    w.CreateDialogs();
    auto* keys = new TKeyCount(*w.Results);
    QObject::connect(w.Results, &QDialog::finished, &w, [keys] {
      std::printf("results closed: presses=%d\n", keys->Presses);
      std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TMainwin w(17u);
  w.setWindowTitle("Quorvane dialogs");
  w.show();
  if (argc > 1 && std::strcmp(argv[1], "--last-card") == 0) return LastCard(app, w);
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
