#include "platform/x11_frame.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace X11 {
namespace {

xcb_connection_t* Connection() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
#else
  return nullptr;
#endif
}

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

TReply<xcb_get_property_reply_t> Property(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type, uint32_t words) {
  const auto cookie = xcb_get_property(c, 0, window, property, type, 0, words);
  return {xcb_get_property_reply(c, cookie, nullptr), &std::free};
}

// The values of a 32-bit property of `type`, or nullptr when it is missing.
const uint32_t* Words(const TReply<xcb_get_property_reply_t>& reply, xcb_atom_t type,
                      uint32_t* count) {
  if (!reply || reply->type != type || reply->format != 32) return nullptr;
  *count = static_cast<uint32_t>(xcb_get_property_value_length(reply.get()) / 4);
  return static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A manager is running when the root names its check window and that window
// names itself; a manager that has gone leaves the root's property behind.
bool ManagerRunning(xcb_connection_t* c) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  uint32_t n = 0;
  const auto onRoot = Property(c, Root(c), check, XCB_ATOM_WINDOW, 1);
  const uint32_t* child = Words(onRoot, XCB_ATOM_WINDOW, &n);
  if (!child || n != 1) return false;
  const auto onChild = Property(c, child[0], check, XCB_ATOM_WINDOW, 1);
  const uint32_t* self = Words(onChild, XCB_ATOM_WINDOW, &n);
  return self && n == 1 && self[0] == child[0];
}

bool ManagerSupports(xcb_connection_t* c, xcb_atom_t atom) {
  uint32_t n = 0;
  const auto reply = Property(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
  const uint32_t* atoms = Words(reply, XCB_ATOM_ATOM, &n);
  for (uint32_t i = 0; atoms && i < n; ++i)
    if (atoms[i] == atom) return true;
  return false;
}

std::optional<QMargins> ReadExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
  uint32_t n = 0;
  const auto reply = Property(c, window, atom, XCB_ATOM_CARDINAL, 4);
  const uint32_t* e = Words(reply, XCB_ATOM_CARDINAL, &n);
  if (!e || n != 4) return std::nullopt;
  // left, right, top, bottom
  return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                  static_cast<int>(e[3]));
}

// Motif's window manager hints: the functions and decorations a window asks
// for. Qt writes them from the window flags, but it cannot say "a title bar
// with no buttons" (it leaves the decorations to the manager, which then
// draws them all) and it always adds resizing.
struct TMotifHints {
  uint32_t Flags, Functions, Decorations;
  int32_t InputMode;
  uint32_t Status;
};
constexpr uint32_t HintFunctions = 1, HintDecorations = 2;
constexpr uint32_t FuncMove = 4, FuncMinimize = 8, FuncClose = 32;
constexpr uint32_t DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32;

// Lives as long as its window. Qt selects structure events on its top-level
// windows, so the server reports the destruction to the window's own client.
class TDestroyWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  TDestroyWatch(QWidget& window, std::function<void()> gone)
      : QObject(&window), Window(window), Gone(std::move(gone)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !Gone) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (!Window.internalWinId() || destroyed->window != Window.internalWinId()) return false;
    // Qt's own handling of the event comes first; the window is told after.
    QMetaObject::invokeMethod(this, std::exchange(Gone, nullptr), Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget& Window;
  std::function<void()> Gone;
};

}  // namespace

bool Running() { return Connection() != nullptr; }

void SetFrameHints(QWidget& window, TFrameKind kind) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const TMotifHints hints =
      kind == TFrameKind::Main
          ? TMotifHints{HintFunctions | HintDecorations, FuncMove | FuncMinimize | FuncClose,
                        DecorBorder | DecorTitle | DecorMenu | DecorMinimize, 0, 0}
          : TMotifHints{HintFunctions | HintDecorations, FuncMove, DecorBorder | DecorTitle, 0, 0};
  const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), motif,
                      motif, 32, 5, &hints);
  xcb_flush(c);
}

std::optional<QMargins> FrameExtents(QWidget& window) {
  xcb_connection_t* c = Connection();
  if (!c) return std::nullopt;
  if (!ManagerRunning(c)) return QMargins();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  // Qt calls a window visible from just before it maps it; only the X
  // server's map state says whether the manager has framed it yet.
  TReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
  if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
    return ReadExtents(c, id, extents);

  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  if (!ManagerSupports(c, request)) return std::nullopt;
  // What an earlier showing left may no longer hold; only the answer counts.
  xcb_delete_property(c, id, extents);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(c, 0, Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  // Qt's own thread takes the connection's events, so the answer is polled
  // for. A manager answers within a few milliseconds; a busy machine may take
  // longer, and a manager that never answers costs half a second once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  do {
    if (auto answer = ReadExtents(c, id, extents)) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::optional<QPoint> ClientOrigin(const QWidget& window) {
  xcb_connection_t* c = Connection();
  if (!c || !window.internalWinId()) return std::nullopt;
  const auto cookie = xcb_translate_coordinates(
      c, static_cast<xcb_window_t>(window.internalWinId()), Root(c), 0, 0);
  TReply<xcb_translate_coordinates_reply_t> reply(
      xcb_translate_coordinates_reply(c, cookie, nullptr), &std::free);
  if (!reply) return std::nullopt;
  return QPoint(reply->dst_x, reply->dst_y);
}

void WhenDestroyedFromOutside(QWidget& window, std::function<void()> gone) {
  if (Connection()) new TDestroyWatch(window, std::move(gone));
}

}  // namespace X11
