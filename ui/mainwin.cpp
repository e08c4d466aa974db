#include "ui/mainwin.h"

#include <QAction>
#include <QApplication>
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

// The menu shows shortcuts as this system's platform strings name them; the
// key sequence itself stays portable, so only the shown text is translated.
QString ShortcutText(const QKeySequence& keys) {
  return keys.toString(QKeySequence::PortableText).replace("Ctrl+", "Strg+");
}

QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& keys = {}) {
  QAction* item = menu->addAction(keys.isEmpty() ? caption : caption + '\t' + ShortcutText(keys));
  if (!keys.isEmpty()) item->setShortcut(keys);
  return item;
}

}  // namespace

TMainwin::TMainwin(std::optional<uint32_t> seed, TPictures pictures)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      Pictures(std::move(pictures)) {
  setWindowTitle("Quorvane for Windows");
  Table = new TSurfaceWidget(TableSurface, this);
  Table->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { TableMouseDown(b, x, y); };
  Table->OnMouseMove = [this](int x, int y) { TableMouseMove(x, y); };
  Table->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { TablaeMouseUp(b, x, y); };
  setCentralWidget(Table);
  CreateMenus();
  // The client area is fixed at the table's size: no resizing, no maximising.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  CPUMoveTimer = new QTimer(this);
  CPUMoveTimer->setInterval(250);
  connect(CPUMoveTimer, &QTimer::timeout, this, &TMainwin::CPUMoveTimerTimer);

  SetBeforeModalHook([this] { EndDragBeforeModal(); });
  FormCreate(seed);
}

TMainwin::~TMainwin() { SetBeforeModalHook(nullptr); }

void TMainwin::CreateMenus() {
  GameMenu = menuBar()->addMenu("&Game");
  NewGame = AddItem(GameMenu, "&New Game", QKeySequence(Qt::Key_F2));
  StopGame = AddItem(GameMenu, "&Stop Game", QKeySequence(Qt::CTRL | Qt::Key_F2));
  Exit1 = AddItem(GameMenu, "E&xit");
  StopGame->setEnabled(false);

  CPULevel = menuBar()->addMenu("&CPU Level");
  for (int n = 1; n <= 10; ++n) {
    const QString caption = n < 10 ? QString("&%1").arg(n) : QString("1&0");
    const QKeySequence keys(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n % 10));
    Level[n] = AddItem(CPULevel, caption, keys);
    Level[n]->setCheckable(true);
    // A checkable item ticks itself before the click reaches us; a click
    // that does not count must leave the current level the only one ticked.
    connect(Level[n], &QAction::triggered, this, [this, n] {
      LevelClick(static_cast<uint16_t>(Active(Level[n]) ? n : 11 - Game.CpuSlowness));
    });
  }
  Level[1]->setChecked(true);

  HelpMenu = menuBar()->addMenu("&Help");
  About1 = AddItem(HelpMenu, "&About");

  connect(NewGame, &QAction::triggered, this, [this] {
    if (Active(NewGame)) NewGameClick();
  });
  connect(StopGame, &QAction::triggered, this, [this] {
    if (Active(StopGame)) StopGameClick();
  });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  connect(About1, &QAction::triggered, this, [this] {
    if (Active(About1)) About1Click();
  });
}

bool TMainwin::Active(QAction* item) const {
  if (!item->isEnabled()) return false;
  for (QObject* p = item->parent(); p; p = p->parent())
    if (auto* menu = qobject_cast<QMenu*>(p); menu && !menu->menuAction()->isEnabled())
      return false;
  return true;
}

void TMainwin::CreateDialogs() {
  if (About) return;
  About = new TAbout(this);
  Results = new TResults(this);
  Score = new TScore(this);
}

void TMainwin::FormCreate(std::optional<uint32_t> seed) {
  Rng = TMtRandom(seed.value_or(TMtRandom::SeedFromTimeOfDay()));
  CentreOnScreen();
  Game.Create(*this, Rng);
}

