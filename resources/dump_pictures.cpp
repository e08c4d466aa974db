// Writes the built-in pictures and the icon as PNG files, to look at them:
//   quorvane-pictures [directory]
// or the icon at the given sizes laid out as an icon theme wants it, each as
// directory/SIZExSIZE/apps/NAME.png, to install into hicolor:
//   quorvane-pictures --icons directory NAME SIZE...
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>

#include "resources/pictures.h"

namespace {

QImage ToImage(const TBitmap& b, int zoom = 1) {
  QImage image(b.Width() * zoom, b.Height() * zoom, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = b.Pixel(x / zoom, y / zoom);
  }
  return image;
}

bool Save(const QDir& dir, const QString& name, const TBitmap& b, int zoom = 1) {
  const QString path = dir.filePath(name);
  if (ToImage(b, zoom).save(path, "PNG")) return true;
  std::fprintf(stderr, "quorvane-pictures: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

bool MakeDir(const QDir& dir) {
  if (dir.mkpath(".")) return true;
  std::fprintf(stderr, "quorvane-pictures: cannot create %s\n",
               dir.path().toLocal8Bit().constData());
  return false;
}

int ThemeIcons(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: quorvane-pictures --icons DIRECTORY NAME SIZE...\n");
    return 2;
  }
  const QDir theme(QString::fromLocal8Bit(argv[2]));
  const QString name = QString::fromLocal8Bit(argv[3]) + ".png";
  for (int i = 4; i < argc; ++i) {
    bool number = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
    if (!number || size < 1 || size > 1024) {
      std::fprintf(stderr, "quorvane-pictures: no icon size: %s\n", argv[i]);
      return 2;
    }
    const QDir dir(theme.filePath(QString("%1x%1/apps").arg(size)));
    if (!MakeDir(dir) || !Save(dir, name, MakeIcon(size))) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--icons")) return ThemeIcons(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argc > 1 ? argv[1] : "/tmp/quorvane-pictures"));
  if (!MakeDir(dir)) return 1;
  const TPictures p = MakePictures();
  bool ok = Save(dir, "table.png", p.TableImage) && Save(dir, "cards.png", p.CardImages) &&
            Save(dir, "mask.png", p.Mask) && Save(dir, "back.png", p.Back);
  // The colour marks at the scales a player sees most, and close up.
  const TBitmap marked = MakeCardSheet(true);
  for (int zoom : {1, 2, 4})
    ok = ok && Save(dir, QString("cards-marked-x%1.png").arg(zoom), marked, zoom);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    ok = ok && Save(dir, QString("icon-%1.png").arg(size), MakeIcon(size));
  ok = ok && Save(dir, "icon-32-x8.png", MakeIcon(32), 8);
  return ok ? 0 : 1;
}
