#pragma once

#include "platform/forms.h"

class QLabel;
class QPushButton;

// The About box of the Help menu: the title, the version and two credit lines.
class TAbout : public TForm {
  Q_OBJECT

 public:
  explicit TAbout(QWidget* parent = nullptr);

  void OKClick();

  QPushButton* OK;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
};
