#pragma once

#include <span>
#include <string_view>

// Hand-drawn bitmap glyphs, '#' for ink, so that no picture depends on an
// installed font.
struct TGlyph {
  std::span<const std::string_view> Rows;

  int Width() const { return static_cast<int>(Rows.front().size()); }
  int Height() const { return static_cast<int>(Rows.size()); }
  bool Ink(int x, int y) const {
    return Rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
  }
};

constexpr int DigitHeight = 17;
// The heavy numerals of the card faces, 0 to 9.
TGlyph CardDigit(int digit);

constexpr int LetterHeight = 13;
// Bold serif letters for the name plates, all on a 13-row body with the
// baseline at its bottom: the characters of "Human" and "CPU 1" to "CPU 3".
// Any other character gives a blank space.
TGlyph PlateLetter(char c);
// Blank columns set between two plate letters.
constexpr int LetterGap = 1;
