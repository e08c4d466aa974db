/*
 * Feeds fixed argument lists to the command-line parser and compares the action, error text, own
 * values and Qt arguments it returns. The usage test works the other way round: it reads the
 * option names out of the help text and hands them back to the parser, so that help and parser
 * can't drift apart. The last test covers the line shown when no display opens, which is built
 * from the messages Qt gave. Nothing in these tests opens a window; they work on strings alone.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TAction = TCommandLine::TAction;

// Takes the list by value so that the program name can go in front as argv[0]; that is why an
// accepted line's QtArguments begins with "quorvane". The vector carries no null pointer at its
// end, so the count alone bounds the array.
TCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quorvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// The first of several answers wins: "--version --help" gives Version. An unknown option refuses
// the whole line even after a good one, as "--help --bogus" shows. A Qt option swallows its value
// before that value is looked at, so "-qwindowtitle --bogus" plays.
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
      {{"-platform=offscreen", "--display=:73", "-qwindowtitle=HELLO"}, TAction::Play},
      {{"--platformtheme=gtk3", "-qwindowicon=a.png", "-session=s1", "-plugin=evdevtouch"},
       TAction::Play},
      {{"-visual=33", "-icon=a.png", "-title=T", "-qmljsdebugger=port:1"}, TAction::Play},
      {{"--bogus"}, TAction::Refuse},
      {{"-x"}, TAction::Refuse},
      {{"--help=yes"}, TAction::Refuse},
      {{"-reverse=1"}, TAction::Refuse},
      {{"-platforms=xcb"}, TAction::Refuse},
      {{"--=xcb"}, TAction::Refuse},
      {{"--help", "--bogus"}, TAction::Refuse},
      {{"game"}, TAction::Refuse},
      {{"-"}, TAction::Refuse},
  };
  for (const auto& c : cases) {
    std::string line;
    // The joined arguments serve only to tell the failing row in a test message.
    for (const char* a : c.Args) line += std::string(a) + " ";
    const TCommandLine parsed = Parse(c.Args);
    EXPECT_EQ(parsed.Action, c.Want) << line;
    // An error text goes with Refuse and with no other action.
    EXPECT_EQ(parsed.Error.empty(), c.Want != TAction::Refuse) << line;
  }
}

// The flag leaves the action alone and may stand before or after other options. It takes no value,
// so "--colour-marks=1" is refused rather than read as switched on.
TEST(CommandLine, ColourMarksOnlyWhenAskedFor) {
  EXPECT_FALSE(Parse({}).ColourMarks);
  EXPECT_FALSE(Parse({"-platform", "xcb"}).ColourMarks);
  const TCommandLine marked = Parse({"-platform", "xcb", "--colour-marks"});
  EXPECT_EQ(marked.Action, TAction::Play);
  EXPECT_TRUE(marked.ColourMarks);
  EXPECT_EQ(Parse({"--colour-marks", "--help"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"--colour-marks=1"}).Action, TAction::Refuse);
}

TEST(CommandLine, TakesAnOnlineTablesLinkAndName) {
  // The link holds an '=' of its own, so the joined form passes only if the parser splits at the
  // first '=' and keeps "table=abcdefghjk" in the value.
  const std::string link = "http://192.168.1.5:8000/?table=abcdefghjk";
  const std::string joined = "--join=" + link;
  // Both lists hold pointers into link and joined, so those strings must outlive the loop.
  for (const auto& args : {std::vector<const char*>{"--join", link.c_str(), "--seat-name", "Ann"},
                           std::vector<const char*>{joined.c_str(), "--seat-name=Ann"}}) {
    const TCommandLine parsed = Parse(args);
    EXPECT_EQ(parsed.Action, TAction::Play);
    EXPECT_EQ(parsed.JoinLink, link);
    EXPECT_EQ(parsed.SeatName, "Ann");
    // The program's own options are taken out together with their values; only the program name is
    // left for Qt.
    EXPECT_EQ(parsed.QtArguments, std::vector<std::string>{"quorvane"});
  }
  // A value that looks like an option is the value.
  EXPECT_EQ(Parse({"--seat-name", "--help"}).SeatName, "--help");
  EXPECT_TRUE(Parse({"--join-prompt"}).JoinPrompt);
  EXPECT_TRUE(Parse({}).JoinLink.empty());
  EXPECT_FALSE(Parse({}).JoinPrompt);
  EXPECT_EQ(Parse({"--join"}).Error,
            "quorvane: --join needs a LINK (quorvane --help lists the options)");
  // An empty joined value is refused like a missing one, unlike Qt's "-name=", which is handed on
  // with an empty value.
  EXPECT_EQ(Parse({"--join="}).Action, TAction::Refuse);
  EXPECT_EQ(Parse({"--join-prompt=1"}).Action, TAction::Refuse);
}

TEST(CommandLine, NamesWhatItRefuses) {
  // "--colour" is only the beginning of "--colour-marks", and no shortened name is accepted. An
  // argument without a dash gets a different wording, as the next case shows.
  EXPECT_EQ(Parse({"-platform", "xcb", "--colour", "-reverse"}).Error,
            "quorvane: unknown option '--colour' (quorvane --help lists the options)");
  EXPECT_EQ(Parse({"cards.txt"}).Error,
            "quorvane: unexpected argument 'cards.txt' (quorvane --help lists the options)");
}

// A value joined to a Qt option by '=' reaches Qt as the next argument, the
// form Qt reads for every one of them; everything else is handed on as typed.
TEST(CommandLine, GivesQtItsOptionsInTheFormItReads) {
  using TArgs = std::vector<std::string>;
  // Want leaves out the program name; the loop puts it in front before comparing.
  const struct {
    std::vector<const char*> Args;
    TArgs Want;
  } cases[] = {
      {{}, {}},
      {{"-platform", "offscreen", "--colour-marks"}, {"-platform", "offscreen", "--colour-marks"}},
      {{"-platform=offscreen"}, {"-platform", "offscreen"}},
      {{"--display=:73"}, {"--display", ":73"}},
      {{"-qwindowtitle=HELLO"}, {"-qwindowtitle", "HELLO"}},
      {{"-qwindowgeometry=300x200+5+5", "-reverse"},
       {"-qwindowgeometry", "300x200+5+5", "-reverse"}},
      {{"-style=fusion", "--stylesheet=a.qss"}, {"-style", "fusion", "--stylesheet", "a.qss"}},
      // Only the first '=' parts the value from the name.
      {{"-qwindowtitle=a=b"}, {"-qwindowtitle", "a=b"}},
      {{"-name="}, {"-name", ""}},
      // A value that looks like an option, or one joined by '=', is a value.
      {{"-title", "-platform=x"}, {"-title", "-platform=x"}},
      // The last option's value may be missing; Qt then passes over it.
      {{"-display"}, {"-display"}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* a : c.Args) line += std::string(a) + " ";
    const TCommandLine parsed = Parse(c.Args);
    EXPECT_EQ(parsed.Action, TAction::Play) << line;
    TArgs want = c.Want;
    want.insert(want.begin(), "quorvane");
    EXPECT_EQ(parsed.QtArguments, want) << line;
  }
}

// What the usage promises, taken from its text and asked of the parser: each
// option it lists is answered, the Qt options it names reach Qt, and it points
// to the manual.
TEST(CommandLine, UsageListsWhatTheProgramTakes) {
  const std::string usage = Usage();
  // An option's line: "  -h, --help    print...", "      --join LINK    sit...".
  std::vector<std::string> listed;
  std::vector<bool> takesValue;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    // A blank line gives npos, which is not below 2, so it needs its own test before line[start]
    // is read.
    if (start < 2 || start == std::string::npos || line[start] != '-') continue;
    // Two spaces end the names. In "  -h, --help    print..." start is 2 and the gap begins at 12,
    // so ten characters remain: "-h, --help".
    std::istringstream names(line.substr(start, line.find("  ", start) - start));
    // std::ws drops the space after a comma. A space left inside a name parts the option from its
    // value word: "--join LINK" is listed as "--join" and marked as taking a value.
    for (std::string name; std::getline(names >> std::ws, name, ',');) {
      const size_t space = name.find(' ');
      listed.push_back(name.substr(0, space));
      takesValue.push_back(space != std::string::npos);
    }
  }
  // Without this check, a change in the layout of the usage could leave the list empty and the
  // loop below would pass without testing anything.
  for (const char* option :
       {"-h", "--help", "--version", "--colour-marks", "--join", "--join-prompt", "--seat-name"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), option), listed.end()) << option;
  for (size_t i = 0; i < listed.size(); ++i) {
    const char* option = listed[i].c_str();
    const TCommandLine parsed = takesValue[i] ? Parse({option, "v"}) : Parse({option});
    EXPECT_NE(parsed.Action, TAction::Refuse) << option;
    // A value of ours is not Qt's; the flags are handed on as they always were.
    EXPECT_EQ(parsed.QtArguments.size(), takesValue[i] ? 1u : 2u) << option;
    if (takesValue[i]) {
      EXPECT_EQ(Parse({option}).Action, TAction::Refuse) << option;
    }
  }
  EXPECT_EQ(Parse({"-h"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"--version"}).Action, TAction::Version);

  const std::string qt = "Qt's own options (";
  const size_t at = usage.find(qt);
  // The names are read from this position on, so the test has to stop here if the phrase is gone.
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> named;
  // Either a comma or a space ends a name. The loop stops at the first word that doesn't begin
  // with a dash.
  for (size_t from = at + qt.size(); usage[from] == '-';) {
    const size_t end = usage.find_first_of(", ", from);
    named.push_back(usage.substr(from, end - from));
    from = usage.find_first_not_of(", ", end);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"-platform", "-display", "-style"}));
  for (const std::string& option : named) {
    // If the option took no value, "value" would be refused as a stray argument; if it took two,
    // the colour flag would be lost.
    const TCommandLine parsed = Parse({option.c_str(), "value", "--colour-marks"});
    EXPECT_EQ(parsed.Action, TAction::Play) << option;
    EXPECT_TRUE(parsed.ColourMarks) << option << " took more than its value";
  }
  EXPECT_NE(usage.find("man 6 quorvane"), std::string::npos);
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
  // The first message ends right after "display ", which means that no name was set; with ":77"
  // behind it the name is quoted instead.
  EXPECT_EQ(NoDisplayLine({"could not connect to display ", loaded, fatal}),
            "quorvane: no display: DISPLAY is not set" + needs);
  EXPECT_EQ(NoDisplayLine({"could not connect to display :77", loaded, fatal}),
            "quorvane: cannot connect to the display :77" + needs);
  // The names in brackets are taken from the list in Qt's fatal message.
  EXPECT_EQ(
      NoDisplayLine({"Could not find the Qt platform plugin \"bogus\" in \"\"", fatal}),
      "quorvane: no display platform named \"bogus\" (there are minimal, offscreen, xcb)" + needs);
  // A message with no wording of its own is passed on as it is; an empty list falls back to a
  // general sentence.
  EXPECT_EQ(NoDisplayLine({"Failed to create wl_display (No such file or directory)", fatal}),
            "quorvane: Failed to create wl_display (No such file or directory)" + needs);
  EXPECT_EQ(NoDisplayLine({}), "quorvane: no display could be opened" + needs);
}

}  // namespace
