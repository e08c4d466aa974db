#pragma once

// Where a window goes, in screen pixels: the rules need no toolkit, so the
// game's own layer can state and test them and every front end applies them.

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(TPoint, TPoint) = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(TSize, TSize) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(TRect, TRect) = default;
};

// A form's outer frame centred over its owner's outer frame. Built-in division
// truncates toward zero, also when the form is the larger.
constexpr TPoint CentredOver(TRect owner, TSize form) {
  return {owner.Left + (owner.Width - form.Width) / 2,
          owner.Top + (owner.Height - form.Height) / 2};
}

// A window's outer frame centred on the screen. One larger than the screen
// keeps its top-left corner on it, where its title bar can be reached.
constexpr TPoint CentredOnScreen(TRect screen, TSize window) {
  const TPoint centred = CentredOver(screen, window);
  return {centred.X < screen.Left ? screen.Left : centred.X,
          centred.Y < screen.Top ? screen.Top : centred.Y};
}
