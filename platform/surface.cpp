#include "platform/surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>

TSurfaceWidget::TSurfaceWidget(TBitmap& surface, QWidget* parent)
    : QWidget(parent),
      Surface(surface),
      Image(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
            static_cast<qsizetype>(surface.Width()) * 4, QImage::Format_RGB32) {
  setFixedSize(surface.Width(), surface.Height());
  // The table covers every pixel; Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Surface.Listener = this;
}

TSurfaceWidget::~TSurfaceWidget() { Surface.Listener = nullptr; }

void TSurfaceWidget::Changed(int x, int y, int w, int h) { update(x, y, w, h); }

void TSurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Scaled for high-DPI screens, pixel art stays crisp: no smoothing.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const QRect& r : event->region()) painter.drawImage(r, Image, r);
}

namespace {
int TablePixel(qreal v) { return static_cast<int>(std::floor(v)); }
}  // namespace

void TSurfaceWidget::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown)
    OnMouseDown(event->button(), TablePixel(event->position().x()),
                TablePixel(event->position().y()));
}

void TSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(TablePixel(event->position().x()), TablePixel(event->position().y()));
}

void TSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp)
    OnMouseUp(event->button(), TablePixel(event->position().x()),
              TablePixel(event->position().y()));
}
