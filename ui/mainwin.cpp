#include "ui/mainwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <QTranslator>
#include <QWindowStateChangeEvent>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/surface.h"
#include "session/dialogs.h"
#include "session/table_description.h"
#include "ui/about.h"
#include "ui/results.h"
#include "ui/score.h"

namespace {

// What assistive technology says of the table; the page says the same of its
// canvas.
constexpr const char* TableName = "Card table";

TButton Button(Qt::MouseButton b) {
  return b == Qt::LeftButton    ? TButton::Left
         : b == Qt::RightButton ? TButton::Right
                                : TButton::Middle;
}

// Qt writes a shortcut's Ctrl by its translation of "Ctrl"; the menus show
// it as this system's platform strings name it (ShownKeys). Only the menus'
// shown text goes through here: a binding, and what assistive technology is
// told of it, keep the portable name.
class TKeyNames : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(source, "Ctrl") == 0)
      return QStringLiteral("Strg");
    return {};
  }
  bool isEmpty() const override { return false; }
};

// The table's keys, unmodified (the keypad's arrows and Enter as well).
std::optional<TKey> TableKey(const QKeyEvent& e) {
  if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return std::nullopt;
  switch (e.key()) {
    case Qt::Key_Left:
      return TKey::Left;
    case Qt::Key_Right:
      return TKey::Right;
    case Qt::Key_Up:
      return TKey::Up;
    case Qt::Key_Down:
      return TKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TKey::Enter;
    case Qt::Key_Space:
      return TKey::Space;
    case Qt::Key_Escape:
      return TKey::Escape;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
      return static_cast<TKey>(static_cast<int>(TKey::Place1) + e.key() - Qt::Key_1);
    case Qt::Key_F:
      return TKey::Fit;
    case Qt::Key_P:
      return TKey::Piles;
    case Qt::Key_C:
      return TKey::Cards;
    default:
      return std::nullopt;
  }
}

// The table's places for assistive technology, numbered as the session
// numbers them: the human's five, then the piles 1 to 16. Each is the frame
// the cursor's ring takes around it.
TRect PlaceFrame(int place) {
  const TPos p = place < 5 ? SlotPos[1][place + 1] : PilePos[place - 4];
  return {p.x - CursorRing, p.y - CursorRing, CardWidth + 2 * CursorRing,
          CardHeight + 2 * CursorRing};
}

}  // namespace

TMainwin::TMainwin(std::optional<uint32_t> seed, TPictures pictures)
    : Session(*this, seed.value_or(TMtRandom::SeedFromTimeOfDay()), std::move(pictures)) {
  PrepareMainWindow(*this);
  setWindowTitle(AppTitle);
  Table = new TSurfaceWidget(Session.TableSurface, this);
  Table->setAccessibleName(TableName);
  Table->setAccessibleDescription(TableDescription);
  Table->OnMouseDown = [this](Qt::MouseButton b, int x, int y) {
    Session.TableMouseDown(Button(b), x, y);
  };
  Table->OnMouseMove = [this](int x, int y) { Session.TableMouseMove(x, y); };
  Table->OnMouseUp = [this](Qt::MouseButton b, int x, int y) {
    Session.TablaeMouseUp(Button(b), x, y);
  };
  std::vector<QRect> places;
  for (int i = 0; i < TSession::PlaceCount; ++i) {
    const TRect f = PlaceFrame(i);
    places.emplace_back(f.Left, f.Top, f.Width, f.Height);
  }
  Table->SetAccessibleParts(std::move(places),
                            [this](int i) { return QString::fromStdString(Session.PlaceText(i)); });
  // The table takes the keys, and a screen reader follows it there.
  Table->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(Table);
  CreateMenus();
  // The client area is fixed at the table's size: no resizing, no maximising.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  CPUMoveTimer = new QTimer(this);
  connect(CPUMoveTimer, &QTimer::timeout, this, [this] { Session.CPUMoveTimerTimer(); });
  CentreOnScreen(*this);
}

TMainwin::~TMainwin() = default;

