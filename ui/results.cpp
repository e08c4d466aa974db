#include "ui/results.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <tuple>

#include "session/dialogs.h"

namespace {

using TPlayerBox =
    std::tuple<QGroupBox*, QLabel*, QLabel*, QLabel*, QLabel*, QLabel*, QLabel*, QLabel*, QLabel*>;

}  // namespace

TResults::TResults(QWidget* parent) : TForm(parent, "Results", 430, 344) {
  // Made first, Continue leads the tab order and the boxes follow in turn;
  // as the one control that takes focus, it has it when the dialog opens.
  Continue = new QPushButton("Continue", this);
  Continue->setObjectName("Continue");
  Continue->setGeometry(176, 312, 83, 25);
  Continue->setDefault(true);
  connect(Continue, &QPushButton::clicked, this, &TResults::ContinueClick);

  const QFont headline = PlatformFont("Quicksilver", 19);
  Label1 = NewLabel(this, "Label1", 120, 8, "Player ", headline);
  Winner = NewLabel(this, "Winner", 192, 8, "1", headline);
  Label2 = NewLabel(this, "Label2", 208, 8, "has Quorvane", headline);

  // Every box has the same eight labels; the caption labels are numbered on
  // from box to box, the value labels carry the player's number.
  int caption = 3;
  const auto box = [&](int x, int y, const char* title, int player) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QString("GroupBox%1").arg(player));
    group->setGeometry(x, y, ResultsBoxWidth, ResultsBoxHeight);
    group->setFont(PlatformFont("MS Sans Serif", 13));
    const auto label = [&](int top, const QString& text) {
      return NewLabel(group, QString("Label%1").arg(caption++), ResultsCaptionLeft, top, text);
    };
    const auto value = [&](const QString& stem, int top) {
      return NewLabel(group, stem + QString::number(player), ResultsValueLeft, top, ":");
    };
    // Each caption made just before its value: assistive technology reads
    // a box's labels in the order they were made, "Cards" then ": 12".
    QLabel* cards = label(ResultsLines[0].Top, ResultsLines[0].Caption);
    QLabel* cardsValue = value("Cards", ResultsLines[0].Top);
    QLabel* penalty = label(ResultsLines[1].Top, ResultsLines[1].Caption);
    QLabel* penaltyValue = value("Penalty", ResultsLines[1].Top);
    QLabel* points = label(ResultsLines[2].Top, ResultsLines[2].Caption);
    QLabel* pointsValue = value("Points", ResultsLines[2].Top);
    QLabel* total = label(ResultsLines[3].Top, ResultsLines[3].Caption);
    QLabel* totalValue = value("TotalPoints", ResultsLines[3].Top);
    return TPlayerBox{group,      cards,        penalty,     points,    total,
                      cardsValue, penaltyValue, pointsValue, totalValue};
  };
  std::tie(GroupBox1, Label3, Label4, Label5, Label6, Cards1, Penalty1, Points1, TotalPoints1) =
      box(ResultsBoxes[0].X, ResultsBoxes[0].Y, ResultsBoxes[0].Title, 1);
  std::tie(GroupBox2, Label7, Label8, Label9, Label10, Cards2, Penalty2, Points2, TotalPoints2) =
      box(ResultsBoxes[1].X, ResultsBoxes[1].Y, ResultsBoxes[1].Title, 2);
  std::tie(GroupBox3, Label11, Label12, Label13, Label14, Cards3, Penalty3, Points3, TotalPoints3) =
      box(ResultsBoxes[2].X, ResultsBoxes[2].Y, ResultsBoxes[2].Title, 3);
  std::tie(GroupBox4, Label15, Label16, Label17, Label18, Cards4, Penalty4, Points4, TotalPoints4) =
      box(ResultsBoxes[3].X, ResultsBoxes[3].Y, ResultsBoxes[3].Title, 4);
}

void TResults::Fill(const TResultsText& text) {
  SetCaption(*Winner, QString::fromStdString(text.Winner));
  // At an online table each box bears its player's name.
  QGroupBox* const groups[4] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4};
  for (size_t i = 0; i < 4; ++i) {
    const QString name = QString::fromStdString(text.Names[i]);
    groups[i]->setTitle(name.isEmpty() ? QString(ResultsBoxes[i].Title)
                                       : groups[i]->fontMetrics().elidedText(name, Qt::ElideRight,
                                                                             ResultsBoxWidth - 16));
  }
  QLabel* const labels[4][4] = {{Cards1, Penalty1, Points1, TotalPoints1},
                                {Cards2, Penalty2, Points2, TotalPoints2},
                                {Cards3, Penalty3, Points3, TotalPoints3},
                                {Cards4, Penalty4, Points4, TotalPoints4}};
  for (size_t i = 0; i < 4; ++i) {
    const std::string* values[4] = {&text.Cards[i], &text.Penalty[i], &text.Points[i],
                                    &text.TotalPoints[i]};
    for (size_t j = 0; j < 4; ++j) SetCaption(*labels[i][j], QString::fromStdString(*values[j]));
  }
  // A screen reader reads a dialog's labels of three words or more as it
  // opens, which leaves out every one here; where it finds none it reads the
  // description, which says the whole form in the order it shows.
  QString all = Label1->text() + Winner->text() + ' ' + Label2->text() + '.';
  const QGroupBox* const boxes[4] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4};
  const QLabel* const captions[4] = {Label3, Label4, Label5, Label6};
  for (size_t i = 0; i < 4; ++i) {
    all += ' ' + boxes[i]->title() + '.';
    for (size_t j = 0; j < 4; ++j)
      all += ' ' + captions[j]->text() + labels[i][j]->text() + (j < 3 ? ',' : '.');
  }
  setAccessibleDescription(all);
}

void TResults::ContinueClick() { done(mrYes); }
