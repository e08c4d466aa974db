#include "ui/score.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

TScore::TScore(QWidget* parent) : TForm(parent, "Score", 251, 182) {
  const QFont human = PlatformFont("Arial", 13, true);
  const QFont cpu = PlatformFont("Arial", 13);
  Label1 = NewLabel(this, "Label1", 96, 8, "Score", PlatformFont("Quicksilver", 19));
  // Each name made just before its score: assistive technology reads the
  // labels in the order they were made.
  Label2 = NewLabel(this, "Label2", 32, 40, "Human", human);
  Score1 = NewLabel(this, "Score1", 136, 40, ":", human);
  Label3 = NewLabel(this, "Label3", 32, 64, "CPU 1", cpu);
  Score2 = NewLabel(this, "Score2", 136, 64, ":", cpu);
  Label4 = NewLabel(this, "Label4", 32, 88, "CPU 2", cpu);
  Score3 = NewLabel(this, "Score3", 136, 88, ":", cpu);
  Label5 = NewLabel(this, "Label5", 32, 112, "CPU 3", cpu);
  Score4 = NewLabel(this, "Score4", 136, 112, ":", cpu);
  OK = NewOkButton(88, 144);
  connect(OK, &QPushButton::clicked, this, &TScore::OKClick);
}

void TScore::Fill(const TScoreText& text) {
  QLabel* const labels[4] = {Score1, Score2, Score3, Score4};
  for (size_t i = 0; i < 4; ++i) SetCaption(*labels[i], QString::fromStdString(text.Score[i]));
  // At an online table each line bears its player's name, cut short with an
  // ellipsis where it would run into the score.
  static constexpr const char* Titles[4] = {"Human", "CPU 1", "CPU 2", "CPU 3"};
  QLabel* const titles[4] = {Label2, Label3, Label4, Label5};
  for (size_t i = 0; i < 4; ++i) {
    QLabel& title = *titles[i];
    const QString name = QString::fromStdString(text.Names[i]);
    const int room = labels[i]->x() - title.x() - 4;
    SetCaption(title, name.isEmpty() ? QString(Titles[i])
                                     : title.fontMetrics().elidedText(name, Qt::ElideRight, room));
  }
  // A screen reader reads a dialog's labels of three words or more as it
  // opens, which leaves out every one here; where it finds none it reads the
  // description, which says the whole form in the order it shows (the
  // headline is the dialog's name, read before it).
  QStringList all;
  const QLabel* const names[4] = {Label2, Label3, Label4, Label5};
  for (size_t i = 0; i < 4; ++i) all << names[i]->text() + labels[i]->text() + '.';
  setAccessibleDescription(all.join(' '));
}

void TScore::OKClick() { done(mrOk); }
