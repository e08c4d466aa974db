#include "ui/scale_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A number as Qt reads one from its environment, spaces around it allowed;
// nullopt for anything else.
std::optional<double> Number(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

// Products of factors are compared with room for the rounding of their
// division: 2.5 × 4 is within the range.
bool Within(double factor) { return factor <= MaxScale * (1 + 1e-9); }

bool Honoured(std::optional<double> factor, double times = 1) {
  return factor && std::isfinite(*factor) && *factor >= 1 && Within(*factor * times);
}

std::string Refusal(const std::string& what) {
  return "quorvane: " + what + " refused: the table is shown at scale factors from 1 to " +
         std::to_string(static_cast<int>(MaxScale)) + "; using 1";
}

std::string Shortest(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace

TScaleFactors HeldScaleFactors(const char* global, const char* screens) {
  TScaleFactors held;
  // Each screen's entry is "factor", by position, or "name=factor"; a refused
  // one keeps its place in the list.
  const std::string list = screens ? screens : "";
  double largest = 1;
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(';', start), list.size());
    std::string entry = list.substr(start, end - start);
    const size_t equals = entry.find('=');
    const std::optional<double> factor =
        Number(equals == std::string::npos ? entry : entry.substr(equals + 1));
    if (!entry.empty() && !Honoured(factor)) {
      held.Refusals.push_back(Refusal("QT_SCREEN_SCALE_FACTORS entry '" + entry + "'"));
      entry = equals == std::string::npos ? "1" : entry.substr(0, equals + 1) + "1";
    } else if (factor) {
      largest = std::max(largest, *factor);
    }
    held.Screens += (start ? ";" : "") + entry;
    start = end + 1;
  }
  held.Global = global ? global : "";
  if (!held.Global.empty() && !Honoured(Number(held.Global), largest)) {
    held.Refusals.push_back(Refusal("QT_SCALE_FACTOR=" + held.Global));
    // Not `= "1"`: GCC 12 at -O2 takes that assignment for an overlapping
    // copy (its -Wrestrict false alarm), and warnings stop the build.
    held.Global = std::string("1");
  }
  return held;
}

THeldScreens HeldScreenScales(const TScreenScales& screens) {
  THeldScreens held;
  // HeldScaleFactors has already held a global factor to the range.
  const double global = screens.Global.empty() ? 1 : Number(screens.Global).value_or(1);
  double own = 1;
  for (double ratio : screens.Ratios) own = std::max(own, ratio / global);
  if (!Within(own)) {
    held.Refusals.push_back(
        Refusal(screens.DpiSource + " (scale factor " + Shortest(own, 6) + ")"));
    // Qt multiplies the two: a global factor of global / own leaves the
    // screen at the global factor alone. Never below it: a ratio short of 1
    // by a rounding is a ratio below 1.
    double cancelling = global / own;
    while (cancelling * own < global) cancelling = std::nextafter(cancelling, 2 * cancelling);
    held.Global = Shortest(cancelling, 17);
  } else if (!Within(own * global)) {
    held.Refusals.push_back(Refusal("QT_SCALE_FACTOR=" + screens.Global));
    // Built in place, not assigned from "1": GCC 12 at -O2 takes that
    // assignment for an overlapping copy (its -Wrestrict false alarm).
    held.Global.emplace("1");
  }
  return held;
}

std::string ScreenDpiSource(const char* usePhysicalDpi, const char* fontDpi,
                            std::string_view platform) {
  // Qt reads both as whole integers, in any base C reads.
  const auto positive = [](const char* text) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0' && value > 0;
  };
  if (positive(usePhysicalDpi)) return "the screen's physical DPI";
  if (positive(fontDpi)) return "QT_FONT_DPI=" + std::string(fontDpi);
  if (platform == "xcb") return "Xft.dpi";
  return "the screen's DPI";
}
