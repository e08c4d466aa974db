#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/bitmap.h"

class QAccessibleInterface;
class QPainter;

// Presents a retained bitmap, the table, at its own size in logical pixels.
// Whatever a block transfer changes on the bitmap is presented by itself;
// nothing here repaints the table's content.
//
// On a scaled screen every device pixel shows exactly one table pixel, the
// one nearest to its centre, and a mouse position is reported as the table
// pixel shown under the pointer. Both use the same rule (TablePixel), so what
// the player sees under the pointer is what the hit tests get.
class TSurfaceWidget : public QWidget, public TDamageListener {
  Q_OBJECT

 public:
  TSurfaceWidget(TBitmap& surface, QWidget* parent = nullptr);
  ~TSurfaceWidget() override;

  void Changed(int x, int y, int w, int h) override;

  // A ring painted over the table, never into its bitmap: `width` pixels
  // inside `frame` (logical pixels), the outermost black, the rest yellow.
  void ShowRing(const QRect& frame, int width);
  void HideRing();

  // The places a player acts on, named for assistive technology: frames in
  // table pixels, and a name for each that is asked again whenever wanted.
  void SetAccessibleParts(std::vector<QRect> frames, std::function<QString(int)> name);
  int AccessiblePartCount() const { return static_cast<int>(PartFrames.size()); }
  QRect AccessiblePartFrame(int index) const { return PartFrames[static_cast<size_t>(index)]; }
  QString AccessiblePartName(int index) const { return PartName ? PartName(index) : QString(); }
  // The part's accessible interface, made when first asked for.
  QAccessibleInterface* AccessiblePart(int index);
  // The part that last spoke; -1 for none.
  int FocusedPart() const { return Focused; }
  // Says `text` for a screen reader on part `index`: the accessible focus
  // moves to it, as a part made anew, which a reader presents even where the
  // focus had been on the same place. The part keeps the sentence as its name
  // until another part speaks.
  void SpeakOnPart(int index, const QString& text);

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
  // The table pixel shown by the device pixel `device` places from the
  // table's first device pixel, at the given scale; outside the table the
  // same rule goes on, so a pointer off the table gets off-table pixels.
  static int TablePixel(int device, qreal ratio);
  // The table pixel under a position in this widget's logical coordinates.
  QPoint TablePoint(QPointF position) const;
  // Device pixels of the scaled table along a side of `pixels` table pixels.
  static int DeviceSpan(int pixels, qreal ratio);
  // TablePixel held inside the table where the scaled image has pixels.
  static int ShownPixel(int device, int pixels, qreal ratio);
  void PrepareScale(qreal ratio);
  void PaintRing(QPainter& painter) const;
  void UpdateRing();
  void Rescale(const QRect& device);

  TBitmap& Surface;
  QImage Image;  // shares the bitmap's pixels, no copy

  // The table in device pixels, for a scaled screen; refreshed from the
  // bitmap only where a paint needs it.
  QImage Scaled;
  qreal ScaledRatio = 0;
  std::vector<int> ColumnOf;  // table column shown by each column of Scaled
  std::vector<int> RowOf;     // table row shown by each row of Scaled

  std::vector<QRect> PartFrames;
  std::function<QString(int)> PartName;
  std::vector<unsigned> PartIds;  // QAccessible::Id of each part made, 0 for none yet
  int Focused = -1;

  QRect Ring;  // null while there is none
  int RingWidth = 0;
};
