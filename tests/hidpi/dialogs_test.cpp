// The dialogs on a scaled screen: their fonts are set in pixels and scale
// with the screen, and hinting at another size can widen a text; every text
// must still fit its label, and every label its dialog or box.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "ui/about.h"
#include "ui/results.h"
#include "ui/score.h"

namespace {

void ExpectTextsFit(QWidget& dialog) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const auto labels = dialog.findChildren<QLabel*>();
  ASSERT_FALSE(labels.empty());
  for (const QLabel* label : labels) {
    const QFontMetrics metrics(label->font());
    const QString name = label->objectName() + " \"" + label->text() + "\"";
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << name.toStdString();
    EXPECT_LE(metrics.height(), label->height()) << name.toStdString();
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << name.toStdString();
  }
  for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
    EXPECT_LT(QFontMetrics(box->font()).horizontalAdvance(box->title()), box->width());
    EXPECT_TRUE(dialog.rect().contains(box->geometry())) << box->title().toStdString();
  }
  dialog.hide();
}

TEST(ScaledDialogs, AboutTextsFit) {
  TAbout about(nullptr);
  ExpectTextsFit(about);
}

// The widest values a game can write: four-digit totals with a minus sign.
TEST(ScaledDialogs, ResultsTextsFitWithTheWidestValues) {
  TResults results(nullptr);
  results.Fill({"4",
                {": 40", ": 38", ": 27", ": 33"},
                {": 10", ": 9", ": 8", ": 0"},
                {": -20", ": -18", ": -16", ": 40"},
                {": -1999", ": -1888", ": 1040", ": -888"}});
  ExpectTextsFit(results);
}

TEST(ScaledDialogs, ScoreTextsFitWithTheWidestValues) {
  TScore score(nullptr);
  score.Fill({{": -1999", ": -1888", ": 2040", ": -888"}});
  ExpectTextsFit(score);
}

}  // namespace
