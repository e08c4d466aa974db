#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <future>
#include <optional>

#include "resources/pictures.h"
#include "ui/mainwin.h"

namespace {

QIcon MakeWindowIcon() {
  QIcon icon;
  // Larger renderings come from the icon theme; drawing them here would only
  // slow the start.
  for (int size : {32, 48, 64}) {
    const TBitmap b = MakeIcon(size);
    const QImage image(reinterpret_cast<const uchar*>(b.Data()), b.Width(), b.Height(),
                       static_cast<qsizetype>(b.Width()) * 4, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // The pictures need nothing from Qt: drawing them on the second core while
  // Qt starts up brings the window up sooner. Nothing else is shared, and the
  // result is taken before the window is built.
  std::future<TPictures> pictures = std::async(std::launch::async, MakePictures);
  // A desktop scaled by 1.25 or 1.5 gets exactly that: the table scales its
  // pixels by nearest neighbour at any factor, so nothing is gained by
  // rounding the factor, and rounding would make every dialog and menu larger
  // or smaller than the rest of the desktop.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvane for Windows");
  // Wayland compositors and docks find the icon and name by this id.
  QGuiApplication::setDesktopFileName("io.github.quorvane.Quorvane");
  QApplication::setWindowIcon(MakeWindowIcon());

  // The dialogs are made when first needed: building their labels loads
  // fonts, which would delay the window's first appearance.
  TMainwin Mainwin(std::nullopt, pictures.get());
  Mainwin.show();
  return app.exec();
}
