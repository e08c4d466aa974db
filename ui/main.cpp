#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "resources/pictures.h"
#include "ui/command_line.h"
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

// What Qt says while it opens the display is held back: when no display can
// be opened, Qt's several lines (and its abort) give way to one line of ours
// and exit status 1; when one can, they are printed as Qt would have.
struct THeldMessage {
  QtMsgType Type;
  std::string Category;
  QString Text;
};
std::vector<THeldMessage> Held;
QtMessageHandler QtHandler = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  Held.push_back({type, context.category ? context.category : "", text});
  if (type != QtFatalMsg) return;
  std::vector<std::string> texts;
  for (const THeldMessage& m : Held) texts.push_back(m.Text.toStdString());
  std::fprintf(stderr, "%s\n", NoDisplayLine(texts).c_str());
  std::fflush(stderr);
  // Nothing is left to tidy up, and the picture thread may still be running.
  std::_Exit(1);
}

void ReleaseMessages() {
  qInstallMessageHandler(QtHandler);
  for (const THeldMessage& m : Held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.Category.c_str());
    if (QtHandler)
      QtHandler(m.Type, context, m.Text);
    else
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.Type, context, m.Text)));
  }
  Held.clear();
}

}  // namespace

int main(int argc, char** argv) {
  const TCommandLine command = ParseCommandLine(argc, argv);
  switch (command.Action) {
    case TCommandLine::TAction::Help:
      std::fputs(Usage().c_str(), stdout);
      return 0;
    case TCommandLine::TAction::Version:
      std::puts(VersionLine().c_str());
      return 0;
    case TCommandLine::TAction::Refuse:
      std::fprintf(stderr, "%s\n", command.Error.c_str());
      return 2;
    case TCommandLine::TAction::Play:
      break;
  }

  // The pictures need nothing from Qt: drawing them on the second core while
  // Qt starts up brings the window up sooner. Nothing else is shared, and the
  // result is taken before the window is built.
  std::future<TPictures> pictures =
      std::async(std::launch::async, [&command] { return MakePictures(command.ColourMarks); });
  // A desktop scaled by 1.25 or 1.5 gets exactly that: the table scales its
  // pixels by nearest neighbour at any factor, so nothing is gained by
  // rounding the factor, and rounding would make every dialog and menu larger
  // or smaller than the rest of the desktop.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  const char* const globalScale = std::getenv("QT_SCALE_FACTOR");
  const char* const screenScales = std::getenv("QT_SCREEN_SCALE_FACTORS");
  const TScaleFactors scale = HeldScaleFactors(globalScale, screenScales);
  for (const std::string& line : scale.Refusals) std::fprintf(stderr, "%s\n", line.c_str());
  if (!scale.Refusals.empty()) {
    if (globalScale) qputenv("QT_SCALE_FACTOR", scale.Global.c_str());
    if (screenScales) qputenv("QT_SCREEN_SCALE_FACTORS", scale.Screens.c_str());
  }

  QtHandler = qInstallMessageHandler(HoldMessage);
  QApplication app(argc, argv);
  ReleaseMessages();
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
