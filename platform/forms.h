#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>

#include "platform/place.h"

class QCloseEvent;
class QLabel;
class QPixmap;
class QPushButton;
class QWidget;

// Modal results, as the forms and the question box return them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The screen's size in pixels: the whole screen, not its work area.
QSize ScreenSize();

// The main window's frame: a title bar with the system menu, close and
// minimise, and a client area that keeps its size. Where a window manager
// maximises it or makes it fill the screen anyway, that is undone; shown, it
// takes the keyboard. A screen that shrinks from under its frame has it
// centred again; destroyed by another client, it closes.
void PrepareMainWindow(QWidget& window);

// Centre the main window's outer frame on the whole screen, before it is
// shown; a window larger than the screen keeps its top-left corner on it.
void CentreOnScreen(QWidget& window);

// A window's outer frame in screen pixels. A form never shown yet has no
// frame; it is foreseen from `like`, a window of the same kind that has one.
TRect OuterFrame(const QWidget& window, const QWidget* like = nullptr);

// Put a window's outer frame's top-left corner at a screen position.
void MoveFrameTo(QWidget& window, TPoint at);

// Place form centred over owner, both by their outer frames in screen pixels.
void CentreOver(QWidget& form, const QWidget& owner);

// Show a form modally; returns only when it has closed.
int ShowModal(QDialog& form);

// The confirmation box: the text, title "Bestätigen", buttons "&Ja" and
// "&Nein"; returns mrYes for Yes, anything else otherwise.
int MessageDlg(QWidget* parent, const QString& text);

// A font by the name the forms were designed with, at a character height in
// pixels. Names missing here fall back to installed faces that fit the same
// places, so the lookup never fails.
QFont PlatformFont(const QString& family, int pixelSize, bool bold = false);

// A dialog form: fixed client size, a title bar without buttons, the form
// font. Esc does nothing; a close request from the window manager presses the
// form's default button, the one button each form has.
class TForm : public QDialog {
  Q_OBJECT

 public:
  TForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight);

  // Esc: nothing.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

  // A label at (x, y) that fits its text; with no font it takes its parent's.
  static QLabel* NewLabel(QWidget* parent, const QString& name, int x, int y, const QString& text);
  static QLabel* NewLabel(QWidget* parent, const QString& name, int x, int y, const QString& text,
                          const QFont& font);
  // The standard OK button: a green check mark left of "OK", pressed by Enter.
  QPushButton* NewOkButton(int x, int y);
};

// Write a label's caption; the label keeps its left edge and fits the text.
void SetCaption(QLabel& label, const QString& text);

// The check mark of the OK buttons, drawn in code so it looks the same everywhere.
QPixmap OkGlyph();
