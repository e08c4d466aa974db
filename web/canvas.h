#pragma once

#include <cstdint>
#include <vector>

#include "display/layout.h"
#include "platform/bitmap.h"

// Canvas pixels are R, G, B, A bytes; the table's are 0xAARRGGBB words,
// which lie in little-endian memory as B, G, R, A.
inline uint32_t ToCanvas(uint32_t argb) {
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

inline std::vector<uint32_t> ToCanvas(const TBitmap& from) {
  std::vector<uint32_t> to(static_cast<size_t>(from.Width()) * static_cast<size_t>(from.Height()));
  for (size_t i = 0; i < to.size(); ++i) to[i] = ToCanvas(from.Data()[i]);
  return to;
}

// How the canvas's device pixels cover the table, nearest neighbour: device
// column d shows table column floor(d * TableWidth / Width), rows alike. At
// a whole scale every table pixel gets k x k device pixels; at any other
// some get one more than their neighbours, which from two device pixels
// per table pixel up no eye sees. The packing and the pointer both map
// through here, so a click lands on the pixel it was shown on.
struct TCanvasScale {
  int Width = TableWidth, Height = TableHeight;  // device pixels

  // Also beyond the canvas, as a drag outside it reports: rounded down.
  int TableX(int d) const { return FloorDiv(d * TableWidth, Width); }
  int TableY(int d) const { return FloorDiv(d * TableHeight, Height); }
  // The first device pixel that shows table column (row) t; t = TableWidth
  // gives Width.
  int DeviceX(int t) const { return -FloorDiv(-t * Width, TableWidth); }
  int DeviceY(int t) const { return -FloorDiv(-t * Height, TableHeight); }

 private:
  static int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
};
