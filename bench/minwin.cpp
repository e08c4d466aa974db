// The floor for the real program's start-up, memory and idle costs: the least
// Qt 6 Widgets window of the same shape, a menu bar over a 612 x 413 widget.
//   minwin              does nothing once shown
//   minwin --timer      also runs a bare 250 ms timer
//   minwin --repaint    also repaints all of itself every 250 ms
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

class TArea : public QWidget {
 public:
  TArea() {
    setFixedSize(612, 413);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 128, 0)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Minimal window");
  window.menuBar()->addMenu("&Game")->addAction("E&xit", &window, &QWidget::close);
  window.menuBar()->addMenu("&Help")->addAction("&About");
  auto* area = new TArea;
  window.setCentralWidget(area);

  QTimer timer;
  timer.setInterval(250);
  const bool repaint = argc > 1 && !std::strcmp(argv[1], "--repaint");
  if (repaint || (argc > 1 && !std::strcmp(argv[1], "--timer"))) {
    if (repaint) QObject::connect(&timer, &QTimer::timeout, area, [area] { area->update(); });
    timer.start();
  }
  window.show();
  return app.exec();
}
