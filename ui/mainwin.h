#pragma once

#include <QMainWindow>
#include <cstdint>
#include <optional>

#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "game/random.h"
#include "platform/bitmap.h"
#include "resources/pictures.h"

class QAction;
class QMenu;
class QTimer;
class TAbout;
class TResults;
class TScore;
class TSurfaceWidget;

// The one window of the game: the table, the menu, the timer that paces the
// computer players, and the screen side of the rules.
class TMainwin : public QMainWindow, public TGameView {
  Q_OBJECT

 public:
  // Without a seed the random generator is seeded from the time of day.
  explicit TMainwin(std::optional<uint32_t> seed = std::nullopt,
                    TPictures pictures = MakePictures());
  ~TMainwin() override;

  // The dialogs About, Results and Score, made in this order after the main
  // window, once, when one is first needed.
  void CreateDialogs();

  // Menu and timer handlers.
  void NewGameClick();
  void StopGameClick();
  void Exit1Click();
  void About1Click();
  void LevelClick(uint16_t level);  // Level1Click .. Level10Click
  void CPUMoveTimerTimer();

  // The table's mouse handlers, in table pixels.
  void TableMouseDown(Qt::MouseButton button, int X, int Y);
  void TableMouseMove(int X, int Y);
  void TablaeMouseUp(Qt::MouseButton button, int X, int Y);

  // TGameView: what the rules show and ask.
  void Redraw() override;
  void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) override;
  void DrawPile(uint16_t pile, uint16_t card) override;
  void ShowResults(uint16_t winner) override;
  void ShowScore() override;
  bool AskContinue() override;
  void SetMenuEnabled(TMenuItem item, bool enabled) override;

  // The pictures, the table surface and its display, in the order they are built.
  TPictures Pictures;
  TBitmap TableSurface{TableWidth, TableHeight};
  TTableDisplay Display{TableSurface, Pictures};

  TSurfaceWidget* Table = nullptr;
  QMenu* GameMenu = nullptr;
  QAction* NewGame = nullptr;
  QAction* StopGame = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* CPULevel = nullptr;
  QAction* Level[11] = {};  // [1..10]
  QMenu* HelpMenu = nullptr;
  QAction* About1 = nullptr;
  QTimer* CPUMoveTimer = nullptr;

  TMtRandom Rng{0};
  TGame Game;

  TAbout* About = nullptr;
  TResults* Results = nullptr;
  TScore* Score = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate(std::optional<uint32_t> seed);
  void FormPaint();
  void CreateMenus();
  // A shortcut acts only while its item and every menu above it are enabled.
  bool Active(QAction* item) const;
  void CentreOnScreen();
  void SyncTimer();
  void EndDragBeforeModal();
};
