#pragma once

#include "platform/forms.h"
#include "session/front_end.h"

class QGroupBox;
class QLabel;
class QPushButton;

// The report after every round: who won and each player's cards, penalty,
// points and running total.
class TResults : public TForm {
  Q_OBJECT

 public:
  explicit TResults(QWidget* parent = nullptr);

  // Write the winner's number, then for players 1 to 4 in turn their cards,
  // penalty, points and total.
  void Fill(const TResultsText& text);

  void ContinueClick();

  QPushButton* Continue;
  QLabel* Label1;
  QLabel* Winner;
  QLabel* Label2;
  QGroupBox* GroupBox1;
  QLabel *Label3, *Label4, *Label5, *Label6;
  QLabel *Cards1, *Penalty1, *Points1, *TotalPoints1;
  QGroupBox* GroupBox2;
  QLabel *Label7, *Label8, *Label9, *Label10;
  QLabel *Cards2, *Penalty2, *Points2, *TotalPoints2;
  QGroupBox* GroupBox3;
  QLabel *Label11, *Label12, *Label13, *Label14;
  QLabel *Cards3, *Penalty3, *Points3, *TotalPoints3;
  QGroupBox* GroupBox4;
  QLabel *Label15, *Label16, *Label17, *Label18;
  QLabel *Cards4, *Penalty4, *Points4, *TotalPoints4;
};
