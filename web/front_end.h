#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "session/session.h"
#include "web/canvas.h"

// The browser's shell over TSession, as ui/mainwin.cpp is Qt's: it hands the
// page what the session asks to show, through the page's functions declared
// in front_end.cpp and defined in library.js. The page's calls into it are
// exports.cpp.
class TWebFrontEnd : public TFrontEnd, public TDamageListener {
 public:
  TWebFrontEnd() { SetScale(TableWidth, TableHeight); }

  // The table's changes since the last Present, as a few rectangles: a
  // computer's move changes its places and a pile far from them, and one
  // rectangle around both would carry six times the pixels.
  void Changed(int x, int y, int w, int h) override;
  // The changed rectangles go to the canvas in its device pixels, packed and
  // already scaled, so the page only puts them there.
  void Present();
  // The page sizes the canvas; the whole table is presented again onto it.
  void SetCanvas(int width, int height);

  void MenuItemChanged(TMenuId item, bool enabled, bool checked) override;
  void StartClock(int intervalMs) override;
  void StopClock() override;
  TRect MainFrame() override;
  TSize DialogFrame(TDialog dialog) override;
  TClosed ShowAbout(TPoint at) override;
  TClosed ShowResults(const TResultsText& t, TPoint at) override;
  TClosed ShowScore(const TScoreText& t, TPoint at) override;
  TClosed AskContinue(const std::string& question) override;
  void Quit() override;
  void CursorChanged(bool shown, TRect f) override;
  void Announce(const std::string& text) override;
  void TableChanged() override;

  // The cursor has come to a place since the last sentence: the next names
  // it. Each key starts afresh.
  bool Arrived = false;

  std::unique_ptr<TSession> Session;
  // What the canvas shows: the table picture alone until the session is
  // built, then the session's table surface.
  const TBitmap* Table = nullptr;
  TCanvasScale Scale;

 private:
  struct TArea {
    int X0, Y0, X1, Y1;
  };
  static constexpr size_t MaxAreas = 4;

  std::vector<TArea> Damage;
  std::vector<uint32_t> Packed;
  // The first device column (row) of table column (row) t: Scale.DeviceX(t)
  // and DeviceY(t) for every t from 0 to the table's width (height).
  std::array<int, TableWidth + 1> ColumnStart;
  std::array<int, TableHeight + 1> RowStart;
  int FirstColumn(int t) const { return ColumnStart[static_cast<size_t>(t)]; }
  int FirstRow(int t) const { return RowStart[static_cast<size_t>(t)]; }
  void SetScale(int width, int height);
};

// The one front end of the page, and its session once started.
extern TWebFrontEnd Front;
inline TSession& S() { return *Front.Session; }
