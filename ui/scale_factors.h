#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The scale factors the table may be shown at: from 1 to MaxScale. Qt draws
// its own widgets unscaled below 1 while it shrinks the window; far above 10
// the window outgrows what an X server takes and its pixels what memory holds.
inline constexpr double MaxScale = 10;

// The scale factors asked of Qt through its environment (QT_SCALE_FACTOR and
// QT_SCREEN_SCALE_FACTORS, either may be null), held to the range, also
// multiplied together. 0, a negative factor, nan or inf leave no window at
// all. A refused factor becomes 1 and gives a line to print.
struct TScaleFactors {
  std::string Global;   // the value to give QT_SCALE_FACTOR
  std::string Screens;  // the value to give QT_SCREEN_SCALE_FACTORS
  std::vector<std::string> Refusals;
};
TScaleFactors HeldScaleFactors(const char* global, const char* screens);

// A screen's own factor comes from its DPI (QT_FONT_DPI, Xft.dpi, its
// physical size), which only Qt resolves, once it has opened the display: the
// device pixel ratio it then gives each screen is checked here. When a screen's
// own factor is past the range it is refused (using 1: QT_SCALE_FACTOR is set
// to cancel it); when only its product with QT_SCALE_FACTOR is, that factor is
// refused as above. Qt is then started again with Global as QT_SCALE_FACTOR.
// Not QT_SCREEN_SCALE_FACTORS=name=1: Qt 6.4 passes over screen factors of
// exactly 1 unless one of another value is also given. The global factor also
// reaches a scale the platform applies itself (a Wayland output's); it cancels
// the largest screen's factor, which X11's DPI gives every screen alike.
struct TScreenScales {
  std::vector<double> Ratios;  // each screen's device pixel ratio
  std::string Global;          // the QT_SCALE_FACTOR Qt was given, empty if none
  std::string DpiSource;       // what sets the screens' DPI, from ScreenDpiSource
};
struct THeldScreens {
  std::optional<std::string> Global;  // the QT_SCALE_FACTOR to start Qt with again
  std::vector<std::string> Refusals;
};
THeldScreens HeldScreenScales(const TScreenScales& screens);

// What a refusal names as the source of the screens' DPI, in Qt's order:
// QT_USE_PHYSICAL_DPI, then QT_FONT_DPI, then on X11 Xft.dpi (either variable
// may be null).
std::string ScreenDpiSource(const char* usePhysicalDpi, const char* fontDpi,
                            std::string_view platform);
