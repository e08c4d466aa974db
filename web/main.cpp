// The browser's shell over TSession, as ui/mainwin.cpp is Qt's: it turns the
// page's events into the session's calls and hands the page what the session
// asks to show. The whole boundary is here: the functions the page calls are
// the extern "C" block at the end, the page's functions this code calls are
// declared below and defined in library.js.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/layout.h"
#include "resources/pictures.h"
#include "session/session.h"

extern "C" {
void js_menu_changed(int item, int enabled, int checked);
void js_start_clock(int intervalMs);
void js_stop_clock();
void js_present(const uint8_t* rgba, int x, int y, int w, int h);
// Frames are written as int[4] (left, top, width, height) and int[2].
void js_main_frame(int* frame);
void js_dialog_frame(int dialog, int* size);
// The dialogs suspend the wasm (Asyncify) until they close.
void js_show_about(int x, int y);
void js_show_results(const char* lines, int x, int y);
void js_show_score(const char* lines, int x, int y);
int js_ask_continue(const char* question);
void js_quit();
// The keyboard's cursor, a frame in table pixels, and what a screen reader says.
void js_cursor(int shown, int x, int y, int w, int h);
void js_announce(const char* text);
}

namespace {

// Canvas pixels are R, G, B, A bytes; the table's are 0xAARRGGBB words,
// which lie in little-endian memory as B, G, R, A.
uint32_t ToCanvas(uint32_t argb) {
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

std::vector<uint32_t> ToCanvas(const TBitmap& from) {
  std::vector<uint32_t> to(static_cast<size_t>(from.Width()) * static_cast<size_t>(from.Height()));
  for (size_t i = 0; i < to.size(); ++i) to[i] = ToCanvas(from.Data()[i]);
  return to;
}

// How the canvas's device pixels cover the table, nearest neighbour: device
// column d shows table column floor(d * TableWidth / Width), rows alike. At
// a whole scale every table pixel gets k x k device pixels; at any other
// some get one more than their neighbours, which from two device pixels
// per table pixel up no eye sees. The packing and the pointer both map
// through here, so a click lands on the pixel it was shown on.
struct TCanvasScale {
  int Width = TableWidth, Height = TableHeight;  // device pixels

  // Also beyond the canvas, as a drag outside it reports: rounded down.
  int TableX(int d) const { return FloorDiv(d * TableWidth, Width); }
  int TableY(int d) const { return FloorDiv(d * TableHeight, Height); }
  // The first device pixel that shows table column (row) t; t = TableWidth
  // gives Width.
  int DeviceX(int t) const { return -FloorDiv(-t * Width, TableWidth); }
  int DeviceY(int t) const { return -FloorDiv(-t * Height, TableHeight); }

 private:
  static int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
};

std::string Lines(std::initializer_list<const std::string*> texts) {
  std::string out;
  for (const std::string* t : texts) out += *t + '\n';
  return out;
}

class TWebFrontEnd : public TFrontEnd, public TDamageListener {
 public:
  TWebFrontEnd() { SetScale(TableWidth, TableHeight); }

  // The table's changes since the last Present, as a few rectangles: a
  // computer's move changes its places and a pile far from them, and one
  // rectangle around both would carry six times the pixels.
  void Changed(int x, int y, int w, int h) override {
    if (w <= 0 || h <= 0) return;
    TArea area{x, y, x + w, y + h};
    // Whatever touches the new rectangle joins it, until nothing does.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < Damage.size(); ++i)
        if (Touch(Damage[i], area)) {
          area = Union(Damage[i], area);
          Damage.erase(Damage.begin() + static_cast<std::ptrdiff_t>(i));
          merged = true;
          break;
        }
    }
    if (Damage.size() == MaxAreas) {
      area = Union(Damage.back(), area);
      Damage.pop_back();
    }
    Damage.push_back(area);
  }

  // The changed rectangles go to the canvas in its device pixels, packed and
  // already scaled, so the page only puts them there. The device pixels of
  // each table column and row are looked up, not divided out: two divisions
  // a pixel made the whole table's first presenting cost more than drawing it.
  void Present() {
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

  // The page sizes the canvas; the whole table is presented again onto it.
  void SetCanvas(int width, int height) {
    SetScale(width, height);
    Changed(0, 0, TableWidth, TableHeight);
    Present();
  }

  void MenuItemChanged(TMenuId item, bool enabled, bool checked) override {
    js_menu_changed(static_cast<int>(item), enabled, checked);
  }
  void StartClock(int intervalMs) override { js_start_clock(intervalMs); }
  void StopClock() override { js_stop_clock(); }

  TRect MainFrame() override {
    int f[4] = {};
    js_main_frame(f);
    return {f[0], f[1], f[2], f[3]};
  }
  TSize DialogFrame(TDialog dialog) override {
    int s[2] = {};
    js_dialog_frame(static_cast<int>(dialog), s);
    return {s[0], s[1]};
  }

  // What the table shows must be on the canvas before a dialog covers the
  // page: the round's end has just cleared it.
  void ShowAbout(TPoint at) override {
    Present();
    js_show_about(at.X, at.Y);
  }
  void ShowResults(const TResultsText& t, TPoint at) override {
    Present();
    std::string lines = t.Winner + '\n';
    for (int i = 0; i < 4; ++i)
      lines += Lines({&t.Cards[i], &t.Penalty[i], &t.Points[i], &t.TotalPoints[i]});
    js_show_results(lines.c_str(), at.X, at.Y);
  }
  void ShowScore(const TScoreText& t, TPoint at) override {
    Present();
    js_show_score(Lines({&t.Score[0], &t.Score[1], &t.Score[2], &t.Score[3]}).c_str(), at.X, at.Y);
  }
  bool AskContinue(const std::string& question) override {
    Present();
    return js_ask_continue(question.c_str()) != 0;
  }
  void Quit() override { js_quit(); }
  void CursorChanged(bool shown, TRect f) override {
    js_cursor(shown, f.Left, f.Top, f.Width, f.Height);
  }
  void Announce(const std::string& text) override { js_announce(text.c_str()); }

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
  static bool Touch(const TArea& a, const TArea& b) {
    return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
  }
  static TArea Union(const TArea& a, const TArea& b) {
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
  }

  std::vector<TArea> Damage;
  std::vector<uint32_t> Packed;
  // The first device column (row) of table column (row) t: Scale.DeviceX(t)
  // and DeviceY(t) for every t from 0 to the table's width (height).
  std::array<int, TableWidth + 1> ColumnStart;
  std::array<int, TableHeight + 1> RowStart;
  int FirstColumn(int t) const { return ColumnStart[static_cast<size_t>(t)]; }
  int FirstRow(int t) const { return RowStart[static_cast<size_t>(t)]; }

  void SetScale(int width, int height) {
    Scale = {std::max(width, 1), std::max(height, 1)};
    for (size_t t = 0; t < ColumnStart.size(); ++t)
      ColumnStart[t] = Scale.DeviceX(static_cast<int>(t));
    for (size_t t = 0; t < RowStart.size(); ++t) RowStart[t] = Scale.DeviceY(static_cast<int>(t));
  }
};

TWebFrontEnd Front;
std::unique_ptr<TBitmap> TablePicture;  // drawn before the session, which takes it over
std::string Text;                       // the last string handed to the page; it copies it at once
std::vector<uint32_t> Snapshot;
std::vector<uint32_t> IconPixels;
int Ticks = 0;  // for the tests: the clock's ticks that reached the game

TSession& S() { return *Front.Session; }

std::string Quoted(const char* s) {
  std::string out = "\"";
  for (; *s; ++s) {
    if (*s == '"' || *s == '\\') out += '\\';
    out += *s;
  }
  return out + '"';
}

TButton Button(int b) { return b == 0 ? TButton::Left : b == 2 ? TButton::Right : TButton::Middle; }

}  // namespace

// The page's calls into the game. Each one that can change the table ends
// by presenting what changed, after any dialog it opened has closed.
extern "C" {

// The table picture alone, which is all the table shows until a game
// starts: it reaches the canvas with the first qv_scale, before qv_start.
EMSCRIPTEN_KEEPALIVE void qv_draw_table() {
  TablePicture = std::make_unique<TBitmap>(MakeTablePicture());
  Front.Table = TablePicture.get();
}

// The session, with the other pictures drawn around the table picture; the
// faces with colour marks if the page asks for them.
EMSCRIPTEN_KEEPALIVE void qv_start(int colourMarks) {
  Front.Session =
      std::make_unique<TSession>(Front, TMtRandom::SeedFromTimeOfDay(),
                                 MakePicturesWith(std::move(*TablePicture), colourMarks != 0));
  TablePicture.reset();
  Front.Table = &S().TableSurface;
  // With no game running the first paint puts the table picture on the
  // surface, and the canvas shows those pixels already: the surface is
  // listened to only after it, so they are not presented twice.
  S().FormPaint();
  S().TableSurface.Listener = &Front;
}

// The colour marks switched on or off, at any moment of a game: the whole
// table is drawn again, a held card with it.
EMSCRIPTEN_KEEPALIVE void qv_colour_marks(int on) {
  S().SetColourMarks(on != 0);
  Front.Present();
}

// The canvas holds width x height device pixels, as the page has sized it;
// the whole table is presented again onto it.
EMSCRIPTEN_KEEPALIVE void qv_canvas(int width, int height) { Front.SetCanvas(width, height); }

// A canvas device pixel's table pixel, for the pointer.
EMSCRIPTEN_KEEPALIVE int qv_table_x(int deviceX) { return Front.Scale.TableX(deviceX); }
EMSCRIPTEN_KEEPALIVE int qv_table_y(int deviceY) { return Front.Scale.TableY(deviceY); }

// The menu bar as the menus show it: [{id, parent, caption, keys, shown,
// checkable, enabled, checked}], in MenuTree's order.
EMSCRIPTEN_KEEPALIVE const char* qv_menu_json() {
  Text = "[";
  for (const TMenuEntry& e : MenuTree) {
    if (Text.size() > 1) Text += ',';
    Text += "{\"id\":" + std::to_string(static_cast<int>(e.Id)) +
            ",\"parent\":" + std::to_string(static_cast<int>(e.Parent)) +
            ",\"caption\":" + Quoted(e.Caption) + ",\"keys\":" + Quoted(e.Keys) +
            ",\"shown\":" + Quoted(ShownKeys(e.Id).c_str()) +
            ",\"checkable\":" + (e.Checkable ? "true" : "false") +
            ",\"enabled\":" + (S().Enabled(e.Id) ? "true" : "false") +
            ",\"checked\":" + (S().Checked(e.Id) ? "true" : "false") + "}";
  }
  Text += "]";
  return Text.c_str();
}

// Whether a menu item would act now: the page takes its shortcut from the
// browser only then, and leaves every other key alone.
EMSCRIPTEN_KEEPALIVE int qv_active(int item) {
  if (item < 0 || item >= MenuCount) return 0;
  const auto id = static_cast<TMenuId>(item);
  return S().Active(id) && !Entry(id).IsMenu();
}

// A menu item clicked or its shortcut pressed.
EMSCRIPTEN_KEEPALIVE void qv_command(int item) {
  if (!qv_active(item)) return;
  S().Command(static_cast<TMenuId>(item));
  Front.Present();
}

// Whether a point lies on the human's stock place, as a press there hits it
// (one pixel beyond the card on the right and at the bottom): a finger's tap
// there turns the stock.
EMSCRIPTEN_KEEPALIVE int qv_on_stock(int x, int y) { return TSession::HitsPlace(StockSlot, x, y); }

// Buttons as the DOM numbers them: 0 left, 1 middle, 2 right.
EMSCRIPTEN_KEEPALIVE void qv_mouse_down(int button, int x, int y) {
  S().TableMouseDown(Button(button), x, y);
  Front.Present();
}

EMSCRIPTEN_KEEPALIVE void qv_mouse_move(int x, int y) {
  S().TableMouseMove(x, y);
  Front.Present();
}

EMSCRIPTEN_KEEPALIVE void qv_mouse_up(int button, int x, int y) {
  S().TablaeMouseUp(Button(button), x, y);
  Front.Present();
}

// A table key, numbered as TKey (0 to 11), while no menu is open and no
// dialog is up; whether the game used it, so the page leaves it to the
// browser otherwise.
EMSCRIPTEN_KEEPALIVE int qv_key(int key, int repeat) {
  if (key < 0 || key > static_cast<int>(TKey::Place5)) return 0;
  const bool used = S().TableKey(static_cast<TKey>(key), repeat != 0);
  Front.Present();
  return used;
}

EMSCRIPTEN_KEEPALIVE void qv_tick() {
  ++Ticks;
  S().CPUMoveTimerTimer();
  Front.Present();
}

// The window icon as canvas pixels, size x size.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_icon(int size) {
  IconPixels = ToCanvas(MakeIcon(size));
  return reinterpret_cast<const uint8_t*>(IconPixels.data());
}

// For the tests: the table bitmap as it is now, converted afresh rather than
// taken from what was presented, so a change the page missed shows up.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_table_rgba() {
  Snapshot = ToCanvas(S().TableSurface);
  return reinterpret_cast<const uint8_t*>(Snapshot.data());
}

