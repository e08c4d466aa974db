// The game's window on a scaled screen: the same logical size, the table
// shown crisply under the menu bar, and the human's places picked up where
// the screen shows them.
#include "ui/mainwin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <utility>
#include <vector>

#include "display/layout.h"
#include "platform/surface.h"
#include "tests/hidpi/screen.h"

namespace {

class ScaledWindow : public ::testing::Test {
 protected:
  TMainwin Mainwin{12345};
  TGame& Game = Mainwin.Session.Game;
  // The window's device pixels that show each table column and row.
  std::vector<std::vector<int>> Columns, Rows;

  void SetUp() override {
    Mainwin.CreateDialogs();
    Mainwin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mainwin));
    Mainwin.CPUMoveTimer->blockSignals(true);
    ReadWhereTablePixelsAre();
    Mainwin.Session.NewGameClick();
    QApplication::processEvents();
  }

  // Shows a table whose pixels name themselves and notes where each one
  // appears on the window, then the game's own picture again.
  void ReadWhereTablePixelsAre() {
    Paint(Mainwin.Session.TableSurface);
    Mainwin.Table->update();
    QApplication::processEvents();
    const QImage shown = Presented(*Mainwin.Table);
    const QPointF corner = DeviceCorner(*Mainwin.Table);
    const int middleU = static_cast<int>(corner.x() + TableWidth / 2 * ratio());
    const int middleV = static_cast<int>(corner.y() + TableHeight / 2 * ratio());
    Columns.assign(TableWidth, {});
    Rows.assign(TableHeight, {});
    for (int u = 0; u < shown.width(); ++u) {
      const QPoint t = Decode(shown.pixel(u, middleV), TableWidth, TableHeight);
      if (t.x() >= 0) Columns[static_cast<size_t>(t.x())].push_back(u);
    }
    for (int v = 0; v < shown.height(); ++v) {
      const QPoint t = Decode(shown.pixel(middleU, v), TableWidth, TableHeight);
      if (t.y() >= 0) Rows[static_cast<size_t>(t.y())].push_back(v);
    }
    Mainwin.Session.FormPaint();
    QApplication::processEvents();
  }

  qreal ratio() const { return Mainwin.Table->devicePixelRatioF(); }

  // A pointer in the middle of a device pixel that shows table pixel (x, y).
  QPointF On(int x, int y) const {
    const auto& us = Columns[static_cast<size_t>(x)];
    const auto& vs = Rows[static_cast<size_t>(y)];
    EXPECT_FALSE(us.empty() || vs.empty()) << "table pixel " << x << "," << y << " not shown";
    if (us.empty() || vs.empty()) return {};
    return PointerAt(*Mainwin.Table, us[us.size() / 2], vs[vs.size() / 2]) +
           QPointF(0.5, 0.5) / ratio();
  }

  // At a whole-number scale a pointer on the logical point (x, y) rests on a
  // device pixel that shows table pixel (x, y); QTest takes it there through
  // the window system as a mouse would. At a fractional scale the event goes
  // to the table directly, from inside the device pixel.
  void Mouse(QEvent::Type type, int x, int y) {
    if (ratio() == std::floor(ratio())) {
      const QPointF device = DeviceCorner(*Mainwin.Table) + QPointF(x, y) * ratio();
      EXPECT_EQ(Columns[static_cast<size_t>(x)].front(), std::lround(device.x()));
      EXPECT_EQ(Rows[static_cast<size_t>(y)].front(), std::lround(device.y()));
      if (type == QEvent::MouseButtonPress)
        QTest::mousePress(Mainwin.Table, Qt::LeftButton, {}, QPoint(x, y));
      else if (type == QEvent::MouseButtonRelease)
        QTest::mouseRelease(Mainwin.Table, Qt::LeftButton, {}, QPoint(x, y));
      else
        QTest::mouseMove(Mainwin.Table, QPoint(x, y));
      return;
    }
    const QPointF at = On(x, y);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, Mainwin.Table->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Mainwin.Table, &event);
  }
  void Press(int x, int y) { Mouse(QEvent::MouseButtonPress, x, y); }
  void Move(int x, int y) { Mouse(QEvent::MouseMove, x, y); }
  void Release(int x, int y) { Mouse(QEvent::MouseButtonRelease, x, y); }

  // Every device pixel of the table shows its table pixel's present colour.
  int StalePixels() {
    QApplication::processEvents();
    const QImage shown = Presented(*Mainwin.Table);
    int stale = 0;
    for (int y = 0; y < TableHeight; ++y)
      for (int v : Rows[static_cast<size_t>(y)])
        for (int x = 0; x < TableWidth; ++x)
          for (int u : Columns[static_cast<size_t>(x)])
            stale += (shown.pixel(u, v) | 0xff000000u) != Mainwin.Session.TableSurface.Pixel(x, y);
    return stale;
  }
};

