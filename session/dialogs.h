#pragma once

#include "session/front_end.h"

// The program's name, as the window's title and the About dialog show it.
inline constexpr const char* AppTitle = "Quorvane for Windows";

// What both shells build their dialogs from, beyond the texts the session
// fills in: the name a shell knows each by, and the Results dialog's four
// boxes (one a player) with the lines in each, in client pixels.
inline constexpr const char* DialogName(TDialog dialog) {
  constexpr const char* Names[] = {"about", "results", "score"};
  return Names[static_cast<int>(dialog)];
}

struct TResultsBox {
  int X, Y;
  const char* Title;
};
inline constexpr TResultsBox ResultsBoxes[4] = {
    {8, 48, "Human"}, {224, 48, "CPU 1"}, {8, 176, "CPU 2"}, {224, 176, "CPU 3"}};
constexpr int ResultsBoxWidth = 201;
constexpr int ResultsBoxHeight = 121;

// Each line of a box: its caption at ResultsCaptionLeft, the value at
// ResultsValueLeft, both at Top.
struct TResultsLine {
  int Top;
  const char* Caption;
};
inline constexpr TResultsLine ResultsLines[4] = {
    {24, "Cards"}, {48, "Penalty"}, {72, "Points"}, {96, "Total Points"}};
constexpr int ResultsCaptionLeft = 16;
constexpr int ResultsValueLeft = 112;