// For the tests: what a test needs to choose its moves.
// {running, dragging, clock, ticks, slowness, rounds, gameOver, pileCount,
// piles[16], offered[5], reserve, stockPos, marks}
EMSCRIPTEN_KEEPALIVE const char* qv_probe() {
  const TGame& g = S().Game;
  const auto list = [](auto first, auto last) {
    std::string out = "[";
    for (auto it = first; it != last; ++it)
      out += (out.size() > 1 ? "," : "") + std::to_string(*it);
    return out + "]";
  };
  uint16_t offered[5];
  for (uint16_t slot = 1; slot <= 5; ++slot) offered[slot - 1] = g.OfferedCard(1, slot);
  Text = "{\"running\":" + std::to_string(g.Running) +
         ",\"dragging\":" + std::to_string(g.Dragging) +
         ",\"clock\":" + std::to_string(S().ClockRunning()) +
         ",\"ticks\":" + std::to_string(Ticks) + ",\"slowness\":" + std::to_string(g.CpuSlowness) +
         ",\"rounds\":" + std::to_string(g.Rounds) + ",\"gameOver\":" + std::to_string(g.GameOver) +
         ",\"pileCount\":" + std::to_string(g.PileCount) +
         ",\"piles\":" + list(g.Piles + 1, g.Piles + 17) +
         ",\"offered\":" + list(offered, offered + 5) +
         ",\"reserve\":" + std::to_string(g.Players[1].ReserveCount) +
         ",\"stockPos\":" + std::to_string(g.Players[1].StockPos) +
         ",\"marks\":" + std::to_string(S().ColourMarks()) + "}";
  return Text.c_str();
}

}  // extern "C"
