#include "platform/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QWindow>
#include <QtMath>

#include "platform/title_strip.h"
#include "platform/x11_frame.h"

namespace {

// Which title bar a top-level window asks the window manager for.
X11::TFrameKind FrameKind(const QWidget& window) {
  return window.windowType() == Qt::Dialog ? X11::TFrameKind::Dialog : X11::TFrameKind::Main;
}

// At a scale factor a frame's few device pixels are a fraction of a logical
// one. The left and top are rounded up, so that a frame placed at a logical
// position never starts left of it or above it: a window as wide as the
// screen keeps its edge on the screen.
QMargins InLogicalPixels(const QMargins& device, const QWidget& window) {
  const qreal ratio = window.devicePixelRatioF();
  return QMargins(qCeil(device.left() / ratio), qCeil(device.top() / ratio),
                  qRound(device.right() / ratio), qRound(device.bottom() / ratio));
}

// The frame the window manager puts around the window. On X11 the manager is
// asked, also before the window is first shown, so that a window can be
// placed by its outer frame before it appears. Elsewhere Qt knows the frame
// once the window has been shown; a form never shown yet is foreseen from
// `like`.
QMargins FrameMargins(QWidget& window, const QWidget* like) {
  if (X11::Running()) {
    X11::SetFrameHints(window, FrameKind(window));
    if (const std::optional<QMargins> device = X11::FrameExtents(window))
      return InLogicalPixels(*device, window);
  }
  QMargins frame;
  if (window.windowHandle()) frame = window.windowHandle()->frameMargins();
  if (frame.isNull() && like && like->windowHandle()) frame = like->windowHandle()->frameMargins();
  return frame;
}

// Watches a game window for what the window manager does to it regardless of
// the hints: some managers still offer maximising or full screen (openbox
// offers both, and minimising on dialogs, whatever the hints say). A window of
// fixed size has no use for either, and a dialog minimised takes its owner
// with it, leaving a player without a taskbar nothing to bring back; each is
// undone as soon as it is reported. It also repeats the title bar's hints just
// before the window is mapped, in case Qt has rewritten them since, and on
// Wayland gives the window the game's own title strip in place of Qt's frame.
class TWindowGuard : public QObject {
 public:
  explicit TWindowGuard(QWidget& window) : QObject(&window), Window(window) {
    window.installEventFilter(this);
    if (TitleStrip::Wanted()) TitleStrip::DropQtFrame(window);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &Window) return false;
    if (event->type() == QEvent::Show && !event->spontaneous() && TitleStrip::Wanted() &&
        !HasStrip) {
      HasStrip = true;
      if (FrameKind(Window) == X11::TFrameKind::Main)
        TitleStrip::AddToMainWindow(Window);
      else if (qobject_cast<TForm*>(&Window))
        TitleStrip::AddToForm(Window);
      else
        TitleStrip::AddToLaidOutDialog(Window);
    }
    if (event->type() == QEvent::Show && !event->spontaneous() && X11::Running()) {
      X11::SetFrameHints(Window, FrameKind(Window));
      // Qt activates a modal dialog itself; the main window should take the
      // keyboard too, also where no manager gives it the focus. Asked before
      // the map, Qt activates the window as soon as it is mapped.
      if (FrameKind(Window) == X11::TFrameKind::Main) Window.activateWindow();
    }
    if (event->type() == QEvent::WindowStateChange) {
      Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;
      if (FrameKind(Window) == X11::TFrameKind::Dialog) refused |= Qt::WindowMinimized;
      if (Window.windowState() & refused)
        QMetaObject::invokeMethod(
            this,
            [this, refused] {
              const bool wasMinimized = Window.windowState() & Qt::WindowMinimized;
              Window.setWindowState(Window.windowState() & ~refused);
              if (wasMinimized) Window.activateWindow();
            },
            Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget& Window;
  bool HasStrip = false;
};

// Puts the main window back on the screen when the screen's size changes
// under it (an output unplugged, a resolution lowered) and its frame no
// longer lies within the screen: centred again, by the rule that placed it.
class TScreenWatch : public QObject {
 public:
  explicit TScreenWatch(QWidget& window) : QObject(&window), Window(window) {
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &TScreenWatch::Follow);
    Follow(QGuiApplication::primaryScreen());
  }

 private:
  void Follow(QScreen* screen) {
    disconnect(Watched);
    if (!screen) return;
    // Queued: the window manager and Qt see the change too, and may move the
    // window meanwhile.
    Watched = connect(screen, &QScreen::geometryChanged, this, &TScreenWatch::Check,
                      Qt::QueuedConnection);
    Check();
  }

  void Check() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !Window.isVisible() || (Window.windowState() & Qt::WindowMinimized)) return;
    const QRect whole = screen->geometry();
    const TRect frame = OuterFrame(Window);
    if (whole.contains(QRect(frame.Left, frame.Top, frame.Width, frame.Height))) return;
    MoveFrameTo(Window, CentredOnScreen({whole.x(), whole.y(), whole.width(), whole.height()},
                                        {frame.Width, frame.Height}));
  }

