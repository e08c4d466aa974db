#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/bitmap.h"

// Presents a retained bitmap, the table, at its own size in logical pixels.
// Whatever a block transfer changes on the bitmap is presented by itself;
// nothing here repaints the table's content.
class TSurfaceWidget : public QWidget, public TDamageListener {
  Q_OBJECT

 public:
  TSurfaceWidget(TBitmap& surface, QWidget* parent = nullptr);
  ~TSurfaceWidget() override;

  void Changed(int x, int y, int w, int h) override;

  // Mouse events in table pixels; buttons are Qt's.
  std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
  std::function<void(int, int)> OnMouseMove;
  std::function<void(Qt::MouseButton, int, int)> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TBitmap& Surface;
  QImage Image;  // shares the bitmap's pixels, no copy
};