void TMainwin::CentreOnScreen() {
  const QSize screen = ScreenSize();
  // Before the window is mapped its frame is not known; the size it will
  // have is the client area plus the menu bar.
  adjustSize();
  const QRect frame = frameGeometry();
  move((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

void TMainwin::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormPaint();
}

void TMainwin::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized) &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
    FormPaint();
}

void TMainwin::FormPaint() { Redraw(); }

void TMainwin::NewGameClick() {
  Game.ResetScores();
  Game.NewRound();
  SetMenuEnabled(TMenuItem::CPULevel, false);
  SetMenuEnabled(TMenuItem::HelpMenu, false);
  SetMenuEnabled(TMenuItem::NewGame, false);
  SetMenuEnabled(TMenuItem::StopGame, true);
  SyncTimer();
}

void TMainwin::StopGameClick() {
  // A card in hand goes back to its place, and a computer move deferred
  // during the drag is dropped with the round.
  if (Game.Dragging) TablaeMouseUp(Qt::LeftButton, -1, -1);
  Game.PendingCpuPlayer = 0;
  Game.Running = 0;
  Redraw();
  SetMenuEnabled(TMenuItem::CPULevel, true);
  SetMenuEnabled(TMenuItem::HelpMenu, true);
  SetMenuEnabled(TMenuItem::NewGame, true);
  SetMenuEnabled(TMenuItem::StopGame, false);
  SyncTimer();
}

void TMainwin::Exit1Click() { close(); }

void TMainwin::About1Click() {
  CreateDialogs();
  CentreOver(*About, *this);
  ShowModal(*About);
}

void TMainwin::LevelClick(uint16_t level) {
  for (int n = 1; n <= 10; ++n) Level[n]->setChecked(n == level);
  Game.SetLevel(level);
}

void TMainwin::CPUMoveTimerTimer() {
  Game.TimerTick();
  SyncTimer();
}

// Ticks while no round runs draw nothing and change nothing, so the timer
// sleeps then and an idle game costs no CPU.
void TMainwin::SyncTimer() {
  if (Game.Running && !CPUMoveTimer->isActive())
    CPUMoveTimer->start();
  else if (!Game.Running && CPUMoveTimer->isActive())
    CPUMoveTimer->stop();
}

void TMainwin::EndDragBeforeModal() {
  if (Game.Dragging) TablaeMouseUp(Qt::LeftButton, -1, -1);
}

void TMainwin::Redraw() { Display.Redraw(Game); }

void TMainwin::DrawSlot(uint16_t player, uint16_t slot, uint16_t card) {
  Display.DrawSlot(player, slot, card);
}

void TMainwin::DrawPile(uint16_t pile, uint16_t card) { Display.DrawPile(pile, card); }

void TMainwin::ShowResults(uint16_t winner) {
  int32_t cards[4], penalty[4], points[4], totals[4];
  for (int i = 0; i < 4; ++i) {
    const TPlayer& p = Game.Players[i + 1];
    cards[i] = p.CardsPlayed;
    penalty[i] = p.Penalty;
    points[i] = p.Points;
    totals[i] = p.TotalPoints;
  }
  CreateDialogs();
  Results->Fill(winner, cards, penalty, points, totals);
  CentreOver(*Results, *this);
  ShowModal(*Results);
}

void TMainwin::ShowScore() {
  int32_t scores[4];
  for (uint16_t i = 0; i < 4; ++i) scores[i] = Game.FinalScore(static_cast<uint16_t>(i + 1));
  CreateDialogs();
  Score->Fill(scores);
  CentreOver(*Score, *this);
  ShowModal(*Score);
}

bool TMainwin::AskContinue() { return MessageDlg(this, "Continue Game ?") == mrYes; }

void TMainwin::SetMenuEnabled(TMenuItem item, bool enabled) {
  switch (item) {
    case TMenuItem::CPULevel:
      CPULevel->menuAction()->setEnabled(enabled);
      break;
    case TMenuItem::HelpMenu:
      HelpMenu->menuAction()->setEnabled(enabled);
      break;
    case TMenuItem::NewGame:
      NewGame->setEnabled(enabled);
      break;
    case TMenuItem::StopGame:
      StopGame->setEnabled(enabled);
      break;
  }
}
