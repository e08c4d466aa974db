// Play from the keyboard in the real window, as a screen reader and an open
// menu meet it: what the table tells assistive technology after each key, the
// keys an open menu leaves alone, the key that ends a round and the Results
// it opens, and the menu items' names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "display/layout.h"
#include "platform/surface.h"
#include "tests/ui/modal_answer.h"
#include "ui/mainwin.h"
#include "ui/results.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  TMainwin Mainwin{12345};
  TSession& Session = Mainwin.Session;
  TGame& Game = Mainwin.Session.Game;

  void SetUp() override {
    Mainwin.CreateDialogs();
    Mainwin.show();
    Mainwin.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Mainwin));
    Mainwin.CPUMoveTimer->blockSignals(true);
    Session.NewGameClick();
  }

  void Key(Qt::Key key) { QTest::keyClick(&Mainwin, key); }
  bool RingShown(int x, int y) {
    return (Mainwin.Table->grab().toImage().pixel(x - 2, y + 30) & 0xffffffu) == 0xffe000u;
  }
  QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(Mainwin.Table); }
};

// The table's accessible children are its 21 places, named as they show and
// lying where they show; after each key the accessible focus goes to the
// place under the cursor, named with what the key said, as a new object even
// where the cursor stayed, so that a reader speaks it every time.
TEST_F(Keyboard, EachKeysSentenceIsTheNameOfThePlaceTheFocusMovesTo) {
  QAccessibleInterface* table = Table();
  ASSERT_EQ(table->role(), QAccessible::Canvas);
  ASSERT_EQ(table->childCount(), 21);
  const QPoint origin = Mainwin.Table->mapToGlobal(QPoint(0, 0));
  for (int i = 0; i < 21; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* place = table->child(i);
    EXPECT_EQ(place->text(QAccessible::Name).toStdString(), Session.PlaceText(i));
    EXPECT_EQ(place->parent(), table);
    EXPECT_EQ(table->indexOfChild(place), i);
    const TPos at = i < 5 ? SlotPos[1][i + 1] : PilePos[i - 4];
    EXPECT_TRUE(place->rect().contains(QRect(origin + QPoint(at.x, at.y), QSize(45, 60))));
    EXPECT_EQ(table->childAt(origin.x() + at.x + 20, origin.y() + at.y + 30), place);
  }
  EXPECT_EQ(table->child(5)->text(QAccessible::Name), "Pile 1: empty");

  const uint16_t row1 = Game.ShownCard(1, Row1Slot);
  const std::string card = Session.PlaceText(2).substr(std::string("Row 1: ").size());
  struct {
    Qt::Key key;
    int place;  // where the focus goes
    std::string said;
  } const steps[] = {
      {Qt::Key_Right, 0, Session.PlaceText(0)},  // the first arrow shows the cursor
      {Qt::Key_3, 2, Session.PlaceText(2)},
      {Qt::Key_Return, 2, "Picked up " + card + " from row 1."},
      {Qt::Key_Down, 7, "Pile 3: empty"},
      {Qt::Key_Escape, 7, std::string(1, char(card[0] - 32)) + card.substr(1) + " back to row 1."},
      {Qt::Key_3, 2, Session.PlaceText(2)},
      {Qt::Key_3, 2, Session.PlaceText(2)},  // said again, on the same place
  };
  std::vector<QAccessible::Id> ids;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.said);
    Key(s.key);
    QAccessibleInterface* focus = table->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, table->child(s.place));
    EXPECT_EQ(focus->text(QAccessible::Name).toStdString(), s.said);
    EXPECT_TRUE(focus->state().focused);
    ids.push_back(QAccessible::uniqueId(focus));
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a spoken place was not made anew";
  EXPECT_EQ(Game.ShownCard(1, Row1Slot), row1);
  // The place that spoke before goes back to saying what it shows.
  EXPECT_EQ(table->child(7)->text(QAccessible::Name), "Pile 3: empty");
  // The table's own name and description stay what a reader hears on entering it.
  EXPECT_EQ(table->text(QAccessible::Name), "Card table");
  EXPECT_TRUE(table->text(QAccessible::Description).startsWith("Your five cards"));
}