  QWidget& Window;
  QMetaObject::Connection Watched;
};

// A key held down as a dialog opens is the key that opened it, or the one
// before: the Enter that laid the last card of a round, say, goes on
// repeating into the Results it opened, whose default button Enter presses.
// While the dialog shows, a repeated key press reaches it only for a key
// first pressed there; the fresh press of any key goes through as ever. On
// X11 Qt flags only some repeats: the others arrive as a release and a press
// of the key at the very same server time, which no hand can do.
class TFreshKeys : public QObject {
 public:
  explicit TFreshKeys(QWidget& dialog) : QObject(&dialog), Dialog(dialog) {
    dialog.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &Dialog && event->type() == QEvent::Show) {
      Pressed.clear();
      Released.clear();
      qApp->installEventFilter(this);
    } else if (watched == &Dialog && event->type() == QEvent::Hide) {
      qApp->removeEventFilter(this);
    }
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &Dialog)
      return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!press) {
      Released.insert(key->key(), key->timestamp());
      return false;
    }
    const bool repeat = key->isAutoRepeat() ||
                        (key->timestamp() != 0 && Released.value(key->key()) == key->timestamp());
    if (!repeat) {
      Pressed.insert(key->key());
      return false;
    }
    return !Pressed.contains(key->key());
  }

 private:
  QWidget& Dialog;
  QSet<int> Pressed;             // keys pressed afresh since the dialog showed
  QHash<int, quint64> Released;  // when each key was last let go there
};

// The question box, placed like the forms: centred over its owner by the
// outer frames, once its size is final (QMessageBox sets it while it shows,
// still before the map).
class TQuestionBox : public QMessageBox {
 public:
  TQuestionBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Question, QString::fromUtf8("Bestätigen"), text,
                    QMessageBox::Yes | QMessageBox::No, parent) {
    new TWindowGuard(*this);
    new TFreshKeys(*this);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (parentWidget() && !event->spontaneous()) CentreOver(*this, *parentWidget()->window());
  }
};

}  // namespace

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize();
}

void PrepareMainWindow(QWidget& window) {
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowCloseButtonHint);
  new TWindowGuard(window);
  new TScreenWatch(window);
  X11::WhenDestroyedFromOutside(window, [&window] { window.close(); });
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The size it will have: the client area plus the menu bar.
  window.adjustSize();
  const TRect frame = OuterFrame(window);
  const QRect whole = screen->geometry();
  MoveFrameTo(window, CentredOnScreen({whole.x(), whole.y(), whole.width(), whole.height()},
                                      {frame.Width, frame.Height}));
}

TRect OuterFrame(const QWidget& window, const QWidget* like) {
  // Asking for the frame may create the native window and give the manager
  // its hints, which the window would do anyway when shown; nothing the
  // caller sees changes.
  QWidget& asked = const_cast<QWidget&>(window);
  const QMargins frame = FrameMargins(asked, like);
  QPoint client = window.geometry().topLeft();
  if (window.isVisible())
    if (const std::optional<QPoint> device = X11::ClientOrigin(window))
      client = QPoint(qRound(device->x() / window.devicePixelRatioF()),
                      qRound(device->y() / window.devicePixelRatioF()));
  const QRect outer(client - QPoint(frame.left(), frame.top()), window.size().grownBy(frame));
  return {outer.left(), outer.top(), outer.width(), outer.height()};
}

