// The page's calls for a seat at an online table (page/online.js). The page
// owns the socket; the seat (TOnlineSeat) turns its messages into the
// session's table and dialogs, and the hand's moves into messages.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "online/codec.h"
#include "seat/online_seat.h"
#include "web/front_end.h"
#include "web/json.h"
#include "web/page_buffers.h"

extern "C" {
void js_online_send(const uint8_t* data, int size);
void js_online_close();
}

namespace {

std::unique_ptr<TOnlineSeat> Table;
char TextIn[TextInBytes];  // a name, or a token as 32 hex digits, written by the page
std::vector<uint8_t> Inbox;
std::string Text;

// A token as 32 hex digits, and back (no printf: it would weigh on the page).
constexpr char Digits[] = "0123456789abcdef";

std::string Hex(const online::TToken& token) {
  std::string out;
  for (uint8_t b : token) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
  }
  return out;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(const char* text, online::TToken& token) {
  for (size_t i = 0; i < token.size(); ++i) {
    const int hi = Digit(text[2 * i]);
    const int lo = hi < 0 ? -1 : Digit(text[2 * i + 1]);
    if (lo < 0) return false;
    token[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return text[2 * token.size()] == '\0';
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* qv_online_text() { return TextIn; }

// A new socket: the seat is made once, at the first, and kept across
// reconnections.
EMSCRIPTEN_KEEPALIVE void qv_online_open() {
  if (!Table)
    Table = std::make_unique<TOnlineSeat>(S(), [](const std::vector<uint8_t>& frame) {
      js_online_send(frame.data(), static_cast<int>(frame.size()));
    });
  Front.Present();
}

// Whether the first `size` bytes of TextIn may be a seat's name, by the
// server's own rule: the page asks before it sends one. A zero byte among
// them is a control character like any other.
EMSCRIPTEN_KEEPALIVE int qv_online_valid_name(int size) {
  if (size < 0 || static_cast<size_t>(size) >= sizeof TextIn) return 0;
  return online::ValidName({reinterpret_cast<const uint8_t*>(TextIn), static_cast<size_t>(size)});
}

// Whether the name in TextIn was sent (a valid name, as above).
EMSCRIPTEN_KEEPALIVE int qv_online_join() { return Table && Table->Join(TextIn); }

EMSCRIPTEN_KEEPALIVE int qv_online_rejoin() {
  online::TToken token{};
  if (!Table || !FromHex(TextIn, token)) return 0;
  Table->Rejoin(token);
  return 1;
}

// Where the page puts a message of `size` bytes before qv_online_receive.
EMSCRIPTEN_KEEPALIVE uint8_t* qv_online_inbox(int size) {
  Inbox.resize(static_cast<size_t>(size));
  return Inbox.data();
}

// A message no server would send closes the socket. One that comes while a
// dialog is open the seat keeps, and shows once the dialog has closed.
EMSCRIPTEN_KEEPALIVE void qv_online_receive(int size) {
  if (!Table) return;
  const std::vector<uint8_t> message(Inbox.begin(), Inbox.begin() + size);
  if (!Table->Receive(message.data(), message.size())) js_online_close();
  Front.Present();
}

EMSCRIPTEN_KEEPALIVE void qv_online_lost() {
  if (Table) Table->Lost();
  Front.Present();
}

// The seat given up: the page is the game on one screen again.
EMSCRIPTEN_KEEPALIVE void qv_online_leave() {
  if (Table) {
    Table->Leave();
    Table.reset();
  }
  Front.Present();
}

// What the page shows beside the table: {seat, host, connected, full,
// tokenRefused, phase, level, hostPlace, token, places: [[kind, name]]},
// places from this seat's own (place 1).
EMSCRIPTEN_KEEPALIVE const char* qv_online_state() {
  if (!Table) return "null";
  const online::TSeatList& seats = Table->Seats();
  // Appended piece by piece: a chain of string sums weighs on the page.
  Text = "{\"seat\":";
  const auto number = [](int n) { Text += std::to_string(n); };
  const auto field = [&](const char* name, int n) {
    Text += ",\"";
    Text += name;
    Text += "\":";
    number(n);
  };
  number(Table->Seat());
  field("host", Table->Host());
  field("connected", Table->Connected());
  field("full", Table->Full());
  field("tokenRefused", Table->TokenRefused());
  field("phase", static_cast<int>(Table->Phase()));
  field("level", seats.Level);
  field("hostPlace", seats.Host);
  Text += ",\"token\":\"";
  if (Table->Seat()) Text += Hex(Table->Token());
  Text += "\",\"places\":[";
  for (size_t p = 0; p < seats.Places.size(); ++p) {
    Text += p ? ",[" : "[";
    number(static_cast<int>(seats.Places[p].Kind));
    Text += ',';
    Text += Quoted(seats.Places[p].Name.c_str());
    Text += ']';
  }
  Text += "]}";
  return Text.c_str();
}

}  // extern "C"
