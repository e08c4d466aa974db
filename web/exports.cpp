// The page's calls into the game (web/page's P.C). Each one that can change
// the table ends by presenting what changed; a dialog it opened stays open
// after it returns, until the page calls qv_dialog_closed.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <string_view>

#include "resources/pictures.h"
#include "web/front_end.h"
#include "web/json.h"
#include "web/page_buffers.h"

// Each clock tick that reached the game: nothing here; the test build
// counts them (test_hooks.cpp).
[[gnu::weak]] void TickReached() {}

namespace {

std::unique_ptr<TBitmap> TablePicture;  // drawn before the session, which takes it over
std::string Text;                       // the last string handed to the page; it copies it at once
std::vector<uint32_t> IconPixels;
char KeyName[KeyNameBytes];  // the browser's name for the key qv_key is asked about

TButton Button(int b) { return b == 0 ? TButton::Left : b == 2 ? TButton::Right : TButton::Middle; }

// The table's keys by the browser's names for them (KeyboardEvent.key).
struct TKeyName {
  std::string_view Name;
  TKey Key;
};
constexpr TKeyName TableKeys[] = {
    {"ArrowLeft", TKey::Left},
    {"ArrowRight", TKey::Right},
    {"ArrowUp", TKey::Up},
    {"ArrowDown", TKey::Down},
    {"Enter", TKey::Enter},
    {" ", TKey::Space},
    {"Escape", TKey::Escape},
    {"1", TKey::Place1},
    {"2", TKey::Place2},
    {"3", TKey::Place3},
    {"4", TKey::Place4},
    {"5", TKey::Place5},
    // Caps Lock gives the capital; Shift never reaches the table.
    {"f", TKey::Fit},
    {"F", TKey::Fit},
    {"p", TKey::Piles},
    {"P", TKey::Piles},
    {"c", TKey::Cards},
    {"C", TKey::Cards},
};

}  // namespace

extern "C" {

// The table picture alone, which is all the table shows until a game
// starts: it reaches the canvas with the first qv_canvas, before qv_start.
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

// A finger's tap, pressed at (x0, y0) and lifted at (x, y) heldMs later,
// after its press and release; coarse when the page's primary pointer is a
// finger.
EMSCRIPTEN_KEEPALIVE void qv_tap(int x0, int y0, int x, int y, int coarse, int heldMs) {
  S().TableTap({x0, y0, x, y, coarse != 0, heldMs});
  Front.Present();
}

// What each place shows, as a screen reader names it: a JSON array of
// TSession::PlaceCount strings, empty before the session.
EMSCRIPTEN_KEEPALIVE const char* qv_places_json() {
  Text = "[";
  for (int i = 0; Front.Session && i < TSession::PlaceCount; ++i)
    Text += (i ? "," : "") + Quoted(S().PlaceText(i).c_str());
  Text += "]";
  return Text.c_str();
}

// Where the page writes the browser's name for a key before qv_key.
EMSCRIPTEN_KEEPALIVE char* qv_key_name() { return KeyName; }

// A key with no modifier, while no menu is open, no dialog is up and no
// other control has the focus, named in KeyName; whether the table used
// it, so the page leaves it to the browser otherwise.
EMSCRIPTEN_KEEPALIVE int qv_key(int repeat) {
  for (const TKeyName& k : TableKeys) {
    if (k.Name != KeyName) continue;
    Front.Arrived = false;
    const bool used = S().TableKey(k.Key, repeat != 0);
    Front.Present();
    return used;
  }
  return 0;
}

// The player closed the dialog the session last opened; `yes` answers the
// question. The next dialog of a round's end may open within this call.
EMSCRIPTEN_KEEPALIVE void qv_dialog_closed(int yes) {
  S().DialogClosed(yes != 0);
  Front.Present();
}

// Whether leaving the page now would lose a round, alone or at a table.
EMSCRIPTEN_KEEPALIVE int qv_round_in_play() { return S().RoundInPlay(); }

EMSCRIPTEN_KEEPALIVE void qv_tick() {
  TickReached();
  S().CPUMoveTimerTimer();
  Front.Present();
}

// The window icon as canvas pixels, size x size.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_icon(int size) {
  IconPixels = ToCanvas(MakeIcon(size));
  return reinterpret_cast<const uint8_t*>(IconPixels.data());
}

}  // extern "C"
