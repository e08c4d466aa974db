#pragma once

#include "platform/forms.h"
#include "session/front_end.h"

class QLabel;
class QPushButton;

// The final scores at the end of a game that a total of 100 ended.
class TScore : public TForm {
  Q_OBJECT

 public:
  explicit TScore(QWidget* parent = nullptr);

  // Each player's final score, players 1 to 4.
  void Fill(const TScoreText& text);

  void OKClick();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Score1;
  QLabel* Score2;
  QLabel* Score3;
  QLabel* Score4;
  QPushButton* OK;
};
