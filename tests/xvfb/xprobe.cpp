// Reads the X screen back for the window tests.
//   xprobe shot FILE.png [X Y W H]   save the whole screen, or a rectangle
//   xprobe card X Y [X Y...] print the card index (1..41, 0 for an empty
//                            place, -1 unknown) of the 45 x 60 sprite whose
//                            top-left corner is at screen (X, Y), one a line
//   xprobe pixel X Y         print the colour at screen (X, Y) as RRGGBB
//   xprobe marked X Y [X Y...]  the same among the faces with colour marks
//   xprobe same X Y W H FILE.png   exit 0 if that screen rectangle equals the
//                            same rectangle of an earlier shot
//   xprobe close WINDOW      send the window WM_DELETE_WINDOW, as a window
//                            manager does for its close box or Alt+F4
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/table_display.h"
#include "resources/pictures.h"

namespace {

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Each sprite drawn alone on felt, to compare a place with.
int IdentifyCard(const QImage& screen, int x, int y, bool marked) {
  const TPictures pictures = MakePictures(marked);
  for (int card = 0; card <= 41; ++card) {
    TBitmap felt(45, 60, FeltColour);
    TTableDisplay alone(felt, pictures);
    alone.DrawAt(0, 0, static_cast<uint16_t>(card));
    bool same = true;
    for (int row = 0; row < 60 && same; ++row)
      for (int col = 0; col < 45 && same; ++col)
        same = (screen.pixel(x + col, y + row) | 0xff000000u) == felt.Pixel(col, row);
    if (same) return card;
  }
  return -1;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

int SendDelete(xcb_window_t window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return 2;
  xcb_connection_t* c = x11->connection();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(c, "WM_PROTOCOLS");
  message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc == 3 && !std::strcmp(argv[1], "shot")) return Screen().save(argv[2]) ? 0 : 1;
  if (argc == 7 && !std::strcmp(argv[1], "shot")) {
    const QRect r(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    return Screen().copy(r).save(argv[2]) ? 0 : 1;
  }
  const bool marked = argc >= 2 && !std::strcmp(argv[1], "marked");
  if (argc >= 4 && argc % 2 == 0 && (marked || !std::strcmp(argv[1], "card"))) {
    const QImage screen = Screen();
    for (int i = 2; i < argc; i += 2)
      std::printf("%d\n", IdentifyCard(screen, std::atoi(argv[i]), std::atoi(argv[i + 1]), marked));
    return 0;
  }
  if (argc == 4 && !std::strcmp(argv[1], "pixel")) {
    std::printf("%06x\n", Screen().pixel(std::atoi(argv[2]), std::atoi(argv[3])) & 0xffffffu);
    return 0;
  }
  if (argc == 7 && !std::strcmp(argv[1], "same")) {
    const QRect r(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    const QImage before = QImage(argv[6]).convertToFormat(QImage::Format_RGB32).copy(r);
    return Screen().copy(r) == before ? 0 : 1;
  }
  if (argc == 3 && !std::strcmp(argv[1], "close"))
    return SendDelete(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
  std::fprintf(stderr,
               "usage: xprobe shot FILE [X Y W H] | card X Y [X Y...] | marked X Y [X Y...] | "
               "pixel X Y | same X Y W H FILE | "
               "close WINDOW\n");
  return 2;
}
