#include "platform/forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QWindow>
#include <utility>

namespace {

std::function<void()>& BeforeModalHook() {
  static std::function<void()> hook;
  return hook;
}

void RunBeforeModalHook() {
  if (BeforeModalHook()) BeforeModalHook()();
}

}  // namespace

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize();
}

void PrepareMainWindow(QWidget& window) {
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowCloseButtonHint);
}

void CentreOnScreen(QWidget& window) {
  const QSize screen = ScreenSize();
  // Before the window is mapped its frame is not known; the size it will
  // have is the client area plus the menu bar.
  window.adjustSize();
  const TRect frame = OuterFrame(window);
  MoveFrameTo(window, {(screen.width() - frame.Width) / 2, (screen.height() - frame.Height) / 2});
}

TRect OuterFrame(const QWidget& window, const QWidget* like) {
  // A form that has never been shown has no frame yet; the window manager
  // gives it the same decorations as `like`.
  QMargins frame;
  if (window.windowHandle()) frame = window.windowHandle()->frameMargins();
  if (frame.isNull() && like && like->windowHandle()) frame = like->windowHandle()->frameMargins();
  const QRect outer = QRect(window.pos(), window.size().grownBy(frame));
  return {outer.left(), outer.top(), outer.width(), outer.height()};
}

void MoveFrameTo(QWidget& window, TPoint at) { window.move(at.X, at.Y); }

void CentreOver(QWidget& form, const QWidget& owner) {
  const TRect frame = OuterFrame(form, &owner);
  MoveFrameTo(form, CentredOver(OuterFrame(owner), {frame.Width, frame.Height}));
}

void SetBeforeModalHook(std::function<void()> hook) { BeforeModalHook() = std::move(hook); }

int ShowModal(QDialog& form) {
  RunBeforeModalHook();
  return form.exec();
}

int MessageDlg(QWidget* parent, const QString& text) {
  RunBeforeModalHook();
  QMessageBox box(QMessageBox::Question, QString::fromUtf8("Bestätigen"), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.button(QMessageBox::Yes)->setText("&Ja");
  box.button(QMessageBox::No)->setText("&Nein");
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes ? mrYes : mrNo;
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
}

void TForm::reject() {}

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
