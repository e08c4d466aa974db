// One pointer move of a drag, end to end through Qt: a mouse-move event sent
// to the main window's table until the changed rectangle has been painted
// into the window's backing store. On the offscreen platform unless another
// is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <cstdint>
#include <string>

#include "bench/fixtures.h"
#include "bench/measure.h"
#include "display/layout.h"
#include "platform/surface.h"
#include "ui/mainwin.h"

namespace {

void StartQt() {
  static QApplication* app = nullptr;
  if (app) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorvane_bench";
  static char* argv[] = {name, nullptr};
  // Lives to the end of the run: a QApplication cannot be made twice.
  app = new QApplication(argc, argv);
}

// Counts the table's paint events and the pixels they cover.
class TPaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        Pixels += static_cast<int64_t>(r.width()) * r.height();
    }
    return false;
  }
  int64_t Paints = 0;
  int64_t Pixels = 0;
};

void Mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
           Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// Processes events until the table has been painted once more; false if it
// never is.
bool PaintDone(TPaintCounter& counter) {
  const int64_t before = counter.Paints;
  for (int spins = 0; spins < 10000; ++spins) {
    QCoreApplication::processEvents();
    if (counter.Paints != before) return true;
  }
  return false;
}

void BM_QtDragMove(benchmark::State& state) {
  StartQt();
  TMainwin win(7u);
  win.show();
  win.Session.NewGameClick();
  // The computer players hold still: each step then moves the held card
  // alone, and no tick can fall inside the timed loop.
  win.CPUMoveTimer->stop();
  TPaintCounter counter;
  win.Table->installEventFilter(&counter);
  if (!PaintDone(counter)) return state.SkipWithError("the table was never painted");

  const TPos place = SlotPos[1][Row1Slot];
  Mouse(win.Table, QEvent::MouseButtonPress, QPointF(place.x + 20, place.y + 20), Qt::LeftButton,
        Qt::LeftButton);
  if (!win.Session.Game.Dragging || !PaintDone(counter))
    return state.SkipWithError("no card was picked up");

  counter.Paints = 0;
  counter.Pixels = 0;
  int step = 0;
  bool presented = true;
  const double seconds = TimeLoop(state, [&] {
    // The same wobble over the piles as the drag step's case.
    step = (step + 1) & 7;
    Mouse(win.Table, QEvent::MouseMove, QPointF(200 + step * 3 + 20, 150 + step + 20), Qt::NoButton,
          Qt::LeftButton);
    presented = PaintDone(counter) && presented;
  });
  Mouse(win.Table, QEvent::MouseButtonRelease, QPointF(place.x + 20, place.y + 20), Qt::LeftButton,
        Qt::NoButton);
  if (!presented) return state.SkipWithError("a step was never painted");

  const double steps = static_cast<double>(state.iterations());
  const auto paintedBytes =
      static_cast<std::size_t>(static_cast<double>(counter.Pixels) / steps) * sizeof(uint32_t);
  ReportAgainstFloor(state, seconds, MemcpyFloor(DragStepBytes + paintedBytes, state.iterations()),
                     "memcpy of " + std::to_string(DragStepBytes + paintedBytes) +
                         " bytes: the drag step's and the painted rectangle's");
  state.counters["paints"] = static_cast<double>(counter.Paints) / steps;
  state.counters["painted_px"] = static_cast<double>(counter.Pixels) / steps;
}
BENCHMARK(BM_QtDragMove)->Name("Qt/mouse_move_to_paint");

}  // namespace
