#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/pictures.h"
#include "session/dialogs.h"
#include "ui/command_line.h"
#include "ui/mainwin.h"
#include "ui/scale_factors.h"
#include "ui/seat_connection.h"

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

// QApplication takes its own options out of the array it is given, and keeps
// the count it is given for as long as it lives: each one gets an array of its
// own, which outlives it.
struct TQtArguments {
  explicit TQtArguments(const std::vector<std::string>& arguments) : Texts(arguments) {
    for (std::string& text : Texts) Pointers.push_back(text.data());
    Pointers.push_back(nullptr);
    Count = static_cast<int>(Texts.size());
  }
  std::vector<std::string> Texts;
  std::vector<char*> Pointers;
  int Count = 0;
};

std::unique_ptr<QApplication> OpenApplication(TQtArguments& arguments) {
  QtHandler = qInstallMessageHandler(HoldMessage);
  auto app = std::make_unique<QApplication>(arguments.Count, arguments.Pointers.data());
  ReleaseMessages();
  return app;
}

TScreenScales MeasuredScreens() {
  TScreenScales screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.Ratios.push_back(screen->devicePixelRatio());
  screens.Global = qEnvironmentVariable("QT_SCALE_FACTOR").toStdString();
  screens.DpiSource =
      ScreenDpiSource(std::getenv("QT_USE_PHYSICAL_DPI"), std::getenv("QT_FONT_DPI"),
                      QGuiApplication::platformName().toStdString());
  return screens;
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

  auto arguments = std::make_unique<TQtArguments>(command.QtArguments);
  std::unique_ptr<QApplication> app = OpenApplication(*arguments);
  // Only now, with the display open, is each screen's own factor known. No
  // window exists yet: a refused one costs a second start of Qt, nothing else.
  const THeldScreens screens = HeldScreenScales(MeasuredScreens());
  if (screens.Global) {
    for (const std::string& line : screens.Refusals) std::fprintf(stderr, "%s\n", line.c_str());
    app.reset();
    qputenv("QT_SCALE_FACTOR", screens.Global->c_str());
    arguments = std::make_unique<TQtArguments>(command.QtArguments);
    app = OpenApplication(*arguments);
  }
  QApplication::setApplicationName(AppTitle);
  // Wayland compositors and docks find the icon and name by this id.
  QGuiApplication::setDesktopFileName("io.github.quorvane.Quorvane");
  QApplication::setWindowIcon(MakeWindowIcon());

  // The dialogs are made when first needed: building their labels loads
  // fonts, which would delay the window's first appearance.
  TMainwin Mainwin(std::nullopt, pictures.get());
  Mainwin.show();
  std::unique_ptr<TSeatConnection> seat;
  if (!command.JoinLink.empty() || command.JoinPrompt) {
    QString link = QString::fromStdString(command.JoinLink);
    if (command.JoinPrompt) {
      bool ok = false;
      link = QInputDialog::getText(&Mainwin, AppTitle, "The table's link:", QLineEdit::Normal, link,
                                   &ok);
      if (!ok) return 0;
    }
    const std::optional<QUrl> socket = TSeatConnection::SocketUrl(link);
    if (!socket) {
      std::fprintf(stderr, "quorvane: not a table's link: %s\n", qPrintable(link));
      return 2;
    }
    QString name = QString::fromStdString(command.SeatName);
    if (name.isEmpty()) {
      bool ok = false;
      name = QInputDialog::getText(&Mainwin, AppTitle, "Your name at the table:", QLineEdit::Normal,
                                   qEnvironmentVariable("USER").left(16), &ok);
      if (!ok) return 0;
    }
    // Spaces typed at either end or twice over are nobody's meaning.
    seat = std::make_unique<TSeatConnection>(Mainwin, *socket, name.simplified().toStdString());
    QObject::connect(seat.get(), &TSeatConnection::Failed, [](const QString& line) {
      std::fprintf(stderr, "%s\n", qPrintable(line));
      QApplication::exit(1);
    });
  }
  return app->exec();
}
