#include <gtest/gtest.h>

#include <QApplication>

// The screen's scale is fixed when the application starts, so the test runner
// starts this program once for each factor, with QT_SCALE_FACTOR set; the
// rounding policy is the game's own.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
