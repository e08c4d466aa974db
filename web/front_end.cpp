// The web front end: what the session shows, handed to the page.
#include "web/front_end.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "session/dialogs.h"

extern "C" {
void js_menu_changed(int item, int enabled, int checked);
void js_start_clock(int intervalMs);
void js_stop_clock();
void js_present(const uint8_t* rgba, int x, int y, int w, int h);
// Frames are written as int[4] (left, top, width, height) and int[2].
void js_main_frame(int* frame);
void js_dialog_frame(const char* dialog, int* size);
// The dialog the session names, its value labels filled from `lines`, one a
// line; x, y place its frame, -1 centres it. It returns once the dialog
// shows; the page calls qv_dialog_closed when the player closes it.
void js_show_dialog(const char* dialog, const char* lines, int x, int y);
void js_quit();
// The keyboard's cursor, a frame in table pixels, and what a screen reader
// says: a sentence and the place it names (Session::PlaceText's number, or
// -1), which the cursor has just come to when `arrived`.
void js_cursor(int shown, int x, int y, int w, int h);
void js_announce(const char* text, int place, int arrived);
// At an online table: the players' names for the next dialog, one a line
// (empty: the dialog's own label), and that the seats beside it changed.
void js_dialog_names(const char* lines);
void js_table_changed();
}

TWebFrontEnd Front;

namespace {

std::string Lines(std::initializer_list<const std::string*> texts) {
  std::string out;
  for (const std::string* t : texts) out += *t + '\n';
  return out;
}

}  // namespace

void TWebFrontEnd::Changed(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const auto touch = [](const TArea& a, const TArea& b) {
    return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
  };
  const auto join = [](const TArea& a, const TArea& b) {
    return TArea{std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1),
                 std::max(a.Y1, b.Y1)};
  };
  TArea area{x, y, x + w, y + h};
  // Whatever touches the new rectangle joins it, until nothing does.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < Damage.size(); ++i)
      if (touch(Damage[i], area)) {
        area = join(Damage[i], area);
        Damage.erase(Damage.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
  }
  if (Damage.size() == MaxAreas) {
    area = join(Damage.back(), area);
    Damage.pop_back();
  }
  Damage.push_back(area);
}

// The device pixels of each table column and row are looked up, not divided
// out: two divisions a pixel made the whole table's first presenting cost
// more than drawing it.
void TWebFrontEnd::Present() {
  if (!Table) return;
  for (const TArea& a : Damage) {
    const int x0 = FirstColumn(a.X0), y0 = FirstRow(a.Y0);
    const int w = FirstColumn(a.X1) - x0, h = FirstRow(a.Y1) - y0;
    // A canvas smaller than the table has no pixel for some table pixels.
    if (w <= 0 || h <= 0) continue;
    Packed.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint32_t* d = Packed.data();
    for (int row = a.Y0; row < a.Y1; ++row) {
      const int copies = FirstRow(row + 1) - FirstRow(row);
      if (copies == 0) continue;
      const uint32_t* s = Table->Row(row);
      uint32_t* first = d;
      if (Scale.Width == TableWidth) {
        for (int i = a.X0; i < a.X1; ++i) *d++ = ToCanvas(s[i]);
      } else {
        for (int i = a.X0; i < a.X1; ++i) {
          const int n = FirstColumn(i + 1) - FirstColumn(i);
          std::fill_n(d, n, ToCanvas(s[i]));
          d += n;
        }
      }
      for (int copy = 1; copy < copies; ++copy, d += w) std::copy_n(first, w, d);
    }
    js_present(reinterpret_cast<const uint8_t*>(Packed.data()), x0, y0, w, h);
  }
  Damage.clear();
}

void TWebFrontEnd::SetCanvas(int width, int height) {
  SetScale(width, height);
  Changed(0, 0, TableWidth, TableHeight);
  Present();
}

void TWebFrontEnd::SetScale(int width, int height) {
  Scale = {std::max(width, 1), std::max(height, 1)};
  for (size_t t = 0; t < ColumnStart.size(); ++t)
    ColumnStart[t] = Scale.DeviceX(static_cast<int>(t));
  for (size_t t = 0; t < RowStart.size(); ++t) RowStart[t] = Scale.DeviceY(static_cast<int>(t));
}

void TWebFrontEnd::MenuItemChanged(TMenuId item, bool enabled, bool checked) {
  js_menu_changed(static_cast<int>(item), enabled, checked);
}
void TWebFrontEnd::StartClock(int intervalMs) { js_start_clock(intervalMs); }
void TWebFrontEnd::StopClock() { js_stop_clock(); }

TRect TWebFrontEnd::MainFrame() {
  int f[4] = {};
  js_main_frame(f);
  return {f[0], f[1], f[2], f[3]};
}

TSize TWebFrontEnd::DialogFrame(TDialog dialog) {
  int s[2] = {};
  js_dialog_frame(DialogName(dialog), s);
  return {s[0], s[1]};
}

// What the table shows must be on the canvas before a dialog covers the
// page: the round's end has just cleared it.
TClosed TWebFrontEnd::ShowAbout(TPoint at) {
  Present();
  js_show_dialog(DialogName(TDialog::About), "", at.X, at.Y);
  return TClosed::Open;
}

TClosed TWebFrontEnd::ShowResults(const TResultsText& t, TPoint at) {
  Present();
  js_dialog_names(Lines({&t.Names[0], &t.Names[1], &t.Names[2], &t.Names[3]}).c_str());
  std::string lines = t.Winner + '\n';
  for (int i = 0; i < 4; ++i)
    lines += Lines({&t.Cards[i], &t.Penalty[i], &t.Points[i], &t.TotalPoints[i]});
  js_show_dialog(DialogName(TDialog::Results), lines.c_str(), at.X, at.Y);
  return TClosed::Open;
}

TClosed TWebFrontEnd::ShowScore(const TScoreText& t, TPoint at) {
  Present();
  js_dialog_names(Lines({&t.Names[0], &t.Names[1], &t.Names[2], &t.Names[3]}).c_str());
  js_show_dialog(DialogName(TDialog::Score),
                 Lines({&t.Score[0], &t.Score[1], &t.Score[2], &t.Score[3]}).c_str(), at.X, at.Y);
  return TClosed::Open;
}

// The question box has no TDialog: the page centres it itself.
TClosed TWebFrontEnd::AskContinue(const std::string& question) {
  Present();
  js_show_dialog("question", question.c_str(), -1, -1);
  return TClosed::Open;
}

void TWebFrontEnd::Quit() { js_quit(); }

void TWebFrontEnd::TableChanged() { js_table_changed(); }

void TWebFrontEnd::CursorChanged(bool shown, TRect f) {
  js_cursor(shown, f.Left, f.Top, f.Width, f.Height);
  Arrived = shown;
}

// A screen reader reads the place the focus comes to by its name: the
// sentence said as the cursor comes to a place names it (its contents, or
// where the Fit key took a card). Any other sentence is for the live region,
// and one that tells the cursor's place again renames it too.
void TWebFrontEnd::Announce(const std::string& text) {
  const int place = S().CursorIndex();
  const bool names = Arrived || (S().CursorShown() && text == S().PlaceText(place));
  js_announce(text.c_str(), names ? place : -1, Arrived);
  Arrived = false;
}