void TMainwin::CreateMenus() {
  static TKeyNames keyNames;
  static const bool installed = QCoreApplication::installTranslator(&keyNames);
  (void)installed;
  QMenu* menu = nullptr;
  for (const TMenuEntry& e : MenuTree) {
    if (e.IsMenu()) {
      menu = menuBar()->addMenu(e.Caption);
      Items[static_cast<int>(e.Id)] = menu->menuAction();
      if (e.Id == TMenuId::GameMenu) GameMenu = menu;
      if (e.Id == TMenuId::CPULevel) CPULevel = menu;
      if (e.Id == TMenuId::HelpMenu) HelpMenu = menu;
      continue;
    }
    // The caption alone is the item's name; the menu shows the shortcut
    // after it, as ShownKeys writes it.
    QAction* item = menu->addAction(e.Caption);
    if (*e.Keys) item->setShortcut(QKeySequence(e.Keys, QKeySequence::PortableText));
    item->setCheckable(e.Checkable);
    // A checkable item ticks itself before the click reaches the session;
    // afterwards it shows what the session says.
    connect(item, &QAction::triggered, this, [this, id = e.Id, item] {
      Session.Command(id);
      item->setChecked(Session.Checked(id));
    });
    Items[static_cast<int>(e.Id)] = item;
  }
  for (const TMenuEntry& e : MenuTree) {
    Item(e.Id)->setEnabled(Session.Enabled(e.Id));
    Item(e.Id)->setChecked(Session.Checked(e.Id));
  }
}

void TMainwin::CreateDialogs() {
  if (About) return;
  About = new TAbout(this);
  Results = new TResults(this);
  Score = new TScore(this);
}

void TMainwin::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) Session.FormPaint();
}

void TMainwin::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized) &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
    Session.FormPaint();
}

void TMainwin::keyPressEvent(QKeyEvent* event) {
  // A dialog has the keyboard itself. An open menu, or the menu bar taken by
  // Alt, passes up here the keys it has no use for (the digits, Space): they
  // are nobody's then, not the table's behind it.
  const bool menuOpen = QApplication::activePopupWidget() || menuBar()->hasFocus();
  const std::optional<TKey> key = menuOpen ? std::nullopt : TableKey(*event);
  if (key && Session.TableKey(*key, event->isAutoRepeat()))
    event->accept();
  else
    QMainWindow::keyPressEvent(event);
}

void TMainwin::MenuItemChanged(TMenuId item, bool enabled, bool checked) {
  Item(item)->setEnabled(enabled);
  Item(item)->setChecked(checked);
}

void TMainwin::StartClock(int intervalMs) { CPUMoveTimer->start(intervalMs); }

void TMainwin::StopClock() { CPUMoveTimer->stop(); }

TRect TMainwin::MainFrame() { return OuterFrame(*this); }

TSize TMainwin::DialogFrame(TDialog dialog) {
  CreateDialogs();
  QWidget* const forms[] = {About, Results, Score};
  const TRect frame = OuterFrame(*forms[static_cast<int>(dialog)], this);
  return {frame.Width, frame.Height};
}

// Qt's modal dialogs run a loop of their own, in which the clock's ticks
// and the table's news still arrive: each returns closed.
TClosed TMainwin::ShowAbout(TPoint at) {
  CreateDialogs();
  MoveFrameTo(*About, at);
  ShowModal(*About);
  return TClosed::Yes;
}

TClosed TMainwin::ShowResults(const TResultsText& text, TPoint at) {
  CreateDialogs();
  Results->Fill(text);
  MoveFrameTo(*Results, at);
  ShowModal(*Results);
  return TClosed::Yes;
}

TClosed TMainwin::ShowScore(const TScoreText& text, TPoint at) {
  CreateDialogs();
  Score->Fill(text);
  MoveFrameTo(*Score, at);
  ShowModal(*Score);
  return TClosed::Yes;
}

TClosed TMainwin::AskContinue(const std::string& question) {
  return MessageDlg(this, QString::fromStdString(question)) == mrYes ? TClosed::Yes : TClosed::No;
}

void TMainwin::Quit() { close(); }

void TMainwin::closeEvent(QCloseEvent* event) {
  // At a table a round goes on without the player who leaves it, and their
  // seat goes to the computer: a stray close asks first, as the page's
  // back does. Yes plays on.
  if (Session.AtTable() && Session.RoundInPlay() && !Session.DialogUp()) {
    Session.TablaeMouseUp(TButton::Left, -1, -1);
    if (MessageDlg(this, "Continue Game ?") == mrYes) return event->ignore();
  }
  QMainWindow::closeEvent(event);
}

void TMainwin::TableChanged() { emit TableNews(); }

void TMainwin::CursorChanged(bool shown, TRect frame) {
  if (shown) {
    Table->ShowRing(QRect(frame.Left, frame.Top, frame.Width, frame.Height), CursorRing);
    return;
  }
  Table->HideRing();
}

void TMainwin::Announce(const std::string& text) {
  // The session speaks only just after it showed the cursor on a place.
  Table->SpeakOnPart(Session.CursorIndex(), QString::fromStdString(text));
}
