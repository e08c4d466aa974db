#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the desktop program is asked on its command line. Qt's own options
// (-platform, -display, -style and the rest) are left for Qt, in QtArguments.
struct TCommandLine {
  enum class TAction {
    Play,     // start the game
    Help,     // print Usage() and exit 0
    Version,  // print VersionLine() and exit 0
    Refuse,   // print Error and exit 2
  };
  TAction Action = TAction::Play;
  std::string Error;
  bool ColourMarks = false;  // a shape on every face that tells its colour
  // An online table's link to sit at (--join), or ask for one (--join-prompt),
  // and the name to sit under (--seat-name; asked for when empty).
  std::string JoinLink;
  bool JoinPrompt = false;
  std::string SeatName;
  // The arguments to give QApplication: the command line as typed, but for a
  // value joined to a Qt option by '=' (-platform=xcb, --display=:1), which
  // is given as the next argument, the one form Qt reads for them all.
  std::vector<std::string> QtArguments;
};

// One of the game's own options: its names as typed (a short one may be
// nullptr), the name of its value in the usage (nullptr for none: the next
// argument is its value otherwise, or what follows '='), its line in the
// usage, and what it sets.
struct TOption {
  const char* Short;
  const char* Name;
  const char* Value;
  const char* Help;
  void (*Apply)(TCommandLine&, std::string_view value);
};

// The game's own options, in the order the usage lists them; a new option is
// one more entry.
const std::vector<TOption>& Options();

TCommandLine ParseCommandLine(int argc, const char* const* argv);

std::string Usage();
std::string VersionLine();

// The one line printed when Qt could not open any display, built from the
// messages Qt gave while it tried (its fatal one last).
std::string NoDisplayLine(const std::vector<std::string>& qtMessages);
