#pragma once

#include <QBackingStore>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <cmath>

#include "platform/bitmap.h"

// What a window presents, in device pixels: the image its backing store
// holds, partial updates and all, not a fresh rendering.
inline QImage Presented(QWidget& widget) {
  QWidget* window = widget.window();
  auto* image = dynamic_cast<QImage*>(window->backingStore()->paintDevice());
  return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
}

// A table whose every pixel names itself: x in bits 12 to 21, y in bits 0
// to 11, bit 23 free to mark a pixel as changed.
constexpr uint32_t ChangedBit = 0x800000u;
inline uint32_t Code(int x, int y) { return Rgb(0, 0, 0) | uint32_t(x) << 12 | uint32_t(y); }
inline void Paint(TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Code(x, y));
}
// The table pixel a presented pixel shows, or (-1, -1) for a colour that is
// no code of a table pixel, such as a blend of two.
inline QPoint Decode(QRgb c, int width, int height) {
  const int x = static_cast<int>((c >> 12) & 0x3ff);
  const int y = static_cast<int>(c & 0xfff);
  if ((c & 0x400000u) || x >= width || y >= height) return {-1, -1};
  return {x, y};
}

// The widget's top-left corner in its window's device pixels; fractional
// when a menu bar above it is.
inline QPointF DeviceCorner(const QWidget& widget) {
  return QPointF(widget.mapTo(widget.window(), QPoint(0, 0))) * widget.devicePixelRatioF();
}

// The logical position, in the widget, of the top-left corner of the window's
// device pixel (u, v): where a pointer resting on that pixel is reported.
inline QPointF PointerAt(const QWidget& widget, int u, int v) {
  const qreal ratio = widget.devicePixelRatioF();
  return QPointF(u / ratio, v / ratio) - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
}
