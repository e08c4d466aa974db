#include "ui/scale_factors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every factor outside 1 to 10 (or whose product with a screen's is) becomes
// 1 with a line naming it; an entry of the screens' list keeps its place and
// name; nothing honoured is touched.
TEST(ScaleFactors, HoldsScaleFactorsToWhatTheWindowShows) {
  const struct {
    const char* Global;
    const char* Screens;
    std::string WantGlobal, WantScreens;
    size_t Refused;
  } cases[] = {
      {nullptr, nullptr, "", "", 0},
      {"1.25", "2", "1.25", "2", 0},
      {" 3 ", "HDMI-1=1.5;DP-2=2", " 3 ", "HDMI-1=1.5;DP-2=2", 0},
      {"10", "", "10", "", 0},
      {"5", "2", "5", "2", 0},
      {"0.75", nullptr, "1", "", 1},
      {"0.5", nullptr, "1", "", 1},
      {"0", nullptr, "1", "", 1},
      {"-1", nullptr, "1", "", 1},
      {"nan", nullptr, "1", "", 1},
      {"inf", nullptr, "1", "", 1},
      {"1e9", nullptr, "1", "", 1},
      {"10.5", nullptr, "1", "", 1},
      {"two", nullptr, "1", "", 1},
      {"6", "2", "1", "2", 1},
      {nullptr, "0.5;2;inf", "", "1;2;1", 2},
      {"4", "DP-1=0;HDMI-1=3", "1", "DP-1=1;HDMI-1=3", 2},
      {"2", "DP-1=0;HDMI-1=3", "2", "DP-1=1;HDMI-1=3", 1},
  };
  for (const auto& c : cases) {
    const std::string where =
        std::string(c.Global ? c.Global : "(none)") + " / " + (c.Screens ? c.Screens : "(none)");
    const TScaleFactors held = HeldScaleFactors(c.Global, c.Screens);
    EXPECT_EQ(held.Global, c.WantGlobal) << where;
    EXPECT_EQ(held.Screens, c.WantScreens) << where;
    EXPECT_EQ(held.Refusals.size(), c.Refused) << where;
  }
  EXPECT_EQ(HeldScaleFactors("0.75", "DP-1=-2").Refusals,
            (std::vector<std::string>{"quorvane: QT_SCREEN_SCALE_FACTORS entry 'DP-1=-2' refused: "
                                      "the table is shown at scale factors from 1 to 10; using 1",
                                      "quorvane: QT_SCALE_FACTOR=0.75 refused: the table is shown "
                                      "at scale factors from 1 to 10; using 1"}));
}

// What Qt made of the screens' DPI, checked once it has opened the display:
// a screen's own factor past the range is cancelled by the global factor, so
// the screen shows at the global factor alone; a product past it refuses the
// global factor; nothing within it is touched.
TEST(ScaleFactors, HoldsWhatTheScreensDpiGives) {
  const struct {
    std::vector<double> Ratios;
    const char* Global;
    std::vector<double> WantRatios;  // as Qt gives them with the held global factor
    std::string Refusal;
  } cases[] = {
      {{}, "", {}, ""},
      {{1}, "", {1}, ""},
      {{1.25, 2}, "", {1.25, 2}, ""},
      {{10}, "", {10}, ""},
      {{10}, "2.5", {10}, ""},  // 2.5 x 4
      {{4}, "1", {4}, ""},
      // QT_FONT_DPI=1920: 20 against the cap.
      {{20}, "", {1}, "QT_FONT_DPI=1920 (scale factor 20)"},
      {{20.5}, "", {1}, "QT_FONT_DPI=1920 (scale factor 20.5)"},
      {{60}, "3", {3}, "QT_FONT_DPI=1920 (scale factor 20)"},
      {{7 * 10.0417}, "7", {7}, "QT_FONT_DPI=1920 (scale factor 10.0417)"},
      {{21, 21}, "2", {2, 2}, "QT_FONT_DPI=1920 (scale factor 10.5)"},
      // Xft.dpi: 960 with QT_SCALE_FACTOR=10: each within the cap, not both.
      {{100}, "10", {10}, "QT_SCALE_FACTOR=10"},
      {{12}, "6", {2}, "QT_SCALE_FACTOR=6"},
      {{10.5}, " 1.5 ", {7}, "QT_SCALE_FACTOR= 1.5 "},
  };
  for (const auto& c : cases) {
    std::string where = std::string("QT_SCALE_FACTOR='") + c.Global + "', ratios";
    for (double r : c.Ratios) where += " " + std::to_string(r);
    const THeldScreens held = HeldScreenScales({c.Ratios, c.Global, "QT_FONT_DPI=1920"});
    ASSERT_EQ(held.Global.has_value(), !c.Refusal.empty()) << where;
    if (!held.Global) {
      EXPECT_TRUE(held.Refusals.empty()) << where;
      continue;
    }
    EXPECT_EQ(held.Refusals,
              std::vector<std::string>{"quorvane: " + c.Refusal +
                                       " refused: the table is shown at scale factors from 1 to "
                                       "10; using 1"})
        << where;
    // Qt multiplies each screen's own factor by the global one.
    const double given = std::string(c.Global).empty() ? 1 : std::stod(c.Global);
    const double global = std::stod(*held.Global);
    for (size_t i = 0; i < c.Ratios.size(); ++i) {
      const double ratio = c.Ratios[i] / given * global;
      EXPECT_NEAR(ratio, c.WantRatios[i], 1e-12) << where;
      // Never a hair below the factor wanted: below 1 Qt draws its widgets
      // unscaled.
      EXPECT_GE(ratio, c.WantRatios[i]) << where;
    }
  }
}

TEST(ScaleFactors, NamesWhereTheScreensDpiComesFrom) {
  EXPECT_EQ(ScreenDpiSource(nullptr, nullptr, "xcb"), "Xft.dpi");
  EXPECT_EQ(ScreenDpiSource(nullptr, "1920", "xcb"), "QT_FONT_DPI=1920");
  EXPECT_EQ(ScreenDpiSource(nullptr, "0x780", "wayland"), "QT_FONT_DPI=0x780");
  // Qt takes neither of these, nor a physical DPI switched off.
  EXPECT_EQ(ScreenDpiSource("0", "0", "xcb"), "Xft.dpi");
  EXPECT_EQ(ScreenDpiSource("", "big", "offscreen"), "the screen's DPI");
  // The physical size comes before QT_FONT_DPI.
  EXPECT_EQ(ScreenDpiSource("1", "1920", "xcb"), "the screen's physical DPI");
}

}  // namespace
