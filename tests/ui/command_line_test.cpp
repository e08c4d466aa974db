#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAction = TCommandLine::TAction;

TCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quorvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, AnswersItsOwnOptionsAndLetsQtsThrough) {
  const struct {
    std::vector<const char*> Args;
    TAction Want;
  } cases[] = {
      {{}, TAction::Play},
      {{"--help"}, TAction::Help},
      {{"-h"}, TAction::Help},
      {{"--version"}, TAction::Version},
      {{"--version", "--help"}, TAction::Version},
      {{"-platform", "xcb", "--help"}, TAction::Help},
      // Qt's options, their values (even one that looks like an option) and
      // the forms Qt reads.
      {{"-platform", "offscreen"}, TAction::Play},
      {{"--platform", "xcb", "-display", ":1"}, TAction::Play},
      {{"-style=fusion", "-reverse", "-qwindowtitle", "--bogus"}, TAction::Play},
      {{"-sync", "-nograb", "-name", "x", "-geometry", "612x432+0+0"}, TAction::Play},
      {{"--bogus"}, TAction::Refuse},
      {{"-x"}, TAction::Refuse},
      {{"--help=yes"}, TAction::Refuse},
      {{"-reverse=1"}, TAction::Refuse},
      {{"--help", "--bogus"}, TAction::Refuse},
      {{"game"}, TAction::Refuse},
      {{"-"}, TAction::Refuse},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* a : c.Args) line += std::string(a) + " ";
    const TCommandLine parsed = Parse(c.Args);
    EXPECT_EQ(parsed.Action, c.Want) << line;
    EXPECT_EQ(parsed.Error.empty(), c.Want != TAction::Refuse) << line;
  }
}

TEST(CommandLine, ColourMarksOnlyWhenAskedFor) {
  EXPECT_FALSE(Parse({}).ColourMarks);
  EXPECT_FALSE(Parse({"-platform", "xcb"}).ColourMarks);
  const TCommandLine marked = Parse({"-platform", "xcb", "--colour-marks"});
  EXPECT_EQ(marked.Action, TAction::Play);
  EXPECT_TRUE(marked.ColourMarks);
  EXPECT_EQ(Parse({"--colour-marks", "--help"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"--colour-marks=1"}).Action, TAction::Refuse);
}

TEST(CommandLine, NamesWhatItRefuses) {
  EXPECT_EQ(Parse({"-platform", "xcb", "--colour", "-reverse"}).Error,
            "quorvane: unknown option '--colour' (quorvane --help lists the options)");
  EXPECT_EQ(Parse({"cards.txt"}).Error,
            "quorvane: unexpected argument 'cards.txt' (quorvane --help lists the options)");
}

TEST(CommandLine, UsageListsEveryOptionAndTheManual) {
  const std::string usage = Usage();
  for (const TOption& o : Options()) {
    const size_t at = usage.find(std::string(o.Name) + " ");
    ASSERT_NE(at, std::string::npos) << o.Name;
    EXPECT_NE(usage.find(o.Help, at), std::string::npos) << o.Name;
  }
  EXPECT_NE(usage.find("-h, --help"), std::string::npos);
  EXPECT_NE(usage.find("man 6 quorvane"), std::string::npos);
  EXPECT_EQ(VersionLine(), std::string("Quorvane ") + QUORVANE_VERSION);
}

// Qt's own messages, as Qt 6 gives them when it opens no display.
TEST(CommandLine, NoDisplayLineNamesWhatIsMissing) {
  const std::string fatal =
      "This application failed to start because no Qt platform plugin could be initialized. "
      "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
      "minimal, offscreen, xcb.\n";
  const std::string loaded =
      "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
  const std::string needs = "; the game needs a graphical session (X11 or Wayland)";
  EXPECT_EQ(NoDisplayLine({"could not connect to display ", loaded, fatal}),
            "quorvane: no display: DISPLAY is not set" + needs);
  EXPECT_EQ(NoDisplayLine({"could not connect to display :77", loaded, fatal}),
            "quorvane: cannot connect to the display :77" + needs);
  EXPECT_EQ(
      NoDisplayLine({"Could not find the Qt platform plugin \"bogus\" in \"\"", fatal}),
      "quorvane: no display platform named \"bogus\" (there are minimal, offscreen, xcb)" + needs);
  EXPECT_EQ(NoDisplayLine({"Failed to create wl_display (No such file or directory)", fatal}),
            "quorvane: Failed to create wl_display (No such file or directory)" + needs);
  EXPECT_EQ(NoDisplayLine({}), "quorvane: no display could be opened" + needs);
}

// Every factor outside 1 to 10 (or whose product with a screen's is) becomes
// 1 with a line naming it; an entry of the screens' list keeps its place and
// name; nothing honoured is touched.
TEST(CommandLine, HoldsScaleFactorsToWhatTheWindowShows) {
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

}  // namespace
