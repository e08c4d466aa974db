#pragma once

#include "platform/bitmap.h"

// The four pictures the table is drawn from, made by the program itself so
// they are the same pixels on every machine.
constexpr uint32_t FeltColour = Rgb(0, 102, 51);

struct TPictures {
  TBitmap TableImage{612, 414, FeltColour};  // felt, bands and name plates
  TBitmap CardImages{450, 240};              // 10 values x 4 colours of 45 x 60 faces
  TBitmap Mask{45, 60};                      // white corners, black card shape
  TBitmap Back{90, 60};                      // the face-down back, then the empty-place marker
  bool ColourMarks = false;                  // whether the faces wear their colour marks
};

// With colourMarks every face also wears a small black shape at each end of
// its divider, one shape per colour (blue a triangle, red a square, green a
// saltire, yellow a diamond), for players who cannot tell the body colours
// apart. Without them the faces are exactly the plain ones.
TPictures MakePictures(bool colourMarks = false);
// The same in two steps: the table picture alone is all the table shows until
// a game starts, so a front end can show it while the others are drawn.
TBitmap MakeTablePicture();
TPictures MakePicturesWith(TBitmap tablePicture, bool colourMarks = false);
// The card sheet alone, to switch the marks in a game that is already running.
TBitmap MakeCardSheet(bool colourMarks);
// The window icon, size x size (32 is the design size), in 16 colours.
TBitmap MakeIcon(int size = 32);