TEST_F(ScaledWindow, KeepsItsLogicalSizeAndShowsEveryTablePixel) {
  EXPECT_EQ(Mainwin.Table->size(), QSize(TableWidth, TableHeight));
  const qreal r = ratio();
  for (int x = 0; x < TableWidth; ++x) {
    const auto n = static_cast<int>(Columns[static_cast<size_t>(x)].size());
    EXPECT_GE(n, static_cast<int>(std::floor(r)) - (x == 0 ? 1 : 0)) << "column " << x;
    EXPECT_LE(n, static_cast<int>(std::ceil(r)) + 1) << "column " << x;
  }
  for (int y = 0; y < TableHeight; ++y) {
    const auto n = static_cast<int>(Rows[static_cast<size_t>(y)].size());
    EXPECT_GE(n, 1) << "row " << y;
    EXPECT_LE(n, static_cast<int>(std::ceil(r)) + 1) << "row " << y;
  }
  EXPECT_EQ(StalePixels(), 0);
}

// Each of the human's five places is hit on its whole box, both far corners
// included, and a card taken up and let go where it was goes back.
TEST_F(ScaledWindow, ClickingTheHumansPlacesPicksUpTheirCards) {
  for (uint16_t slot = 1; slot <= 5; ++slot) {
    const TPos p = SlotPos[1][slot];
    for (auto [x, y] :
         {std::pair{p.x, p.y}, {p.x + CardWidth, p.y + CardHeight}, {p.x + 22, p.y + 30}}) {
      Press(x, y);
      EXPECT_TRUE(Game.Dragging) << "slot " << slot << " at " << x << "," << y;
      EXPECT_EQ(Game.DragSource, slot) << x << "," << y;
      EXPECT_EQ(Game.DragCard, Game.OfferedCard(1, slot));
      Release(x, y);
      EXPECT_FALSE(Game.Dragging);
    }
  }
  // Just beside the boxes, and on a computer player's place: nothing.
  for (auto [x, y] : {std::pair{56, 40}, {60, 40}, {30, 71}, {9, 40}, {140, 9}, {360, 40}}) {
    Press(x, y);
    EXPECT_FALSE(Game.Dragging) << x << "," << y;
    Release(x, y);
  }
  EXPECT_EQ(Game.PileCount, 0);
  EXPECT_EQ(StalePixels(), 0);
}

// A one carried across the table in steps and dropped in the middle starts
// a pile; the held card leaves no trail on the screen.
TEST_F(ScaledWindow, ADraggedOneStartsAPileAndLeavesNoTrail) {
  TPlayer& human = Game.Players[1];
  // Put a one in the first row place by swapping it with its stock card, so
  // the human still holds each of its cards once.
  for (int i = 1; i <= human.StockCount && !IsOne(human.Row[1]); ++i)
    if (IsOne(human.Stock[i])) std::swap(human.Stock[i], human.Row[1]);
  ASSERT_TRUE(IsOne(human.Row[1]));
  const uint16_t one = human.Row[1];
  Mainwin.Session.FormPaint();

  Press(140, 40);
  ASSERT_TRUE(Game.Dragging);
  for (int step = 1; step <= 12; ++step) {
    Move(140 + 23 * step, 40 + 14 * step);
    EXPECT_EQ(StalePixels(), 0) << "step " << step;
  }
  Release(140 + 23 * 12, 40 + 14 * 12);
  EXPECT_FALSE(Game.Dragging);
  EXPECT_EQ(Game.PileCount, 1);
  EXPECT_EQ(Game.Piles[1], one);
  EXPECT_NE(human.Row[1], one);
  EXPECT_EQ(StalePixels(), 0);
}

}  // namespace
