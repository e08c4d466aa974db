// One scripted session on the real window, short enough to run under
// valgrind (scripts/valgrind_session.sh): start, New Game by its key, drags
// that land and drags that go back, stock turns, computer moves until a
// round ends, the Results dialog and the question answered, then Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "display/layout.h"
#include "platform/surface.h"
#include "tests/ui/modal_answer.h"
#include "tests/ui/shell_checks.h"
#include "ui/mainwin.h"
#include "ui/results.h"

namespace {

constexpr int GripX = 20;
constexpr int GripY = 30;

QPoint Grip(uint16_t slot) { return {SlotPos[1][slot].x + GripX, SlotPos[1][slot].y + GripY}; }

TEST(Session, NewGameDragsARoundToItsEndAndExit) {
  TMainwin w(20240611);
  w.CreateDialogs();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The computers move on this test's ticks only, so the session is the same
  // on every run and under valgrind's slowness.
  w.CPUMoveTimer->blockSignals(true);
  checks::TPictureCheck fresh(w.Session.Pictures);
  auto check = [&](const char* when) {
    checks::TFaults f;
    checks::CheckModel(w.Session.Game, f);
    checks::CheckShell(w, f);
    fresh.Check(w.Session, f);
    EXPECT_TRUE(f.Empty()) << when << ": " << f.Text;
  };

  // Results closes with Enter; the question is declined, which ends the game.
  QStringList dialogs;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    dialogs << modal->windowTitle();
    checks::TFaults f;
    checks::CheckModel(w.Session.Game, f);
    fresh.Check(w.Session, f);
    EXPECT_TRUE(f.Empty()) << "behind " << modal->windowTitle().toStdString() << ": " << f.Text;
    if (qobject_cast<QMessageBox*>(modal)) {
      ClickButton(modal, "&Nein");
    } else {
      PressKey(modal, Qt::Key_Return);
    }
  });
  answerer.start(1);

  QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
  QTest::keyClick(&w, Qt::Key_F2);
  ASSERT_TRUE(w.Session.Game.Running);
  check("dealt");

  // Carried over the table and dropped in the top band: it goes back.
  QTest::mousePress(w.Table, Qt::LeftButton, {}, Grip(Row2Slot));
  QTest::mouseMove(w.Table, QPoint(300, 200));
  QTest::mouseMove(w.Table, QPoint(-30, -40));
  check("carried off the table");
  QTest::mouseRelease(w.Table, Qt::LeftButton, {}, Grip(Row2Slot) + QPoint(0, 5));
  check("sent back");

  int ticks = 0;
  while (w.Session.Game.Rounds == 0 && ticks < 5000) {
    const TGame& g = w.Session.Game;
    uint16_t slot = NoSlot;
    for (uint16_t s = StockSlot; s <= Row3Slot; ++s)
      if (g.Fits(g.OfferedCard(1, s))) slot = s;
    if (slot != NoSlot) {
      // Carry the card through a few places to where it fits.
      const uint16_t card = g.OfferedCard(1, slot);
      const uint16_t pile = IsOne(card) ? 16 : g.HighestPileFor(card);
      const QPoint drop(PilePos[pile].x + GripX + 7, PilePos[pile].y + GripY - 9);
      QTest::mousePress(w.Table, Qt::LeftButton, {}, Grip(slot));
      QTest::mouseMove(w.Table, QPoint(400, 300));
      w.Session.CPUMoveTimerTimer();  // deferred until the next move
      ++ticks;
      // The deferred move may have taken the pile, or ended the round and
      // with it the drag; the release then lays nothing.
      QTest::mouseMove(w.Table, drop);
      QTest::mouseRelease(w.Table, Qt::LeftButton, {}, drop);
    } else if (ticks % 7 == 0) {
      QTest::mouseClick(w.Table, Qt::RightButton, {}, QPoint(30, 30));
    }
    w.Session.CPUMoveTimerTimer();
    ++ticks;
    if (ticks % 50 == 0) check("in play");
  }
  ASSERT_EQ(w.Session.Game.Rounds, 1) << "no round ended in " << ticks << " ticks";
  EXPECT_GT(w.Session.Game.Players[1].CardsPlayed, 0);
  ASSERT_EQ(dialogs.size(), 2);
  EXPECT_EQ(dialogs[0], "Results");
  EXPECT_FALSE(w.Session.Game.Running);
  check("game declined");

  w.Item(TMenuId::Exit1)->trigger();
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
