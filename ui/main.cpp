#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "resources/pictures.h"
#include "ui/mainwin.h"

namespace {

QIcon MakeWindowIcon() {
  QIcon icon;
  for (int size : {32, 48, 64, 128, 256}) {
    const TBitmap b = MakeIcon(size);
    const QImage image(reinterpret_cast<const uchar*>(b.Data()), b.Width(), b.Height(),
                       static_cast<qsizetype>(b.Width()) * 4, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvane for Windows");
  QApplication::setWindowIcon(MakeWindowIcon());

  TMainwin Mainwin;
  Mainwin.CreateDialogs();
  Mainwin.show();
  return app.exec();
}
