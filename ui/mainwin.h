#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

#include "resources/pictures.h"
#include "session/front_end.h"
#include "session/session.h"

class QAction;
class QMenu;
class QTimer;
class TAbout;
class TResults;
class TScore;
class TSurfaceWidget;

// The one window of the game, a Qt shell over TSession: it shows the table
// and the menus, turns Qt's events into the session's calls, and runs the
// clock and the dialogs the session asks for.
class TMainwin : public QMainWindow, public TFrontEnd {
  Q_OBJECT

 public:
  // Without a seed the random generator is seeded from the time of day.
  explicit TMainwin(std::optional<uint32_t> seed = std::nullopt,
                    TPictures pictures = MakePictures());
  ~TMainwin() override;

  // The dialogs About, Results and Score, made in this order after the main
  // window, once, when one is first needed.
  void CreateDialogs();

  TSession Session;

  TSurfaceWidget* Table = nullptr;
  QAction* Items[MenuCount] = {};  // by TMenuId; a menu's is its menuAction()
  QMenu* GameMenu = nullptr;
  QMenu* CPULevel = nullptr;
  QMenu* HelpMenu = nullptr;
  QTimer* CPUMoveTimer = nullptr;

  TAbout* About = nullptr;
  TResults* Results = nullptr;
  TScore* Score = nullptr;

  QAction* Item(TMenuId id) const { return Items[static_cast<int>(id)]; }

  // TFrontEnd
  void MenuItemChanged(TMenuId item, bool enabled, bool checked) override;
  void StartClock(int intervalMs) override;
  void StopClock() override;
  TRect MainFrame() override;
  TSize DialogFrame(TDialog dialog) override;
  TClosed ShowAbout(TPoint at) override;
  TClosed ShowResults(const TResultsText& text, TPoint at) override;
  TClosed ShowScore(const TScoreText& text, TPoint at) override;
  TClosed AskContinue(const std::string& question) override;
  void Quit() override;
  void CursorChanged(bool shown, TRect frame) override;
  void Announce(const std::string& text) override;
  void TableChanged() override;

 signals:
  // At an online table, what beside the table changed (seat_connection.h
  // listens).
  void TableNews();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenus();
};
