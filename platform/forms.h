#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Modal results, as the forms and the question box return them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The screen's size in pixels: the whole screen, not its work area.
QSize ScreenSize();

// Place form centred over owner, both by their outer frames in screen pixels;
// halves truncate toward zero.
void CentreOver(QWidget& form, const QWidget& owner);

// Run just before any modal form opens: the table ends a drag there, as a
// left release at (-1, -1) would.
void SetBeforeModalHook(std::function<void()> hook);

// Show a form modally, after the hook; returns only when it has closed.
int ShowModal(QDialog& form);

// The confirmation box: the text, title "Bestätigen", buttons "&Ja" and
// "&Nein"; returns mrYes for Yes, anything else otherwise.
int MessageDlg(QWidget* parent, const QString& text);
