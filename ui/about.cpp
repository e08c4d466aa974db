#include "ui/about.h"

#include <QLabel>
#include <QPushButton>

#include "session/dialogs.h"

TAbout::TAbout(QWidget* parent) : TForm(parent, "About", 272, 105) {
  OK = NewOkButton(96, 72);
  Label1 = NewLabel(this, "Label1", 8, 8, AppTitle, PlatformFont("Charlesworth", 15, true));
  Label2 = NewLabel(this, "Label2", 240, 13, "V 1.0");
  Label3 = NewLabel(this, "Label3", 48, 48, "One human against three CPUs");
  Label4 = NewLabel(this, "Label4", 40, 32, "A real-time card race for four");
  connect(OK, &QPushButton::clicked, this, &TAbout::OKClick);
}

void TAbout::OKClick() { done(mrOk); }
