// The table surface on a scaled screen: crisp blocks, no seams after partial
// updates, and the pointer reported as the table pixel it rests on.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <random>
#include <vector>

#include "tests/hidpi/screen.h"

namespace {

constexpr int W = 612;
constexpr int H = 413;

struct TCodedTable {
  TBitmap Bitmap{W, H};
  TSurfaceWidget Widget{Bitmap};
  TCodedTable() {
    Paint(Bitmap);
    Widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Widget));
    QApplication::processEvents();
  }
  qreal Ratio() const { return Widget.devicePixelRatioF(); }
};

// The table column each device column shows, read off the picture's first
// row, and the same for rows; -1 where a pixel names no table pixel.
struct TMapping {
  std::vector<int> Column, Row;
};

TMapping ReadMapping(const QImage& shown) {
  TMapping m;
  for (int u = 0; u < shown.width(); ++u) m.Column.push_back(Decode(shown.pixel(u, 0), W, H).x());
  for (int v = 0; v < shown.height(); ++v) m.Row.push_back(Decode(shown.pixel(0, v), W, H).y());
  return m;
}

// Nearest-neighbour blocks: starting at 0, ending at the last pixel, every
// table pixel shown by floor(ratio) or ceil(ratio) device pixels in a row,
// the last one by one more at most where the window rounds its size up.
void ExpectEvenBlocks(const std::vector<int>& shown, int pixels, qreal ratio, const char* what) {
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0) << what;
  EXPECT_EQ(shown.back(), pixels - 1) << what;
  const int fewest = static_cast<int>(std::floor(ratio));
  const int most = static_cast<int>(std::ceil(ratio));
  size_t start = 0;
  for (size_t i = 1; i <= shown.size(); ++i) {
    if (i < shown.size() && shown[i] == shown[start]) continue;
    const int run = static_cast<int>(i - start);
    const bool last = i == shown.size();
    if (!last) {
      ASSERT_EQ(shown[i], shown[start] + 1) << what << " skips or goes back at device pixel " << i;
      if (start > 0) {
        EXPECT_GE(run, fewest) << what << " pixel " << shown[start];
      }
    }
    EXPECT_LE(run, last ? most + 1 : most) << what << " pixel " << shown[start];
    start = i;
  }
}

TEST(ScaledSurface, EveryDevicePixelShowsOneTablePixelInEvenBlocks) {
  TCodedTable t;
  const QImage shown = Presented(t.Widget);
  const qreal ratio = t.Ratio();
  ASSERT_GE(shown.width(), std::lround(W * ratio));
  ASSERT_GE(shown.height(), std::lround(H * ratio));
  const TMapping m = ReadMapping(shown);
  ExpectEvenBlocks(m.Column, W, ratio, "columns");
  ExpectEvenBlocks(m.Row, H, ratio, "rows");
  // No blur and no seam anywhere: each pixel is the code of its column and row.
  int wrong = 0;
  for (int v = 0; v < shown.height(); ++v)
    for (int u = 0; u < shown.width(); ++u)
      wrong += Decode(shown.pixel(u, v), W, H) != QPoint(m.Column[u], m.Row[v]);
  EXPECT_EQ(wrong, 0);
}

// Many small changes presented by partial updates, some merged into one
// paint: afterwards every device pixel shows its table pixel's new colour,
// as a paint of the whole table would.
TEST(ScaledSurface, PartialUpdatesLeaveNoSeams) {
  TCodedTable t;
  const TMapping m = ReadMapping(Presented(t.Widget));
  std::mt19937 rng(7);
  for (int k = 0; k < 300; ++k) {
    const int x = static_cast<int>(rng() % (W - 1));
    const int y = static_cast<int>(rng() % (H - 1));
    const int w = 1 + static_cast<int>(rng() % std::min(47u, static_cast<unsigned>(W - x)));
    const int h = 1 + static_cast<int>(rng() % std::min(62u, static_cast<unsigned>(H - y)));
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx)
        t.Bitmap.SetPixel(xx, yy, t.Bitmap.Pixel(xx, yy) ^ ChangedBit);
    t.Bitmap.Listener->Changed(x, y, w, h);
    if (k % 4 == 3) QApplication::processEvents();
  }
  QApplication::processEvents();
  const QImage shown = Presented(t.Widget);
  int stale = 0;
  for (int v = 0; v < static_cast<int>(m.Row.size()); ++v)
    for (int u = 0; u < static_cast<int>(m.Column.size()); ++u)
      stale += (shown.pixel(u, v) | 0xff000000u) != t.Bitmap.Pixel(m.Column[u], m.Row[v]);
  EXPECT_EQ(stale, 0) << "device pixels that do not show their table pixel's colour";
}

// A move with the left button held, as in a drag: the table does not track
// a pointer with no button down.
void SendMove(QWidget& widget, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
}

// A pointer resting anywhere in a device pixel, on its corner as X reports
// it or inside it as Wayland can, is reported as the table pixel shown there.
TEST(ScaledSurface, ThePointerGetsTheTablePixelItRestsOn) {
  TCodedTable t;
  const QImage shown = Presented(t.Widget);
  QPoint got;
  t.Widget.OnMouseMove = [&](int x, int y) { got = {x, y}; };
  int wrong = 0, tried = 0;
  auto check = [&](int u, int v) {
    const QPoint want = Decode(shown.pixel(u, v), W, H);
    for (QPointF inside : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(0.99, 0.99)}) {
      const qreal ratio = t.Ratio();
      SendMove(t.Widget, PointerAt(t.Widget, u, v) + inside / ratio);
      ++tried;
      if (got != want) {
        if (++wrong <= 5)
          ADD_FAILURE() << "device pixel " << u << "," << v << " + " << inside.x() << " shows "
                        << want.x() << "," << want.y() << " but the pointer got " << got.x() << ","
                        << got.y();
      }
    }
  };
  for (int u = 0; u < shown.width(); ++u)
    for (int v : {0, 1, 2, 13, shown.height() / 2, shown.height() - 1}) check(u, v);
  for (int v = 0; v < shown.height(); ++v)
    for (int u : {0, 1, 2, 13, shown.width() / 2, shown.width() - 1}) check(u, v);
  EXPECT_EQ(wrong, 0) << "of " << tried;
}

// Past the table's edge, as during a drag that leaves the window, the
// pointer is reported off the table, on the side it went out.
TEST(ScaledSurface, APointerOffTheTableIsReportedOffIt) {
  TCodedTable t;
  QPoint got;
  t.Widget.OnMouseMove = [&](int x, int y) { got = {x, y}; };
  SendMove(t.Widget, QPointF(-5, -3));
  EXPECT_LT(got.x(), 0);
  EXPECT_LT(got.y(), 0);
  SendMove(t.Widget, QPointF(W + 4, H + 7));
  EXPECT_GT(got.x(), W - 1);
  EXPECT_GT(got.y(), H - 1);
  SendMove(t.Widget, QPointF(-40, 20));
  EXPECT_LE(got.x(), -39);
  EXPECT_EQ(got.y(),
            Decode(Presented(t.Widget).pixel(0, static_cast<int>(20 * t.Ratio())), W, H).y());
}

}  // namespace
