#pragma once

#include <string>
#include <vector>

// What the desktop program is asked on its command line. Qt's own options
// (-platform, -display, -style and the rest) are left in place for Qt.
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
};

// One of the game's own options: its names as typed (a short one may be
// nullptr), its line in the usage, and what it sets.
struct TOption {
  const char* Short;
  const char* Name;
  const char* Help;
  void (*Apply)(TCommandLine&);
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

// The scale factors asked of Qt through its environment (QT_SCALE_FACTOR and
// QT_SCREEN_SCALE_FACTORS, either may be null), held to those the window can
// be shown at: from 1 to MaxScale, also multiplied together. Qt draws its own
// widgets unscaled below 1 while it shrinks the window, and 0, a negative
// factor, nan or inf leave no window at all. A refused factor becomes 1 and
// gives a line to print.
inline constexpr double MaxScale = 10;
struct TScaleFactors {
  std::string Global;   // the value to give QT_SCALE_FACTOR
  std::string Screens;  // the value to give QT_SCREEN_SCALE_FACTORS
  std::vector<std::string> Refusals;
};
TScaleFactors HeldScaleFactors(const char* global, const char* screens);
