// Reads a scaled table back from the X screen. Table pixel t along a side is
// expected on the device pixels whose centres lie in it: those i, counted
// from the table's first device pixel, with t <= (i + 0.5) / FACTOR < t + 1.
//   scaled_probe FACTOR find X Y W H   print "LEFT TOP", the device pixel where
//                                      the bare table starts inside that screen
//                                      rectangle, if it is there exactly
//   scaled_probe FACTOR card LEFT TOP X Y [X Y]...
//                                      print the card index (1..41, 0 for an
//                                      empty place, -1 unknown) of the sprite
//                                      at each table pixel (X, Y), one a line
// Run it with QT_SCALE_FACTOR unset: it works in the screen's own pixels.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/layout.h"
#include "display/table_display.h"
#include "resources/pictures.h"

namespace {

double Factor = 1;

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

int TableAt(int device) { return static_cast<int>(std::floor((device + 0.5) / Factor)); }
int FirstDevice(int t) { return static_cast<int>(std::ceil(t * Factor - 0.5)); }
int Span(int pixels) { return FirstDevice(pixels); }

// The background picture is a row taller than the table, which shows its
// top 413 rows.
bool BareTableAt(const QImage& screen, const TBitmap& table, int left, int top) {
  const int w = Span(TableWidth);
  const int h = Span(TableHeight);
  if (left < 0 || top < 0 || left + w > screen.width() || top + h > screen.height()) return false;
  for (int v = 0; v < h; ++v) {
    const auto* row = reinterpret_cast<const uint32_t*>(screen.constScanLine(top + v));
    const uint32_t* want = table.Row(TableAt(v));
    for (int u = 0; u < w; ++u)
      if ((row[left + u] | 0xff000000u) != want[TableAt(u)]) return false;
  }
  return true;
}

int Find(const QRect& window) {
  const TBitmap table = MakePictures().TableImage;
  const QImage screen = Screen();
  for (int top = window.top(); top <= window.bottom(); ++top)
    for (int left = window.left(); left <= window.right(); ++left)
      if (BareTableAt(screen, table, left, top)) {
        std::printf("%d %d\n", left, top);
        return 0;
      }
  std::fprintf(stderr, "scaled_probe: the bare table is nowhere in the window exactly\n");
  return 1;
}

// Each sprite drawn alone on felt, compared with the screen pixel by pixel
// at the first device pixel of every table pixel.
int IdentifyCard(const QImage& screen, const TPictures& pictures, int left, int top, int x, int y) {
  for (int card = 0; card <= 41; ++card) {
    TBitmap felt(45, 60, FeltColour);
    TTableDisplay alone(felt, pictures);
    alone.DrawAt(0, 0, static_cast<uint16_t>(card));
    bool same = true;
    for (int row = 0; row < 60 && same; ++row)
      for (int col = 0; col < 45 && same; ++col)
        same = (screen.pixel(left + FirstDevice(x + col), top + FirstDevice(y + row)) |
                0xff000000u) == felt.Pixel(col, row);
    if (same) return card;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc >= 3) Factor = std::atof(argv[1]);
  if (argc == 7 && !std::strcmp(argv[2], "find"))
    return Find(
        QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])));
  if (argc >= 7 && argc % 2 == 1 && !std::strcmp(argv[2], "card")) {
    const QImage screen = Screen();
    const TPictures pictures = MakePictures();
    for (int i = 5; i < argc; i += 2)
      std::printf("%d\n", IdentifyCard(screen, pictures, std::atoi(argv[3]), std::atoi(argv[4]),
                                       std::atoi(argv[i]), std::atoi(argv[i + 1])));
    return 0;
  }
  std::fprintf(stderr,
               "usage: scaled_probe FACTOR find X Y W H | "
               "FACTOR card LEFT TOP X Y [X Y]...\n");
  return 2;
}
