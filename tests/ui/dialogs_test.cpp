/*
 * Builds the About, Results and Score dialogs and checks their layout, fonts, texts, keys and
 * modal results, together with the question box from MessageDlg. The layout tests read geometry
 * from dialogs that are mostly never shown, then call Fill and measure again. The modal tests
 * first register an answer with AnswerNextModal and then make the blocking call, because the
 * answer has to run while that call is still open. Qt needs a QApplication before the first widget
 * is built, so one must exist before these tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/forms.h"
#include "tests/ui/modal_answer.h"
#include "ui/about.h"
#include "ui/results.h"
#include "ui/score.h"

namespace {

// One set of the three dialogs. Tests that use it build their own, so text written by Fill in one
// test can't reach another.
struct TDialogs {
  TAbout About;
  TResults Results;
  TScore Score;
};

// The width a label's text needs in the label's own font.
int TextWidth(const QLabel& label) {
  return QFontMetrics(label.font()).horizontalAdvance(label.text());
}

// A label must show all of its text: no clipping on the right or at the bottom.
void ExpectFitsText(const QLabel& label) {
  // The label may be larger than its text but not smaller. The object name goes into the message
  // because one test checks many labels.
  EXPECT_GE(label.width(), TextWidth(label)) << label.objectName().toStdString();
  EXPECT_GE(label.height(), QFontMetrics(label.font()).height())
      << label.objectName().toStdString();
}

TEST(Dialogs, FormsHaveFixedClientSizeCaptionAndNoTitleBarButtons) {
  TDialogs d;
  struct {
    TForm* form;
    const char* caption;
    int width, height;
  } const cases[] = {
      {&d.About, "About", 272, 105},
      {&d.Results, "Results", 430, 344},
      {&d.Score, "Score", 251, 182},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.form->windowTitle(), c.caption);
    EXPECT_EQ(c.form->size(), QSize(c.width, c.height));
    // Equal minimum and maximum sizes are what stop the user from resizing the form.
    EXPECT_EQ(c.form->minimumSize(), c.form->maximumSize());
    EXPECT_FALSE(c.form->isVisible());
    const Qt::WindowFlags flags = c.form->windowFlags();
    // This hint switches off the title bar parts Qt would add by itself, so that just the ones
    // asked for appear.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    // The constant joins the minimise and the maximise bit, so a false result shows that both are
    // off.
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    // This is the family asked for, not the face the system puts in its place, so the check holds
    // on a machine without the font.
    EXPECT_EQ(c.form->font().families().value(0), "MS Sans Serif");
    EXPECT_EQ(c.form->font().pixelSize(), 11);
  }
}

TEST(Dialogs, ComponentsStandWhereDesignedWithTheirTextsAndFonts) {
  TDialogs d;
  // What one component should look like. The position is relative to the parent: Label3 at (16,
  // 24) in GroupBox1, itself at (8, 48), stands at (24, 72) on the form. A null text means that
  // any text will do as long as there is some.
  struct TRow {
    const char* name;
    QWidget* widget;
    QWidget* parent;
    int x, y;
    const char* text;
    const char* family;
    int pixels;
    bool bold;
  };
  const char* form = "MS Sans Serif";
  TResults& r = d.Results;
  // Names repeat between the dialogs (each has a Label1), so they are unique only within one form.
  const std::vector<TRow> rows = {
      {"OK", d.About.OK, &d.About, 96, 72, "OK", form, 11, false},
      {"Label1", d.About.Label1, &d.About, 8, 8, "Quorvane for Windows", "Charlesworth", 15, true},
      {"Label2", d.About.Label2, &d.About, 240, 13, "V 1.0", form, 11, false},
      {"Label4", d.About.Label4, &d.About, 40, 32, nullptr, form, 11, false},
      {"Label3", d.About.Label3, &d.About, 48, 48, nullptr, form, 11, false},

      {"Label1", r.Label1, &r, 120, 8, "Player ", "Quicksilver", 19, false},
      {"Winner", r.Winner, &r, 192, 8, "1", "Quicksilver", 19, false},
      {"Label2", r.Label2, &r, 208, 8, "has Quorvane", "Quicksilver", 19, false},
      {"GroupBox1", r.GroupBox1, &r, 8, 48, "Human", form, 13, false},
      {"GroupBox2", r.GroupBox2, &r, 224, 48, "CPU 1", form, 13, false},
      {"GroupBox3", r.GroupBox3, &r, 8, 176, "CPU 2", form, 13, false},
      {"GroupBox4", r.GroupBox4, &r, 224, 176, "CPU 3", form, 13, false},
      {"Continue", r.Continue, &r, 176, 312, "Continue", form, 11, false},
      {"Label3", r.Label3, r.GroupBox1, 16, 24, "Cards", form, 13, false},
      {"Label4", r.Label4, r.GroupBox1, 16, 48, "Penalty", form, 13, false},
      {"Label5", r.Label5, r.GroupBox1, 16, 72, "Points", form, 13, false},
      {"Label6", r.Label6, r.GroupBox1, 16, 96, "Total Points", form, 13, false},
      {"Cards1", r.Cards1, r.GroupBox1, 112, 24, ":", form, 13, false},
      {"Penalty1", r.Penalty1, r.GroupBox1, 112, 48, ":", form, 13, false},
      {"Points1", r.Points1, r.GroupBox1, 112, 72, ":", form, 13, false},
      {"TotalPoints1", r.TotalPoints1, r.GroupBox1, 112, 96, ":", form, 13, false},
      {"Label7", r.Label7, r.GroupBox2, 16, 24, "Cards", form, 13, false},
      {"Label8", r.Label8, r.GroupBox2, 16, 48, "Penalty", form, 13, false},
      {"Label9", r.Label9, r.GroupBox2, 16, 72, "Points", form, 13, false},
      {"Label10", r.Label10, r.GroupBox2, 16, 96, "Total Points", form, 13, false},
      {"Cards2", r.Cards2, r.GroupBox2, 112, 24, ":", form, 13, false},
      {"Penalty2", r.Penalty2, r.GroupBox2, 112, 48, ":", form, 13, false},
      {"Points2", r.Points2, r.GroupBox2, 112, 72, ":", form, 13, false},
      {"TotalPoints2", r.TotalPoints2, r.GroupBox2, 112, 96, ":", form, 13, false},
      {"Label11", r.Label11, r.GroupBox3, 16, 24, "Cards", form, 13, false},
      {"Label12", r.Label12, r.GroupBox3, 16, 48, "Penalty", form, 13, false},
      {"Label13", r.Label13, r.GroupBox3, 16, 72, "Points", form, 13, false},
      {"Label14", r.Label14, r.GroupBox3, 16, 96, "Total Points", form, 13, false},
      {"Cards3", r.Cards3, r.GroupBox3, 112, 24, ":", form, 13, false},
      {"Penalty3", r.Penalty3, r.GroupBox3, 112, 48, ":", form, 13, false},
      {"Points3", r.Points3, r.GroupBox3, 112, 72, ":", form, 13, false},
      {"TotalPoints3", r.TotalPoints3, r.GroupBox3, 112, 96, ":", form, 13, false},
      {"Label15", r.Label15, r.GroupBox4, 16, 24, "Cards", form, 13, false},
      {"Label16", r.Label16, r.GroupBox4, 16, 48, "Penalty", form, 13, false},
      {"Label17", r.Label17, r.GroupBox4, 16, 72, "Points", form, 13, false},
      {"Label18", r.Label18, r.GroupBox4, 16, 96, "Total Points", form, 13, false},
      {"Cards4", r.Cards4, r.GroupBox4, 112, 24, ":", form, 13, false},
      {"Penalty4", r.Penalty4, r.GroupBox4, 112, 48, ":", form, 13, false},
      {"Points4", r.Points4, r.GroupBox4, 112, 72, ":", form, 13, false},
      {"TotalPoints4", r.TotalPoints4, r.GroupBox4, 112, 96, ":", form, 13, false},

      {"Label1", d.Score.Label1, &d.Score, 96, 8, "Score", "Quicksilver", 19, false},
      {"Label2", d.Score.Label2, &d.Score, 32, 40, "Human", "Arial", 13, true},
      {"Label3", d.Score.Label3, &d.Score, 32, 64, "CPU 1", "Arial", 13, false},
      {"Label4", d.Score.Label4, &d.Score, 32, 88, "CPU 2", "Arial", 13, false},
      {"Label5", d.Score.Label5, &d.Score, 32, 112, "CPU 3", "Arial", 13, false},
      {"Score1", d.Score.Score1, &d.Score, 136, 40, ":", "Arial", 13, true},
      {"Score2", d.Score.Score2, &d.Score, 136, 64, ":", "Arial", 13, false},
      {"Score3", d.Score.Score3, &d.Score, 136, 88, ":", "Arial", 13, false},
      {"Score4", d.Score.Score4, &d.Score, 136, 112, ":", "Arial", 13, false},
      {"OK", d.Score.OK, &d.Score, 88, 144, "OK", form, 11, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Stops the test before a missing component is dereferenced below.
    ASSERT_NE(row.widget, nullptr);
    EXPECT_EQ(row.widget->objectName(), row.name);
    EXPECT_EQ(row.widget->parentWidget(), row.parent);
    EXPECT_EQ(row.widget->pos(), QPoint(row.x, row.y));
    EXPECT_EQ(row.widget->font().families().value(0), row.family);
    EXPECT_EQ(row.widget->font().pixelSize(), row.pixels);
    EXPECT_EQ(row.widget->font().bold(), row.bold);
    // Whatever face stands in, every component stays inside its parent.
    EXPECT_TRUE(row.parent->rect().contains(row.widget->geometry()));
    // The kind of widget decides where its text is kept: a label and a button have text(), a group
    // box has title(). A component of any other kind fails the test instead of slipping through
    // with its text unchecked.
    if (auto* label = qobject_cast<QLabel*>(row.widget)) {
      if (row.text) {
        EXPECT_EQ(label->text(), row.text);
      }
      EXPECT_FALSE(label->text().isEmpty());
      ExpectFitsText(*label);
    } else if (auto* box = qobject_cast<QGroupBox*>(row.widget)) {
      EXPECT_EQ(box->title(), row.text);
      EXPECT_EQ(box->size(), QSize(201, 121));
    } else if (auto* button = qobject_cast<QPushButton*>(row.widget)) {
      EXPECT_EQ(button->text(), row.text);
      // The default button is the one Enter presses, which the key tests further down rely on.
      EXPECT_TRUE(button->isDefault());
    } else {
      ADD_FAILURE() << "unexpected component kind";
    }
  }

  EXPECT_EQ(d.About.OK->size(), QSize(75, 25));
  EXPECT_EQ(d.Score.OK->size(), QSize(75, 25));
  EXPECT_EQ(r.Continue->size(), QSize(83, 25));
  EXPECT_TRUE(r.Continue->icon().isNull());
  // The tab order: Continue, then the boxes in order.
  std::vector<QWidget*> chain;
  // Qt links the widgets of a window in a ring, so the walk starts behind the form and ends when
  // it comes back to it.
  for (QWidget* w = r.nextInFocusChain(); w != &r; w = w->nextInFocusChain()) chain.push_back(w);
  std::vector<QWidget*> order;
  // Labels are in the ring too, although Tab doesn't stop at them; only the button and the boxes
  // count for the order.
  for (QWidget* w : chain)
    if (w == r.Continue || qobject_cast<QGroupBox*>(w)) order.push_back(w);
  EXPECT_EQ(order, (std::vector<QWidget*>{r.Continue, r.GroupBox1, r.GroupBox2, r.GroupBox3,
                                          r.GroupBox4}));
}

// Labels on one line must not run into each other with the stand-in fonts.
TEST(Dialogs, NeighbouringTextsDoNotOverlap) {
  TDialogs d;
  // The widest values a long game gives: every label at its longest.
  d.Results.Fill({"4",
                  {": 40", ": 40", ": 40", ": 40"},
                  {": 10", ": 10", ": 10", ": 10"},
                  {": -20", ": -20", ": -20", ": -20"},
                  {": -9999", ": -9999", ": -9999", ": -9999"}});
  struct {
    const char* what;
    const QLabel* left;
    const QLabel* right;
  } const pairs[] = {
      {"title and version", d.About.Label1, d.About.Label2},
      {"Player and winner", d.Results.Label1, d.Results.Winner},
      {"winner and has", d.Results.Winner, d.Results.Label2},
      {"Total Points and value", d.Results.Label6, d.Results.TotalPoints1},
      {"Human and score", d.Score.Label2, d.Score.Score1},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.what);
    // Measures the text rather than the label, since a label may be wider than what it shows.
    // "Player " starts at 120 and the winner at 192, so the text has 72 pixels; the winner's digit
    // has 16 before "has Quorvane" at 208.
    EXPECT_LE(p.left->x() + TextWidth(*p.left), p.right->x());
  }
  // The two credit lines and the title stack without touching.
  EXPECT_LE(d.About.Label1->geometry().bottom(), d.About.Label4->y());
  // Label4 stands above Label3 (y 32 and 48), against the order of their numbers.
  EXPECT_LE(d.About.Label4->geometry().bottom(), d.About.Label3->y());
}

TEST(Dialogs, OkButtonsShowAGreenCheckMark) {
  TDialogs d;
  for (const QPushButton* ok : {d.About.OK, d.Score.OK}) {
    // A null icon would give an empty image, and the count below would fail without showing why.
    ASSERT_FALSE(ok->icon().isNull());
    const QImage glyph = ok->icon().pixmap(16, 16).toImage();
    int green = 0;
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x) {
        const QColor c = glyph.pixelColor(x, y);
        // Counts only fully opaque pixels that are clearly green, so the blended pixels at the
        // edge of the mark don't add to the total. The test asks for an amount of green, not for a
        // shape.
        if (c.alpha() == 255 && c.green() > 100 && c.red() < 60 && c.blue() < 60) ++green;
      }
    EXPECT_GT(green, 20);
  }
}

TEST(Dialogs, ResultsFillWritesEachTextIntoItsLabel) {
  TResults r;
  // A game's totals stay within a few thousand of zero however long it lasts.
  r.Fill({"2",
          {": 3", ": 40", ": 0", ": 12"},
          {": 10", ": 0", ": 7", ": 1"},
          {": -17", ": 40", ": -14", ": 10"},
          {": -17", ": 104", ": -5100", ": 139"}});

  EXPECT_EQ(r.Winner->text(), "2");
  EXPECT_EQ(r.Winner->pos(), QPoint(192, 8));
  ExpectFitsText(*r.Winner);
  struct {
    QLabel* label;
    const char* text;
  } const expected[] = {
      {r.Cards1, ": 3"},  {r.Penalty1, ": 10"}, {r.Points1, ": -17"}, {r.TotalPoints1, ": -17"},
      {r.Cards2, ": 40"}, {r.Penalty2, ": 0"},  {r.Points2, ": 40"},  {r.TotalPoints2, ": 104"},
      {r.Cards3, ": 0"},  {r.Penalty3, ": 7"},  {r.Points3, ": -14"}, {r.TotalPoints3, ": -5100"},
      {r.Cards4, ": 12"}, {r.Penalty4, ": 1"},  {r.Points4, ": 10"},  {r.TotalPoints4, ": 139"},
  };
  // The labels are designed with just ":" in them, so this is the width they have to outgrow once
  // they are filled.
  const int designWidth = QFontMetrics(r.Cards1->font()).horizontalAdvance(":");
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.label->text(), e.text);
    EXPECT_EQ(e.label->x(), 112);  // the left edge stays; the label grows to the right
    EXPECT_GT(e.label->width(), designWidth);
    ExpectFitsText(*e.label);
    // Growing to the right must not push a label out of its group box, even with the widest total,
    // ": -5100".
    EXPECT_TRUE(e.label->parentWidget()->rect().contains(e.label->geometry()));
  }
  // A screen reader reads none of these short labels; it reads the description.
  EXPECT_EQ(r.accessibleDescription(),
            "Player 2 has Quorvane. "
            "Human. Cards: 3, Penalty: 10, Points: -17, Total Points: -17. "
            "CPU 1. Cards: 40, Penalty: 0, Points: 40, Total Points: 104. "
            "CPU 2. Cards: 0, Penalty: 7, Points: -14, Total Points: -5100. "
            "CPU 3. Cards: 12, Penalty: 1, Points: 10, Total Points: 139.");
}

TEST(Dialogs, ScoreFillWritesEachFinalScoreIntoItsLabel) {
  TScore s;
  // One text per player, in the order of the lines on the form: Human first, then CPU 1 to 3.
  s.Fill({{": 1504", ": -96", ": 2000", ": 0"}});
  struct {
    QLabel* label;
    const char* text;
  } const expected[] = {
      {s.Score1, ": 1504"}, {s.Score2, ": -96"}, {s.Score3, ": 2000"}, {s.Score4, ": 0"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.label->text(), e.text);
    EXPECT_EQ(e.label->x(), 136);
    ExpectFitsText(*e.label);
    // The labels start at 136 on a form 251 wide, which leaves 115 pixels for a score.
    EXPECT_TRUE(s.rect().contains(e.label->geometry()));
  }
  EXPECT_EQ(s.accessibleDescription(), "Human: 1504. CPU 1: -96. CPU 2: 2000. CPU 3: 0.");
}

// At an online table the boxes and lines bear the players' names; an empty
// name keeps the dialog's own title, and nothing moves.
TEST(Dialogs, NamesAtAnOnlineTableReplaceTheTitlesInTheSameLayout) {
  TDialogs d;
  const QString longName = "WWWWWWWWWWWWWWWW";  // sixteen of the widest letter
  TResultsText results;
  results.Winner = "3";
  // The second name is left empty on purpose, so one Fill shows both a replaced title and a kept
  // one. The names are UTF-8 in a std::string; the third shows that they are decoded and not
  // copied byte by byte.
  results.Names = {"Ann", "", "Zo\u00eb", longName.toStdString()};
  TScoreText score;
  score.Names = results.Names;
  const QGroupBox* const boxes[4] = {d.Results.GroupBox1, d.Results.GroupBox2, d.Results.GroupBox3,
                                     d.Results.GroupBox4};
  const QLabel* const lines[4] = {d.Score.Label2, d.Score.Label3, d.Score.Label4, d.Score.Label5};
  const QLabel* const scores[4] = {d.Score.Score1, d.Score.Score2, d.Score.Score3, d.Score.Score4};
  // Taken before Fill, so the comparison afterwards shows that names of any length move nothing.
  QRect boxFrames[4];
  QPoint linePlaces[4];
  for (int i = 0; i < 4; ++i) {
    boxFrames[i] = boxes[i]->geometry();
    linePlaces[i] = lines[i]->pos();
  }
  d.Results.Fill(results);
  d.Score.Fill(score);
  // The last entry stays blank because the place where the long name is cut depends on the font;
  // it is checked by its form below.
  const QString shown[4] = {"Ann", "CPU 1", QString::fromUtf8("Zo\u00eb"), ""};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i]->title(), shown[i]);
    EXPECT_EQ(lines[i]->text(), shown[i]);
  }
  // The longest name is cut short where it would leave its box or run into
  // the score beside it.
  for (const QString& cut : {boxes[3]->title(), lines[3]->text()}) {
    // 0x2026 is the ellipsis. Once it is chopped off, the rest must be an unchanged beginning of
    // the name.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_TRUE(longName.startsWith(cut.chopped(1)));
  }
  EXPECT_LE(QFontMetrics(boxes[3]->font()).horizontalAdvance(boxes[3]->title()), boxes[3]->width());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes[i]->geometry(), boxFrames[i]);
    EXPECT_EQ(lines[i]->pos(), linePlaces[i]);
    // A name line starts at 32 and its score at 136, so a name may take 104 pixels at most.
    EXPECT_LE(lines[i]->x() + TextWidth(*lines[i]), scores[i]->x());
  }
  // The next game on one screen has no names: the titles come back.
  d.Results.Fill(TResultsText{});
  d.Score.Fill(TScoreText{});
  const char* titles[4] = {"Human", "CPU 1", "CPU 2", "CPU 3"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes[i]->title(), titles[i]);
    EXPECT_EQ(lines[i]->text(), titles[i]);
  }
}

// A key held down as a dialog opens (the one that opened it) repeats into
// it; its repeats press nothing, and a fresh press of it does.
TEST(Dialogs, TheRepeatsOfAKeyHeldAsADialogOpensPressNothing) {
  TDialogs d;
  QWidget owner;
  // A repeat as Qt flags it, and one as X11 often delivers it unflagged: a
  // release and a press of the key at the same server time.
  const auto repeat = [](QWidget* modal, Qt::Key key) {
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    const QString text = key == Qt::Key_Space ? " " : "\r";
    // The last argument marks the event as an auto-repeat.
    QKeyEvent flagged(QEvent::KeyPress, key, Qt::NoModifier, text, true);
    QApplication::sendEvent(target, &flagged);
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
      QKeyEvent unflagged(type, key, Qt::NoModifier, text);
      // The release and the press carry the same time, and that is all that tells them from a
      // fresh stroke. With different times they would count as a new press and close the dialog.
      unflagged.setTimestamp(4711);
      QApplication::sendEvent(target, &unflagged);
    }
  };
  // Each show blocks until its dialog is closed and returns the result. The calls are wrapped in
  // functions so that MessageDlg, which needs an owner and a text, can share the loop with the
  // forms.
  struct {
    const char* what;
    std::function<int()> show;
    int result;
  } const cases[] = {
      {"About", [&] { return ShowModal(d.About); }, mrOk},
      {"Results", [&] { return ShowModal(d.Results); }, mrYes},
      {"Score", [&] { return ShowModal(d.Score); }, mrOk},
      {"the question", [&] { return MessageDlg(&owner, "Continue Game ?"); }, mrYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool stayed = false;
    // Return and Space are both tried, since Enter goes by the default button while Space presses
    // the button that has the focus.
    AnswerNextModal([&](QWidget* modal) {
      repeat(modal, Qt::Key_Return);
      repeat(modal, Qt::Key_Space);
      // Has to be read here, before the fresh press: once show() returns the dialog is closed in
      // either case.
      stayed = modal->isVisible();
      // The fresh press lets the modal call return and shows that ignoring the repeats hasn't made
      // the key dead.
      PressKey(modal, Qt::Key_Return);
    });
    EXPECT_EQ(c.show(), c.result);
    EXPECT_TRUE(stayed) << "a repeated key closed the dialog";
  }
}

TEST(Dialogs, EnterOrSpacePressesTheButtonThatClosesTheDialog) {
  TDialogs d;
  // Qt has separate codes for the main Enter key (Key_Return) and the one on the keypad
  // (Key_Enter), so both are tried. The result belongs to the button, not to the key: OK gives
  // mrOk, Continue gives mrYes.
  struct {
    const char* what;
    TForm* form;
    QPushButton* button;
    Qt::Key key;
    int result;
  } const cases[] = {
      {"About, Enter", &d.About, d.About.OK, Qt::Key_Return, mrOk},
      {"About, keypad Enter", &d.About, d.About.OK, Qt::Key_Enter, mrOk},
      {"Score, Enter", &d.Score, d.Score.OK, Qt::Key_Return, mrOk},
      {"Results, Enter", &d.Results, d.Results.Continue, Qt::Key_Return, mrYes},
      {"Results, Space", &d.Results, d.Results.Continue, Qt::Key_Space, mrYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set inside the answer, so a modal call that returns without the answer having run fails the
    // test.
    bool answered = false;
    AnswerNextModal([&](QWidget* modal) {
      answered = true;
      EXPECT_EQ(modal, c.form);
      // The closing button must have the focus as soon as the dialog opens; otherwise Space would
      // go to another widget.
      EXPECT_EQ(modal->focusWidget(), c.button);
      PressKey(modal, c.key);
    });
    EXPECT_EQ(ShowModal(*c.form), c.result);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(c.form->isVisible());
  }
}

TEST(Dialogs, EscKeepsADialogOpenAndACloseRequestPressesItsButton) {
  TDialogs d;
  // A close request gives the same result as the button, so callers get no separate value for a
  // dialog closed from outside.
  struct {
    TForm* form;
    int result;
  } const cases[] = {{&d.About, mrOk}, {&d.Results, mrYes}, {&d.Score, mrOk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form->windowTitle().toStdString());
    AnswerNextModal([&](QWidget* modal) {
      PressKey(modal, Qt::Key_Escape);
      // Escape comes first, while the dialog is still open; the accepted close after it is what
      // ends the modal call.
      EXPECT_TRUE(modal->isVisible());
      EXPECT_TRUE(modal->close());
    });
    EXPECT_EQ(ShowModal(*c.form), c.result);
    EXPECT_FALSE(c.form->isVisible());
  }
}

TEST(Dialogs, CentreOverPlacesTheFrameHalfwayAndTruncatesTowardZero) {
  TDialogs d;
  QWidget owner;
  // Each coordinate is the owner's plus half the difference in size. For About, 100 + (612 - 272)
  // / 2 = 270 and 50 + (413 - 105) / 2 = 204. Where the owner is smaller the half is negative and
  // is cut toward zero: Score gives 40 + (200 - 251) / 2 = 40 - 25 = 15, while rounding down would
  // give 14.
  struct {
    const char* what;
    QRect owner;
    TForm* form;
    QPoint expected;
  } const cases[] = {
      {"even margins", QRect(100, 50, 612, 413), &d.About, QPoint(270, 204)},
      {"odd margins round down", QRect(100, 50, 613, 414), &d.About, QPoint(270, 204)},
      {"owner moved", QRect(-300, 700, 613, 414), &d.About, QPoint(-130, 854)},
      {"owner smaller by an odd amount", QRect(40, 30, 200, 101), &d.Score, QPoint(15, -10)},
      {"Results", QRect(0, 0, 612, 413), &d.Results, QPoint(91, 34)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    owner.setGeometry(c.owner);
    // The windows aren't shown and so have no frame yet. The expected points count on that, and
    // the test stops if a platform reports otherwise.
    ASSERT_EQ(owner.frameGeometry(), c.owner);
    ASSERT_EQ(c.form->frameGeometry().size(), c.form->size());
    CentreOver(*c.form, owner);
    EXPECT_EQ(c.form->frameGeometry().topLeft(), c.expected);
  }
}

// On screen both windows have frames: the rule centres the frames, which the
// client areas would miss by the frame's width.
TEST(Dialogs, CentreOverUsesTheOuterFramesOfShownWindows) {
  QWidget owner;
  TAbout about;
  owner.setGeometry(100, 100, 612, 413);
  owner.show();
  about.show();
  // Without frames the outer and client areas are the same, and the test could not tell which of
  // them was used.
  if (owner.frameGeometry() == owner.geometry()) GTEST_SKIP() << "this platform draws no frames";
  // The second place shows that the form follows the owner's present position and isn't left where
  // the first call put it.
  for (const QPoint at : {QPoint(100, 100), QPoint(333, 17)}) {
    owner.move(at);
    CentreOver(about, owner);
    // Equal frames on both: the client sizes differ by 340 x 308.
    EXPECT_EQ(about.frameGeometry().topLeft(), owner.frameGeometry().topLeft() + QPoint(170, 154));
  }
  about.OK->click();
}

TEST(Dialogs, MessageDlgAsksInAQuestionBoxWithJaAndNein) {
  QWidget owner;
  // Enter and a click on Ja give mrYes. Nein, Escape and closing the box all give mrNo, so leaving
  // the question without an answer counts as a no.
  struct {
    const char* what;
    std::function<void(QWidget*)> answer;
    int result;
  } const cases[] = {
      {"Enter takes the default Ja", [](QWidget* m) { PressKey(m, Qt::Key_Return); }, mrYes},
      {"Ja", [](QWidget* m) { ClickButton(m, "&Ja"); }, mrYes},
      {"Nein", [](QWidget* m) { ClickButton(m, "&Nein"); }, mrNo},
      {"Esc", [](QWidget* m) { PressKey(m, Qt::Key_Escape); }, mrNo},
      {"closing the box", [](QWidget* m) { m->close(); }, mrNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool answered = false;
    AnswerNextModal([&](QWidget* modal) {
      answered = true;
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Bestätigen"));
      EXPECT_EQ(box->text(), "Continue Game ?");
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      const QList<QAbstractButton*> buttons = box->buttons();
      ASSERT_EQ(buttons.size(), 2);
      // text() keeps the '&' that marks the shortcut letter, so the names must be compared with
      // it. The default button answers Enter and the escape button answers Esc and the closing of
      // the box.
      EXPECT_EQ(box->defaultButton()->text(), "&Ja");
      EXPECT_EQ(box->escapeButton()->text(), "&Nein");
      // Runs last, because the answer closes the box that the checks above read.
      c.answer(modal);
    });
    EXPECT_EQ(MessageDlg(&owner, "Continue Game ?"), c.result);
    EXPECT_TRUE(answered);
  }
}

}  // namespace
