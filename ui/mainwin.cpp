#include "ui/mainwin.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <utility>

#include "platform/forms.h"
#include "platform/surface.h"
#include "ui/about.h"
#include "ui/results.h"
#include "ui/score.h"

namespace {

// What assistive technology says of the table; the page says the same of its
// canvas.
constexpr const char* TableName = "Card table";
constexpr const char* TableDescription =
    "Your five cards are at the top left: the stock, the reserve and three row cards. "
    "The three computer players sit in the other corners, and up to sixteen centre piles "
    "lie in the middle.";

TButton Button(Qt::MouseButton b) {
  return b == Qt::LeftButton    ? TButton::Left
         : b == Qt::RightButton ? TButton::Right
                                : TButton::Middle;
}

}  // namespace

TMainwin::TMainwin(std::optional<uint32_t> seed, TPictures pictures)
    : Session(*this, seed.value_or(TMtRandom::SeedFromTimeOfDay()), std::move(pictures)) {
  PrepareMainWindow(*this);
  setWindowTitle("Quorvane for Windows");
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
    const std::string keys = ShownKeys(e.Id);
    QAction* item = menu->addAction(keys.empty() ? QString(e.Caption)
                                                 : QString(e.Caption) + '\t' + keys.c_str());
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

void TMainwin::ShowAbout(TPoint at) {
  CreateDialogs();
  MoveFrameTo(*About, at);
  ShowModal(*About);
}

void TMainwin::ShowResults(const TResultsText& text, TPoint at) {
  CreateDialogs();
  Results->Fill(text);
  MoveFrameTo(*Results, at);
  ShowModal(*Results);
}

void TMainwin::ShowScore(const TScoreText& text, TPoint at) {
  CreateDialogs();
  Score->Fill(text);
  MoveFrameTo(*Score, at);
  ShowModal(*Score);
}

bool TMainwin::AskContinue(const std::string& question) {
  return MessageDlg(this, QString::fromStdString(question)) == mrYes;
}

void TMainwin::Quit() { close(); }
