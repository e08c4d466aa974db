/*
 * Drives the real main window by keys, menu actions and direct session calls, then checks the menu
 * items, the table's pixels and the dialogs that follow. Each test builds its own window, shown
 * and active before any input is sent, so no round or level carries over between tests. Input
 * reaches the session, which changes the game and repaints its table surface; the tests compare
 * that surface with a fresh repaint or the bare table picture. An answer to a modal dialog is
 * queued before the call that opens it, because the checks after that call need the dialog closed.
 */
#include "ui/mainwin.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "platform/surface.h"
#include "tests/ui/modal_answer.h"
#include "ui/about.h"
#include "ui/results.h"

namespace {

struct TWindow {
  TMainwin Mainwin{12345};
  TWindow() {
    Mainwin.CreateDialogs();
    Mainwin.show();
    Mainwin.activateWindow();
    // Keys sent as shortcuts need an active window. EXPECT is used because gtest's ASSERT macros
    // cannot stand in a constructor; a failure here is recorded and the test runs on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Mainwin));
  }
  // Idle: NewGame, CPULevel, HelpMenu enabled, StopGame not; Playing the reverse.
  bool Idle() const {
    // The two states are tested separately rather than as opposites. With New Game and Stop Game
    // both enabled, say, both come out false: the check below fails, and the false returned does
    // not mean playing.
    const bool idle = Mainwin.Item(TMenuId::NewGame)->isEnabled() &&
                      !Mainwin.Item(TMenuId::StopGame)->isEnabled() &&
                      Mainwin.CPULevel->menuAction()->isEnabled() &&
                      Mainwin.HelpMenu->menuAction()->isEnabled();
    const bool playing = !Mainwin.Item(TMenuId::NewGame)->isEnabled() &&
                         Mainwin.Item(TMenuId::StopGame)->isEnabled() &&
                         !Mainwin.CPULevel->menuAction()->isEnabled() &&
                         !Mainwin.HelpMenu->menuAction()->isEnabled();
    EXPECT_TRUE(idle || playing) << "menu items in a mixed state";
    return idle;
  }
  // Gives the one ticked level, 0 when none is ticked and -1 when several are: with 3 and 7
  // ticked, the value goes from 3 to -1 and stays there.
  int TickedLevel() const {
    int ticked = 0;
    for (int n = 1; n <= 10; ++n)
      if (Mainwin.Item(LevelItem(n))->isChecked()) ticked = ticked ? -1 : n;
    return ticked;
  }
  void Key(QKeyCombination keys) {
    QTest::keyClick(&Mainwin, keys.key(), keys.keyboardModifiers());
  }
  // The table surface equals a fresh repaint of the game's state.
  bool TableIsFresh() {
    // The copy has to come before FormPaint, which repaints the surface being checked. The call
    // leaves the repainted surface behind, so only the first call after a change can catch a stale
    // one.
    const TBitmap before = Mainwin.Session.TableSurface;
    Mainwin.Session.FormPaint();
    return Mainwin.Session.TableSurface == before;
  }
};

TEST(Mainwin, StartsIdleCentredWithLevelOneTickedAndABareTable) {
  TWindow w;
  EXPECT_EQ(w.Mainwin.windowTitle(), "Quorvane for Windows");
  EXPECT_EQ(w.Mainwin.Table->size(), QSize(612, 413));
  EXPECT_TRUE(w.Idle());
  EXPECT_EQ(w.TickedLevel(), 1);
  // Slowness runs against the level, as 11 minus the level in the cases tested here: level 1 gives
  // 10, level 5 gives 6 and level 10 gives 1.
  EXPECT_EQ(w.Mainwin.Session.Game.CpuSlowness, 10);
  EXPECT_FALSE(w.Mainwin.Session.Game.Running);
  const TBitmap& table = w.Mainwin.Session.Pictures.TableImage;
  // Compares the whole surface, 612 by 413 pixels of four bytes each.
  EXPECT_EQ(0, std::memcmp(w.Mainwin.Session.TableSurface.Data(), table.Data(), 612 * 413 * 4));
}

TEST(Mainwin, MenuCaptionsAndShownShortcuts) {
  TWindow w;
  struct {
    QAction* item;
    const char* text;
    QKeySequence keys;
  } cases[] = {
      {w.Mainwin.Item(TMenuId::NewGame), "&New Game\tF2", QKeySequence(Qt::Key_F2)},
      {w.Mainwin.Item(TMenuId::StopGame), "&Stop Game\tStrg+F2",
       QKeySequence(Qt::CTRL | Qt::Key_F2)},
      {w.Mainwin.Item(TMenuId::Exit1), "E&xit", QKeySequence()},
      {w.Mainwin.Item(LevelItem(1)), "&1\tStrg+1", QKeySequence(Qt::CTRL | Qt::Key_1)},
      {w.Mainwin.Item(LevelItem(9)), "&9\tStrg+9", QKeySequence(Qt::CTRL | Qt::Key_9)},
      {w.Mainwin.Item(LevelItem(10)), "1&0\tStrg+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
      {w.Mainwin.Item(TMenuId::About1), "&About", QKeySequence()},
  };
  // The menu shows the caption, then the shortcut as Qt writes it.
  for (const auto& c : cases) {
    // The action's text holds the caption alone, so the expected string is put together here:
    // "&Stop Game", a tab, then "Strg+F2".
    const QString shown =
        c.keys.isEmpty()
            ? c.item->text()
            : c.item->text() + '\t' + c.item->shortcut().toString(QKeySequence::NativeText);
    EXPECT_EQ(shown, QString::fromUtf8(c.text));
    // Compares the key itself, whatever language its name is written in.
    EXPECT_EQ(c.item->shortcut(), c.keys) << c.text;
  }
  EXPECT_EQ(w.Mainwin.GameMenu->title(), "&Game");
  EXPECT_EQ(w.Mainwin.CPULevel->title(), "&CPU Level");
  EXPECT_EQ(w.Mainwin.HelpMenu->title(), "&Help");
}

TEST(Mainwin, ShortcutsActOnlyInTheirState) {
  TWindow w;
  w.Key(Qt::CTRL | Qt::Key_F2);  // Idle: nothing to stop
  EXPECT_TRUE(w.Idle());

  w.Key(Qt::CTRL | Qt::Key_5);
  EXPECT_EQ(w.TickedLevel(), 5);
  EXPECT_EQ(w.Mainwin.Session.Game.CpuSlowness, 6);

  w.Key(Qt::Key_F2);
  EXPECT_FALSE(w.Idle());
  EXPECT_TRUE(w.Mainwin.Session.Game.Running);
  EXPECT_TRUE(w.TableIsFresh());

  // Kept to show that the second F2 changes nothing: a new deal would alter the picture.
  const TBitmap dealt = w.Mainwin.Session.TableSurface;
  w.Key(Qt::Key_F2);  // Playing: F2 deals nothing new
  EXPECT_TRUE(w.Mainwin.Session.TableSurface == dealt);
  w.Key(Qt::CTRL | Qt::Key_8);  // Playing: the level stays
  EXPECT_EQ(w.TickedLevel(), 5);
  EXPECT_EQ(w.Mainwin.Session.Game.CpuSlowness, 6);
  // trigger() involves no key press, so the level must hold without help from the shortcut
  // handling.
  w.Mainwin.Item(LevelItem(3))->trigger();  // however the item is reached
  EXPECT_EQ(w.TickedLevel(), 5);
  EXPECT_EQ(w.Mainwin.Session.Game.CpuSlowness, 6);

  w.Key(Qt::CTRL | Qt::Key_F2);
  EXPECT_TRUE(w.Idle());
  EXPECT_FALSE(w.Mainwin.Session.Game.Running);
  EXPECT_EQ(0, std::memcmp(w.Mainwin.Session.TableSurface.Data(),
                           w.Mainwin.Session.Pictures.TableImage.Data(), 612 * 413 * 4));

  w.Key(Qt::CTRL | Qt::Key_0);
  EXPECT_EQ(w.TickedLevel(), 10);
  EXPECT_EQ(w.Mainwin.Session.Game.CpuSlowness, 1);
}

TEST(Mainwin, AboutOpensCentredOverTheMovedWindow) {
  TWindow w;
  w.Mainwin.move(37, 91);
  QRect aboutFrame;
  // The frame is recorded while the box is open, then Return closes it so that About1Click can
  // come back.
  AnswerNextModal([&](QWidget* modal) {
    aboutFrame = modal->frameGeometry();
    QTest::keyClick(modal, Qt::Key_Return);
  });
  w.Mainwin.Session.About1Click();
  const QRect main = w.Mainwin.frameGeometry();
  EXPECT_FALSE(w.Mainwin.About->isVisible());
  // Centring is on the outer frames, with the half rounded down: a 301 wide box over a 620 wide
  // window starts 159 in.
  EXPECT_EQ(aboutFrame.left(), main.left() + (main.width() - aboutFrame.width()) / 2);
  EXPECT_EQ(aboutFrame.top(), main.top() + (main.height() - aboutFrame.height()) / 2);
}

// The computer players alone finish a round at level 10: Results first, then
// the question; Yes deals the next round with the totals kept.
TEST(Mainwin, ARoundPlayedByTheComputersEndsWithResultsThenTheQuestion) {
  TWindow w;
  w.Mainwin.Session.LevelClick(10);
  w.Mainwin.Session.NewGameClick();
  QStringList shown;
  QString winnerShown;
  AnswerNextModal([&](QWidget* modal) {
    shown << modal->windowTitle();
    winnerShown = w.Mainwin.Results->Winner->text();
    EXPECT_FALSE(w.Mainwin.Session.Game.Running);
    EXPECT_TRUE(w.TableIsFresh());  // the bare table behind the dialog
    QTest::keyClick(modal, Qt::Key_Return);
    // Queued from within the answer to Results, so it is in place for the question that comes
    // next.
    AnswerNextModal([&](QWidget* question) {
      shown << question->windowTitle();
      QTest::keyClick(question, Qt::Key_Return);  // "&Ja" is the default
    });
  });
  int ticks = 0;
  // Calls the timer's handler directly instead of waiting for real time. The limit turns a round
  // that never ends into a failure instead of a hang.
  while (w.Mainwin.Session.Game.Rounds == 0 && ticks < 20000) {
    w.Mainwin.Session.CPUMoveTimerTimer();
    ++ticks;
  }
  ASSERT_EQ(w.Mainwin.Session.Game.Rounds, 1) << "no round ended in " << ticks << " ticks";
  EXPECT_EQ(shown, QStringList({"Results", QString::fromUtf8("Bestätigen")}));
  // Player 1 is the human, who makes no move here, so the winner must be one of players 2 to 4.
  EXPECT_GE(winnerShown.toInt(), 2);
  EXPECT_TRUE(w.Mainwin.Session.Game.Running);
  EXPECT_FALSE(w.Idle());
  EXPECT_TRUE(w.TableIsFresh());
  int32_t totals = 0;
  for (int p = 1; p <= 4; ++p) totals += w.Mainwin.Session.Game.Players[p].TotalPoints;
  // The next round is already running, so a sum other than 0 shows that Yes did not clear the
  // totals.
  EXPECT_NE(totals, 0);
}

TEST(Mainwin, ExitClosesTheWindowAtOnceDuringARound) {
  TWindow w;
  w.Mainwin.Session.NewGameClick();
  // No dialog answer is queued: the window has to close without asking anything.
  w.Mainwin.Session.Exit1Click();
  EXPECT_FALSE(w.Mainwin.isVisible());
}

// The ring is painted over the table widget, never into the table's bitmap,
// and a screen reader hears the place through the accessible focus, which
// moves to the place under the cursor named with what the key said.
TEST(Mainwin, TheTableTakesItsKeysAndSaysWhereTheCursorIs) {
  TWindow w;
  TSurfaceWidget* table = w.Mainwin.Table;
  TSession& s = w.Mainwin.Session;
  // Call only after a key has made a place speak; until then FocusedPart is -1 and names no place.
  const auto said = [&] {
    return table->AccessiblePart(table->FocusedPart())->text(QAccessible::Name);
  };
  // Samples the ring's colour two pixels left of a place and 30 below its top, ignoring alpha. For
  // the place at (120, 10) that is pixel (118, 40), the one read from the session's bitmap below.
  const auto ringShown = [&](int x, int y) {
    return (table->grab().toImage().pixel(x - 2, y + 30) & 0xffffffu) == 0xffe000u;
  };
  w.Key(Qt::Key_Right);  // no round: not the table's
  EXPECT_FALSE(ringShown(10, 10));
  w.Key(Qt::Key_F2);
  ASSERT_TRUE(s.Game.Running);
  w.Key(Qt::Key_3);
  EXPECT_TRUE(ringShown(120, 10));
  EXPECT_NE(s.TableSurface.Pixel(118, 40) & 0xffffffu, 0xffe000u);
  EXPECT_TRUE(said().startsWith("Row 1: "));

  w.Key(Qt::Key_Return);
  w.Key(Qt::Key_Down);
  EXPECT_TRUE(s.Game.Dragging);
  // The picked-up card travels with the cursor, so its x is now that of pile 3.
  EXPECT_EQ(s.Game.DragX, PilePos[3].x);
  EXPECT_TRUE(ringShown(PilePos[3].x, PilePos[3].y));
  EXPECT_FALSE(ringShown(120, 10));
  w.Key(Qt::Key_Escape);
  EXPECT_FALSE(s.Game.Dragging);
  EXPECT_TRUE(said().endsWith(" back to row 1."));
  EXPECT_TRUE(w.TableIsFresh());

  // The menu's shortcuts are untouched: Ctrl+F2 stops, and the ring goes.
  w.Key(Qt::CTRL | Qt::Key_F2);
  EXPECT_FALSE(s.Game.Running);
  // Escape put the card back but left the cursor on pile 3, so that is where a leftover ring would
  // show.
  EXPECT_FALSE(ringShown(PilePos[3].x, PilePos[3].y));
}

}  // namespace
