/*
 * Draws a replacement title bar as an ordinary child widget and fits it into three kinds of
 * window. The strip listens to its window through an event filter, repaints when the title or
 * activation changes, and turns mouse presses into a system move, a close or a minimise. The Add
 * functions differ in how they make room: moving fixed controls down, stacking the strip above the
 * menu bar in a new menu widget, or enlarging the contents margin.
 */
#include "platform/title_strip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace TitleStrip {
namespace {

constexpr int Height = 22;

class TStrip : public QWidget {
 public:
  TStrip(QWidget& window, bool buttons) : Window(window), Buttons(buttons) {
    setFixedHeight(Height);
    // The caption and the active look follow the window.
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The parent test holds for the two dialog cases. In the main window the strip's parent is the
    // widget holding the menu bar, and that widget's layout sets the width.
    if (watched == &Window &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ActivationChange))
      update();
    // A strip laid over a dialog, outside any layout, keeps the dialog's width.
    if (watched == &Window && event->type() == QEvent::Resize && parentWidget() == &Window)
      setGeometry(0, 0, Window.width(), Height);
    // The filter only observes; returning true would keep these events from the window itself.
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool active = Window.isActiveWindow();
    p.fillRect(rect(), palette().color(active ? QPalette::Highlight : QPalette::Mid));
    const QColor ink = palette().color(active ? QPalette::HighlightedText : QPalette::Window);
    QFont caption = font();
    caption.setPixelSize(12);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(ink);
    // The room of the two buttons is left free on both sides, so the caption stays centred on the
    // whole strip: at width 400 it gets 312 pixels from 44, with its middle at 200.
    const int buttonsWidth = Buttons ? 2 * Height : 0;
    p.drawText(QRect(buttonsWidth, 0, width() - 2 * buttonsWidth, Height), Qt::AlignCenter,
               Window.windowTitle());
    if (!Buttons) return;
    p.setPen(QPen(ink, 2));
    const QRect minimise = MinimiseBox().adjusted(5, 5, -5, -5);
    p.drawLine(minimise.bottomLeft(), minimise.bottomRight());
    const QRect close = CloseBox().adjusted(5, 5, -5, -5);
    p.drawLine(close.topLeft(), close.bottomRight());
    p.drawLine(close.bottomLeft(), close.topRight());
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // A press on a button is only remembered; the release acts, and only inside the same box, so
    // sliding off cancels it. A left press anywhere else starts the move.
    Pressed = !Buttons                     ? None
              : CloseBox().contains(at)    ? Close
              : MinimiseBox().contains(at) ? Minimise
                                           : None;
    if (Pressed == None && Window.windowHandle()) Window.windowHandle()->startSystemMove();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const TButton released = Pressed;
    Pressed = None;
    if (released == Close && CloseBox().contains(at)) Window.close();
    if (released == Minimise && MinimiseBox().contains(at)) Window.showMinimized();
  }

 private:
  enum TButton { None, Minimise, Close };

  QRect CloseBox() const { return QRect(width() - Height, 0, Height, Height); }
  // Both boxes are squares as high as the strip, counted from its right edge: at width 400 close
  // starts at 378 and minimise at 356.
  QRect MinimiseBox() const { return CloseBox().translated(-Height, 0); }

  QWidget& Window;
  const bool Buttons;
  TButton Pressed = None;
};

}  // namespace

bool Wanted() { return QGuiApplication::platformName().startsWith("wayland"); }

void DropQtFrame(QWidget& window) {
  // The strip has the buttons: Qt keeps its frame for a window that asks for
  // any of them, so only the window's type stays.
  window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
}

void AddToForm(QWidget& form) {
  // The controls are collected before the strip exists, or it would be moved down with them.
  // Direct children suffice, since deeper ones move with their parents.
  const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* control : controls) control->move(control->pos() + QPoint(0, Height));
  form.setFixedSize(form.width(), form.height() + Height);
  auto* strip = new TStrip(form, false);
  strip->setParent(&form);
  strip->setGeometry(0, 0, form.width(), Height);
  strip->show();
}

void AddToMainWindow(QWidget& window) {
  auto* main = qobject_cast<QMainWindow*>(&window);
  if (!main) return;
  QWidget* menuBar = main->menuWidget();
  auto* top = new QWidget;
  auto* column = new QVBoxLayout(top);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new TStrip(window, true));
  // QMainWindow deletes the menu widget it replaces, later; the menu bar
  // goes on under the strip instead.
  main->setMenuWidget(top);
  if (menuBar) {
    // setMenuWidget has hidden the old bar and queued its deletion, so this must come after that
    // call and before the event loop runs again. The bar then needs its own show().
    QCoreApplication::removePostedEvents(menuBar, QEvent::DeferredDelete);
    column->addWidget(menuBar);
    menuBar->show();
  }
}

void AddToLaidOutDialog(QWidget& dialog) {
  auto* strip = new TStrip(dialog, false);
  strip->setParent(&dialog);
  const QMargins margins = dialog.contentsMargins();
  // The strip is not part of the layout, so the layout is kept off it by the margin alone: a top
  // margin of 0 becomes 22. Later width changes reach the strip through its event filter.
  dialog.setContentsMargins(margins.left(), margins.top() + Height, margins.right(),
                            margins.bottom());
  strip->setGeometry(0, 0, dialog.width(), Height);
  strip->show();
}

}  // namespace TitleStrip