void MoveFrameTo(QWidget& window, TPoint at) {
  if (!X11::Running()) {
    window.move(at.X, at.Y);
    return;
  }
  // Qt places the frame itself only when the frame was known at the time it
  // set the position, which is never so before the first map: the window
  // would go where its frame should and the frame would hang over. Placing
  // the client area inside the frame asked of the manager, with the position
  // given as the client's (static gravity), puts the frame at `at` whatever
  // the manager draws.
  const QMargins frame = FrameMargins(window, nullptr);
  window.setGeometry(QRect(QPoint(at.X + frame.left(), at.Y + frame.top()), window.size()));
}

void CentreOver(QWidget& form, const QWidget& owner) {
  const TRect frame = OuterFrame(form, &owner);
  MoveFrameTo(form, CentredOver(OuterFrame(owner), {frame.Width, frame.Height}));
}

// With no window manager nobody hands the keyboard back to the owner when a
// modal closes; a manager does it anyway, and asking again is harmless.
void ReturnKeyboard(QWidget* owner) {
  if (owner && X11::Running() && owner->window()->isVisible()) owner->window()->activateWindow();
}

int ShowModal(QDialog& form) {
  const int result = form.exec();
  ReturnKeyboard(form.parentWidget());
  return result;
}

int MessageDlg(QWidget* parent, const QString& text) {
  TQuestionBox box(text, parent);
  box.button(QMessageBox::Yes)->setText("&Ja");
  box.button(QMessageBox::No)->setText("&Nein");
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  const int answer = box.exec() == QMessageBox::Yes ? mrYes : mrNo;
  ReturnKeyboard(parent);
  return answer;
}

QFont PlatformFont(const QString& family, int pixelSize, bool bold) {
  // The designed faces are rarely installed. Each stand-in keeps the design's
  // texts inside their places at the same pixel height; DejaVu is always there.
  const bool serif = family == "Charlesworth";
  QStringList families{family};
  if (family == "MS Sans Serif" || family == "Arial") families << "Liberation Sans";
  families << (serif ? "DejaVu Serif" : "DejaVu Sans");

  QFont font;
  font.setFamilies(families);
  font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QPixmap OkGlyph() {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tick;
  tick.moveTo(1.5, 8.5);
  tick.lineTo(4.5, 5.5);
  tick.lineTo(6.5, 8.0);
  tick.lineTo(12.5, 1.5);
  tick.lineTo(15.0, 4.0);
  tick.lineTo(6.5, 13.5);
  tick.closeSubpath();
  p.setPen(QPen(QColor(0, 80, 0), 1.0));
  p.setBrush(QColor(0, 160, 0));
  p.drawPath(tick);
  return glyph;
}

void SetCaption(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
}

TForm::TForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(caption);
  setFixedSize(clientWidth, clientHeight);
  setFont(PlatformFont("MS Sans Serif", 11));
  new TWindowGuard(*this);
  new TFreshKeys(*this);
}

void TForm::reject() {}

void TForm::closeEvent(QCloseEvent* event) {
  // A window manager that still offers to close a form (openbox always does,
  // and Alt+F4 reaches every manager) closes it as the form's own button
  // does, so that whatever the button sets in motion still happens. Each form
  // has one button, its default.
  if (isVisible())
    for (QPushButton* button : findChildren<QPushButton*>())
      if (button->isDefault()) {
        button->click();
        break;
      }
  event->setAccepted(!isVisible());
}

QLabel* TForm::NewLabel(QWidget* parent, const QString& name, int x, int y, const QString& text) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->move(x, y);
  SetCaption(*label, text);
  return label;
}

QLabel* TForm::NewLabel(QWidget* parent, const QString& name, int x, int y, const QString& text,
                        const QFont& font) {
  QLabel* label = NewLabel(parent, name, x, y, text);
  label->setFont(font);
  label->adjustSize();
  return label;
}

QPushButton* TForm::NewOkButton(int x, int y) {
  auto* ok = new QPushButton(QIcon(OkGlyph()), "OK", this);
  ok->setObjectName("OK");
  ok->setGeometry(x, y, 75, 25);
  ok->setDefault(true);
  return ok;
}
