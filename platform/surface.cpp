#include "platform/surface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/surface_accessible.h"

namespace {

// A plain widget answers assistive technology as a nameless filler, which a
// screen reader passes over; the table is a picture the player acts on.
QAccessibleInterface* SurfaceAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("TSurfaceWidget") && object->isWidgetType())
    return new TSurfaceAccessible(static_cast<TSurfaceWidget*>(object));
  return nullptr;
}

}  // namespace

TSurfaceWidget::TSurfaceWidget(TBitmap& surface, QWidget* parent)
    : QWidget(parent),
      Surface(surface),
      Image(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
            static_cast<qsizetype>(surface.Width()) * 4, QImage::Format_RGB32) {
  setFixedSize(surface.Width(), surface.Height());
  // The table covers every pixel; Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Surface.Listener = this;
  static const bool factoryInstalled = (QAccessible::installFactory(SurfaceAccessible), true);
  (void)factoryInstalled;
}

TSurfaceWidget::~TSurfaceWidget() {
  Surface.Listener = nullptr;
  for (const unsigned id : PartIds)
    if (id) QAccessible::deleteAccessibleInterface(id);
}

void TSurfaceWidget::SetAccessibleParts(std::vector<QRect> frames,
                                        std::function<QString(int)> name) {
  for (const unsigned id : PartIds)
    if (id) QAccessible::deleteAccessibleInterface(id);
  PartFrames = std::move(frames);
  PartName = std::move(name);
  PartIds.assign(PartFrames.size(), 0);
  Focused = -1;
}

QAccessibleInterface* TSurfaceWidget::AccessiblePart(int index) {
  unsigned& id = PartIds[static_cast<size_t>(index)];
  if (!id)
    id = QAccessible::registerAccessibleInterface(new TSurfacePartAccessible(this, index, {}));
  return QAccessible::accessibleInterface(id);
}

