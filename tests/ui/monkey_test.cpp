// An input monkey on the real window: presses, moves, releases and double
// clicks of all three buttons anywhere on and off the table, the shortcuts,
// the menu items, minimise and restore, timer ticks, and every dialog answered
// at random from inside its own event loop. After every event the game keeps
// all its cards and the table is exactly a fresh repaint.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/random.h"
#include "platform/surface.h"
#include "tests/fuzz/aim.h"
#include "tests/ui/modal_answer.h"
#include "tests/ui/shell_checks.h"
#include "ui/about.h"
#include "ui/mainwin.h"
#include "ui/results.h"
#include "ui/score.h"

namespace {

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

struct TCounts {
  long Events = 0;
  long Games = 0;
  long RoundsEnded = 0;
  long Results = 0, Scores = 0, Questions = 0, Abouts = 0;
  long Yes = 0, No = 0;
  long KeysOnModals = 0, TicksInModals = 0;
  long PickUps = 0;
  long CardsLaidByHuman = 0;
  long KeysToInactiveWindow = 0;
  long PresentWaits = 0;
  std::string Text() const {
    return std::to_string(Events) + " events, " + std::to_string(Games) + " games, " +
           std::to_string(RoundsEnded) + " rounds ended; dialogs: " + std::to_string(Results) +
           " Results, " + std::to_string(Scores) + " Score, " + std::to_string(Questions) +
           " questions (" + std::to_string(Yes) + " Ja, " + std::to_string(No) + " Nein), " +
           std::to_string(Abouts) + " About, " + std::to_string(KeysOnModals) + " keys and " +
           std::to_string(TicksInModals) + " ticks while open; " + std::to_string(PickUps) +
           " pick-ups, " + std::to_string(CardsLaidByHuman) + " cards laid by the human, " +
           std::to_string(KeysToInactiveWindow) + " keys sent to an inactive window, " +
           std::to_string(PresentWaits) + " waits for the window to catch up";
  }
};

class TMonkey {
 public:
  explicit TMonkey(uint32_t seed) : W(seed), R(seed * 2246822519u + 7u), A(R) {
    W.CreateDialogs();
    W.show();
    W.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&W));
    // The computers move only on the monkey's own ticks, so a seed replays
    // the same game however fast the machine runs.
    W.CPUMoveTimer->blockSignals(true);
    // Dialogs open inside an event, in a nested loop; this answers them there.
    QObject::connect(&Answerer, &QTimer::timeout, [this] { AnswerModal(); });
    Answerer.start(0);
  }

  ~TMonkey() {
    Answerer.stop();
    // QTest remembers held buttons across windows.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (QTestPrivate::qtestMouseButtons & b) QTest::mouseRelease(W.Table, b, {}, QPoint(1, 1));
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
  }

  // Runs n events; false at the first broken invariant.
  bool Run(long n) {
    // The computers at their fastest, so rounds end often.
    Key(Qt::CTRL | Qt::Key_0, "Ctrl+0");
    Check("start");
    for (long i = 0; i < n && Failure.empty(); ++i) Step();
    return Failure.empty();
  }

  std::string Report() const {
    std::string out =
        "after event " + std::to_string(C.Events) + ": " + Failure + "\nlast events:\n";
    for (const std::string& e : Trace) out += "  " + e + "\n";
    return out;
  }

  TCounts C;

 private:
  TMainwin W;
  TMtRandom R;
  aim::TAim A;
  checks::TPictureCheck Fresh{W.Session.Pictures};
  QTimer Answerer;
  checks::TGone Gone{};
  bool AnyModal = false;
  QPointer<QWidget> Current;
  std::vector<std::string> Trace;
  std::string Failure;

  static QPoint At(aim::TPoint p) {
    // QTest puts a null position at the widget's centre.
    return p.x == 0 && p.y == 0 ? QPoint(0, 1) : QPoint(p.x, p.y);
  }
  static std::string Text(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }
  Qt::MouseButton AnyButton() {
    static constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton,
                                                  Qt::MiddleButton};
    return Buttons[A.Pick(3)];
  }
  static const char* Name(Qt::MouseButton b) {
    return b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle";
  }

  // Where the pointer goes: the human's places, where the held card would
  // land, or anywhere.
  QPoint Somewhere() {
    const TGame& g = W.Session.Game;
    const uint32_t r = A.Pick(10);
    if (r < 4) return At(A.SlotPoint(A.ChooseSlot(g)));
    if (r < 6 && g.Dragging) return At(A.DropPoint(g));
    if (r < 8 && g.Dragging) return At(A.OverPlace(g));
    return At(A.AnyPoint());
  }

  void Key(QKeyCombination keys, const std::string& name) {
    Note("key " + name);
    // Shortcuts reach only the active window; after a dialog closes the
    // offscreen platform may not have handed activation back yet.
    if (!W.isActiveWindow()) {
      W.activateWindow();
      if (!QTest::qWaitForWindowActive(&W, 200)) ++C.KeysToInactiveWindow;
    }
    QTest::keyClick(&W, keys.key(), keys.keyboardModifiers());
  }

  void Click(QAction* item, QMenu* menu, const std::string& name) {
    Note("menu " + name);
    // Only what the user can reach: an enabled item of an enabled menu.
    if (item->isEnabled() && menu->menuAction()->isEnabled()) item->trigger();
  }

  void Step() {
    const TGame& g = W.Session.Game;
    const bool wasRunning = g.Running;
    const int laid = W.Session.Game.Players[1].CardsPlayed;
    const bool wasDragging = g.Dragging;
    AnyModal = false;
    Current = nullptr;
    // Weighted by state, so that cards are held for long stretches while
    // the computers move, stops and round ends come while one is held, and
    // idle spells soon turn into a new game.
    enum { NewGame, Level, Tick, Press, Move, Release, Double, Stop, About, Minimise, Kinds };
    static constexpr int Weights[3][Kinds] = {
        // new, level, tick, press, move, release, double, stop, about, minimise
        {300, 150, 100, 150, 100, 100, 30, 20, 30, 20},  // idle
        {10, 10, 560, 160, 110, 100, 25, 1, 5, 19},      // a round in play
        {5, 5, 380, 50, 400, 130, 15, 2, 0, 13},         // a card in hand
    };
    const int* weight = Weights[!g.Running ? 0 : !g.Dragging ? 1 : 2];
    int r = static_cast<int>(A.Pick(1000));
    int kind = 0;
    while (kind < Kinds - 1 && r >= weight[kind]) r -= weight[kind++];
    switch (kind) {
      case NewGame:
        // Also while a round runs, when F2 and the item must do nothing.
        if (A.Chance(50)) {
          Key(Qt::Key_F2, "F2");
        } else {
          Click(W.Item(TMenuId::NewGame), W.GameMenu, "New Game");
        }
        break;
      case Level: {
        // While a round runs the level stays: the keys and items must do nothing.
        const int n = A.Chance(90) ? 10 : A.Between(1, 10);
        if (A.Chance(50)) {
          Key(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n % 10),
              "Ctrl+" + std::to_string(n % 10));
        } else {
          Click(W.Item(LevelItem(n)), W.CPULevel, "level " + std::to_string(n));
        }
        break;
      }
      case Tick:
        Note("tick");
        W.Session.CPUMoveTimerTimer();
        break;
      case Press: {
        const Qt::MouseButton b = A.Chance(70) ? Qt::LeftButton : AnyButton();
        const QPoint p = A.Chance(50) ? At(A.SlotPoint(A.ChooseSlot(g))) : Somewhere();
        Note(std::string("press ") + Name(b) + " at " + Text(p));
        QTest::mousePress(W.Table, b, {}, p);
        break;
      }
      case Move: {
        const QPoint p = Somewhere();
        Note("move to " + Text(p));
        QTest::mouseMove(W.Table, p);
        break;
      }
      case Release: {
        // Mostly a held button, sometimes one that is not down.
        Qt::MouseButton b = AnyButton();
        for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
          if ((QTestPrivate::qtestMouseButtons & held) && A.Chance(80)) b = held;
        const QPoint p = Somewhere();
        Note(std::string("release ") + Name(b) + " at " + Text(p));
        QTest::mouseRelease(W.Table, b, {}, p);
        break;
      }
      case Double: {
        // A double click: press and release, then the second press, which Qt
        // sends as a double-click event, and its release.
        const Qt::MouseButton b = A.Chance(70) ? Qt::LeftButton : AnyButton();
        const QPoint p = Somewhere();
        Note(std::string("double click ") + Name(b) + " at " + Text(p));
        QTest::mouseClick(W.Table, b, {}, p);
        QTest::mouseDClick(W.Table, b, {}, p);
        QTest::mouseRelease(W.Table, b, {}, p);
        break;
      }
      case Stop:
        if (A.Chance(50)) {
          Key(Qt::CTRL | Qt::Key_F2, "Ctrl+F2");
        } else {
          Click(W.Item(TMenuId::StopGame), W.GameMenu, "Stop Game");
        }
        break;
      case About:
        Click(W.Item(TMenuId::About1), W.HelpMenu, "About");
        break;
      default:
        Note("minimise and restore");
        W.showMinimized();
        W.showNormal();
        break;
    }
    ++C.Events;
    if (!wasRunning && g.Running) ++C.Games;
    if (g.Dragging && !wasDragging) ++C.PickUps;
    if (W.Session.Game.Players[1].CardsPlayed > laid)
      C.CardsLaidByHuman += W.Session.Game.Players[1].CardsPlayed - laid;
    // A new deal may refill the places; only within one deal may nothing return.
    Check(AnyModal || (!wasRunning && g.Running) ? "" : "same deal");
  }

  void Check(const std::string& sameDeal) {
    checks::TFaults f;
    checks::TGone gone;
    checks::CheckModel(W.Session.Game, f, &gone);
    if (!sameDeal.empty()) checks::CheckNothingReturns(Gone, gone, f);
    Gone = gone;
    checks::CheckShell(W, f);
    Fresh.Check(W.Session, f);
    CheckPresented(f);
    if (!f.Empty() && Failure.empty()) Failure = f.Text;
  }

  // What the window shows: once the updates asked for have been painted, the
  // table's part of the window's backing store is the table bitmap. Checked
  // at a device pixel ratio of 1, where the two map pixel for pixel and the
  // backing store's paint device is the platform's own image, kept between
  // paints (scaled, Qt hands out a stand-in that is valid only while painting).
  void CheckPresented(checks::TFaults& f) {
    if (W.devicePixelRatioF() != 1.0 || !W.backingStore()) return;
    const auto* shown = dynamic_cast<const QImage*>(W.backingStore()->paintDevice());
    if (!shown || shown->depth() != 32) return;
    const QPoint at = W.Table->mapTo(&W, QPoint(0, 0));
    int stale = 0;
    for (int wait = 0; wait <= 50; ++wait) {
      // The platform may hold an update back for a few milliseconds.
      if (wait) {
        ++C.PresentWaits;
        QTest::qWait(2);
      }
      QCoreApplication::processEvents();
      if (shown->width() < at.x() + TableWidth || shown->height() < at.y() + TableHeight) {
        f.Add("the window is too small to show the table");
        return;
      }
      stale = 0;
      for (int y = 0; y < TableHeight; ++y) {
        const auto* a =
            reinterpret_cast<const uint32_t*>(shown->constScanLine(at.y() + y)) + at.x();
        const uint32_t* b = W.Session.TableSurface.Row(y);
        if (std::memcmp(a, b, TableWidth * sizeof(uint32_t)) == 0) continue;
        // Only the colour counts: the backing store need not keep alpha.
        for (int x = 0; x < TableWidth; ++x) stale += ((a[x] ^ b[x]) & 0xffffffu) != 0;
      }
      if (!stale) return;
    }
    f.Add("the window shows " + std::to_string(stale) + " stale table pixels");
  }

  void Note(std::string e) {
    const TGame& g = W.Session.Game;
    e = std::to_string(C.Events + 1) + " " + e + "  [running " + std::to_string(g.Running) +
        ", holding " + (g.Dragging ? std::to_string(g.DragCard) : std::string("nothing")) +
        ", pending " + std::to_string(g.PendingCpuPlayer) + "]";
    Trace.push_back(e);
    if (Trace.size() > 40) Trace.erase(Trace.begin());
  }

  // One answer, or one try at it, per turn of the dialog's event loop; what
  // leaves it open (Esc on a form, Space with no focus) is tried again.
  void AnswerModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (modal != Current) {
      Current = modal;
      AnyModal = true;
      Seen(modal);
      // Behind every dialog: no round running, no card in hand, the bare
      // table or, for About, the idle one.
      checks::TFaults f;
      checks::CheckModel(W.Session.Game, f);
      if (W.Session.Game.Running || W.Session.Game.Dragging)
        f.Add("a dialog opened with a round running");
      Fresh.Check(W.Session, f);
      if (!f.Empty() && Failure.empty()) Failure = "with " + Title(modal) + " open: " + f.Text;
    }
    // The question is mostly answered Ja, so that games run on to 100.
    if (qobject_cast<QMessageBox*>(modal) && A.Chance(80)) {
      if (A.Chance(50)) {
        ++C.KeysOnModals;
        PressKey(modal, Qt::Key_Return);  // Ja is the default
      } else {
        ClickButton(modal, "&Ja");
      }
      Closed(modal);
      return;
    }
    switch (A.Pick(6)) {
      case 0:
        // A tick arriving in the dialog's loop finds no round to move.
        ++C.TicksInModals;
        W.Session.CPUMoveTimerTimer();
        return;
      case 1:
        ++C.KeysOnModals;
        PressKey(modal, Qt::Key_Escape);
        break;
      case 2:
        ++C.KeysOnModals;
        PressKey(modal, Qt::Key_Space);
        break;
      case 3:
        ++C.KeysOnModals;
        PressKey(modal, Qt::Key_Return);
        break;
      default:
        ClickButton(modal, Button(modal));
        break;
    }
    Closed(modal);
  }

  void Closed(QWidget* modal) {
    if (modal->isVisible()) return;
    Current = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      ++(box->clickedButton() == box->button(QMessageBox::Yes) ? C.Yes : C.No);
  }

  QString Button(QWidget* modal) {
    if (qobject_cast<QMessageBox*>(modal)) return A.Chance(50) ? "&Ja" : "&Nein";
    if (qobject_cast<TResults*>(modal)) return "Continue";
    return "OK";
  }

  void Seen(QWidget* modal) {
    if (qobject_cast<TResults*>(modal)) {
      ++C.Results;
      ++C.RoundsEnded;
    } else if (qobject_cast<TScore*>(modal)) {
      ++C.Scores;
    } else if (qobject_cast<TAbout*>(modal)) {
      ++C.Abouts;
    } else if (qobject_cast<QMessageBox*>(modal)) {
      ++C.Questions;
    }
    Note("dialog " + Title(modal));
  }
  static std::string Title(QWidget* modal) { return modal->windowTitle().toStdString(); }
};

// The bounded run keeps the test command quick; QUORVANE_MONKEY_EVENTS makes
// it longer and QUORVANE_MONKEY_SEED picks another game.
TEST(Monkey, RandomInputKeepsEveryCardAndEveryPixel) {
  const long events = EnvNumber("QUORVANE_MONKEY_EVENTS", 4000);
  const auto seed = static_cast<uint32_t>(EnvNumber("QUORVANE_MONKEY_SEED", 1));
  TMonkey monkey(seed);
  const bool held = monkey.Run(events);
  EXPECT_TRUE(held) << "seed " << seed << " (replay: QUORVANE_MONKEY_SEED=" << seed
                    << " QUORVANE_MONKEY_EVENTS=" << events << ")\n"
                    << monkey.Report();
  std::printf("monkey: seed %u: %s\n", seed, monkey.C.Text().c_str());
  // The run must reach the places it is meant to shake.
  EXPECT_GT(monkey.C.PickUps, 0);
  EXPECT_GT(monkey.C.Results, 0);
}

}  // namespace