// With a menu open during a round, the keys it has no use for pass up to the
// window: they must not reach the table behind it.
TEST_F(Keyboard, AnOpenMenuLeavesTheTableAlone) {
  const TBitmap dealt = Session.TableSurface;
  const int turned = Game.Players[1].StockPos;
  for (const Qt::Key key :
       {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_Space, Qt::Key_Left,
        Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    Mainwin.menuBar()->setActiveAction(Mainwin.GameMenu->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
    EXPECT_FALSE(Session.CursorShown());
    EXPECT_FALSE(Game.Dragging);
    EXPECT_EQ(Game.Players[1].StockPos, turned);
    EXPECT_TRUE(Session.TableSurface == dealt);
    EXPECT_TRUE(Game.Running);
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
  }
  EXPECT_FALSE(RingShown(10, 10));
  EXPECT_EQ(Mainwin.Table->FocusedPart(), -1) << "a place spoke";
  // With the menu bar left (Escape) the same keys are the table's again.
  for (int i = 0; i < 3 && Mainwin.menuBar()->hasFocus(); ++i)
    QTest::keyClick(Mainwin.menuBar(), Qt::Key_Escape);
  Key(Qt::Key_3);
  EXPECT_TRUE(Session.CursorShown());
  EXPECT_TRUE(RingShown(120, 10));
}

// The Enter that lays the human's last reserve card ends the round and opens
// Results; that key held down (its repeats) and let go must leave Results
// open until a key is pressed afresh.
TEST_F(Keyboard, TheKeyThatEndsARoundLeavesResultsOpen) {
  TPlayer& human = Game.Players[1];
  human.ReserveCount = 1;
  // A one on the reserve: dropped on any pile it starts one.
  for (uint8_t* places : {human.Stock, human.Reserve, human.Row})
    for (uint8_t* place = places + 1; place != places + (places == human.Stock     ? 28
                                                         : places == human.Reserve ? 11
                                                                                   : 4);
         ++place)
      if (*place == 1) std::swap(*place, human.Reserve[1]);
  ASSERT_EQ(human.Reserve[1], 1);
  Session.FormPaint();

  bool openAfterRepeats = false, answered = false;
  AnswerNextModal([&](QWidget* results) {
    answered = true;
    EXPECT_EQ(results, Mainwin.Results);
    QWidget* target = results->focusWidget();
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < 3; ++i) {
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
      QApplication::sendEvent(target, &repeat);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    openAfterRepeats = results->isVisible();
    AnswerNextModal([](QWidget* question) { ClickButton(question, "&Nein"); });
    QTest::keyClick(target, Qt::Key_Return);  // pressed afresh: Continue
  });
  Key(Qt::Key_2);
  Key(Qt::Key_Return);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_TRUE(answered) << "the round did not end";
  EXPECT_EQ(human.ReserveCount, 0);
  EXPECT_TRUE(openAfterRepeats) << "the repeats of the Enter that ended the round closed Results";
  EXPECT_FALSE(Mainwin.Results->isVisible());
  EXPECT_TRUE(Game.GameOver);
}

// A menu item is named by its caption alone; its shortcut is the action's,
// shown by the menu as the session writes it ("Strg+F2"), and an open menu
// looks exactly as it did when the shown keys were written into the caption
// after a tab.
TEST_F(Keyboard, MenuItemsAreNamedByCaptionAndShowTheirShortcut) {
  for (const TMenuEntry& e : MenuTree) {
    if (e.IsMenu()) continue;
    SCOPED_TRACE(e.Caption);
    QAction* item = Mainwin.Item(e.Id);
    EXPECT_EQ(item->text(), e.Caption);
    EXPECT_FALSE(item->text().contains('\t'));
    EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText).toStdString(), ShownKeys(e.Id));
    EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText).toStdString(), e.Keys);
    QMenu* menu = e.Parent == TMenuId::GameMenu   ? Mainwin.GameMenu
                  : e.Parent == TMenuId::CPULevel ? Mainwin.CPULevel
                                                  : Mainwin.HelpMenu;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu)->child(
        static_cast<int>(menu->actions().indexOf(item)));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::MenuItem);
    EXPECT_EQ(iface->text(QAccessible::Name), QString(e.Caption).remove('&'));
  }
  Session.StopGameClick();
  for (QMenu* menu : {Mainwin.GameMenu, Mainwin.CPULevel, Mainwin.HelpMenu}) {
    SCOPED_TRACE(menu->title().toStdString());
    QMenu before;
    before.setFont(menu->font());
    for (QAction* item : menu->actions()) {
      const auto it = std::find_if(std::begin(MenuTree), std::end(MenuTree),
                                   [&](const TMenuEntry& e) { return Mainwin.Item(e.Id) == item; });
      const std::string keys = ShownKeys(it->Id);
      QAction* old = before.addAction(keys.empty() ? QString(it->Caption)
                                                   : QString(it->Caption) + '\t' + keys.c_str());
      old->setCheckable(item->isCheckable());
      old->setChecked(item->isChecked());
      old->setEnabled(item->isEnabled());
    }
    for (QMenu* m : {menu, &before}) {
      m->popup(QPoint(0, 0));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    }
    EXPECT_EQ(menu->size(), before.size());
    EXPECT_TRUE(menu->grab().toImage() == before.grab().toImage()) << "the menu looks different";
    menu->close();
    before.close();
  }
}

}  // namespace