void TSurfaceWidget::SpeakOnPart(int index, const QString& text) {
  if (index < 0 || index >= AccessiblePartCount()) return;
  if (Focused >= 0 && Focused != index)
    if (auto* part = static_cast<TSurfacePartAccessible*>(AccessiblePart(Focused)))
      part->Spoken.clear();
  unsigned& id = PartIds[static_cast<size_t>(index)];
  if (id) QAccessible::deleteAccessibleInterface(id);
  id = QAccessible::registerAccessibleInterface(new TSurfacePartAccessible(this, index, text));
  Focused = index;
  QAccessibleEvent event(QAccessible::accessibleInterface(id), QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

void TSurfaceWidget::Changed(int x, int y, int w, int h) {
  const qreal ratio = devicePixelRatioF();
  // At a fractional scale Qt rounds the dirty rectangle to device pixels and
  // can leave out one that shows part of the change; a table pixel more on
  // each side keeps every such device pixel inside.
  if (ratio != std::floor(ratio))
    update(x - 1, y - 1, w + 2, h + 2);
  else
    update(x, y, w, h);
}

void TSurfaceWidget::ShowRing(const QRect& frame, int width) {
  if (frame == Ring && width == RingWidth) return;
  UpdateRing();
  Ring = frame;
  RingWidth = width;
  UpdateRing();
}

void TSurfaceWidget::HideRing() {
  UpdateRing();
  Ring = QRect();
}

void TSurfaceWidget::UpdateRing() {
  // A pixel more on each side, for the rounding of a fractional scale.
  if (!Ring.isNull()) update(Ring.adjusted(-1, -1, 1, 1));
}

void TSurfaceWidget::PaintRing(QPainter& painter) const {
  const auto frame = [&painter](const QRect& r, int w, const QColor& colour) {
    painter.fillRect(r.left(), r.top(), r.width(), w, colour);
    painter.fillRect(r.left(), r.bottom() + 1 - w, r.width(), w, colour);
    painter.fillRect(r.left(), r.top() + w, w, r.height() - 2 * w, colour);
    painter.fillRect(r.right() + 1 - w, r.top() + w, w, r.height() - 2 * w, colour);
  };
  frame(Ring, 1, Qt::black);
  frame(Ring.adjusted(1, 1, -1, -1), RingWidth - 1, QColor(255, 224, 0));
}

int TSurfaceWidget::TablePixel(int device, qreal ratio) {
  return static_cast<int>(std::floor((device + 0.5) / ratio));
}

int TSurfaceWidget::DeviceSpan(int pixels, qreal ratio) {
  return static_cast<int>(std::ceil(pixels * ratio));
}

// Qt may give the widget one device pixel more or less at an edge than the
// table's own span, depending on how it rounds the widget's place; the
// scaled image has one pixel to spare on each side, showing the edge pixel.
int TSurfaceWidget::ShownPixel(int device, int pixels, qreal ratio) {
  const int t = TablePixel(device, ratio);
  if (device < -1 || device > DeviceSpan(pixels, ratio)) return t;
  return std::clamp(t, 0, pixels - 1);
}

void TSurfaceWidget::PrepareScale(qreal ratio) {
  if (ratio == ScaledRatio && !Scaled.isNull()) return;
  ScaledRatio = ratio;
  const int w = DeviceSpan(Surface.Width(), ratio) + 2;
  const int h = DeviceSpan(Surface.Height(), ratio) + 2;
  Scaled = QImage(w, h, QImage::Format_RGB32);
  ColumnOf.resize(static_cast<size_t>(w));
  RowOf.resize(static_cast<size_t>(h));
  for (int u = 0; u < w; ++u)
    ColumnOf[static_cast<size_t>(u)] = ShownPixel(u - 1, Surface.Width(), ratio);
  for (int v = 0; v < h; ++v)
    RowOf[static_cast<size_t>(v)] = ShownPixel(v - 1, Surface.Height(), ratio);
}

void TSurfaceWidget::Rescale(const QRect& device) {
  uchar* bits = Scaled.bits();
  const qsizetype stride = Scaled.bytesPerLine();
  const size_t rowBytes = static_cast<size_t>(device.width()) * 4;
  for (int v = device.top(); v <= device.bottom(); ++v) {
    auto* dst = reinterpret_cast<uint32_t*>(bits + v * stride) + device.left();
    // Rows that show the same table row are copies of the one above.
    if (v > device.top() && RowOf[static_cast<size_t>(v)] == RowOf[static_cast<size_t>(v - 1)]) {
      std::memcpy(dst, reinterpret_cast<const uchar*>(dst) - stride, rowBytes);
      continue;
    }
    const uint32_t* src = Surface.Row(RowOf[static_cast<size_t>(v)]);
    for (int u = 0; u < device.width(); ++u)
      dst[u] = src[ColumnOf[static_cast<size_t>(device.left() + u)]];
  }
}

void TSurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QTransform toDevice = painter.deviceTransform();
  if (toDevice.type() <= QTransform::TxTranslate) {
    for (const QRect& r : event->region()) painter.drawImage(r, Image, r);
    if (!Ring.isNull()) PaintRing(painter);
    return;
  }
  const qreal ratio = toDevice.m11();
  if (toDevice.type() > QTransform::TxScale || ratio != toDevice.m22()) {
    // No screen turns or stretches a window; only a foreign paint device could.
    painter.drawImage(rect(), Image);
    if (!Ring.isNull()) PaintRing(painter);
    return;
  }
  // Scaled by hand rather than by QPainter, whose nearest-neighbour sampling
  // at a fractional scale (fixed-point steps from the target's edge, the
  // target rounded to device pixels) is its own affair: at 1.25 a fifth of
  // the columns showed a table pixel other than the one the pointer got.
  // Here the picture and the pointer share one rule.
  PrepareScale(ratio);
  const QPointF origin = toDevice.map(QPointF(0, 0));
  const QPoint corner = QPoint(qRound(origin.x()), qRound(origin.y())) - QPoint(1, 1);
  painter.setWorldTransform(toDevice.inverted());  // from here on, device pixels
  for (const QRect& r : event->region()) {
    const QRect device = QRect(QPoint(static_cast<int>(std::floor(r.left() * ratio)),
                                      static_cast<int>(std::floor(r.top() * ratio))),
                               QPoint(static_cast<int>(std::ceil((r.right() + 1) * ratio)) + 2,
                                      static_cast<int>(std::ceil((r.bottom() + 1) * ratio)) + 2))
                             .intersected(Scaled.rect());
    if (device.isEmpty()) continue;
    Rescale(device);
    painter.drawImage(corner + device.topLeft(), Scaled, device);
  }
  if (!Ring.isNull()) {
    painter.setWorldTransform(QTransform());
    PaintRing(painter);
  }
}

QPoint TSurfaceWidget::TablePoint(QPointF position) const {
  const qreal ratio = devicePixelRatioF();
  if (ratio == 1.0)
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
  // The pointer's device pixel, counted from the table's first one, which
  // paintEvent puts at the device pixel nearest to the widget's corner. A
  // device position arrives divided by the ratio; the allowance undoes that
  // division's rounding for a pointer exactly on a pixel's edge.
  const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
  const qreal x = position.x() * ratio + origin.x() - qRound(origin.x());
  const qreal y = position.y() * ratio + origin.y() - qRound(origin.y());
  constexpr qreal allowance = 1.0 / 4096;
  return {ShownPixel(static_cast<int>(std::floor(x + allowance)), Surface.Width(), ratio),
          ShownPixel(static_cast<int>(std::floor(y + allowance)), Surface.Height(), ratio)};
}

void TSurfaceWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = TablePoint(event->position());
  if (OnMouseDown) OnMouseDown(event->button(), p.x(), p.y());
}

void TSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = TablePoint(event->position());
  if (OnMouseMove) OnMouseMove(p.x(), p.y());
}

void TSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = TablePoint(event->position());
  if (OnMouseUp) OnMouseUp(event->button(), p.x(), p.y());
}
