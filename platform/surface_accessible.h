#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRect>
#include <QString>

class TSurfaceWidget;

// The table as assistive technology sees it: a canvas whose children are
// the places a player acts on (TSurfaceWidget's accessible parts), each a
// named item of the table's size on the screen. A screen reader presents
// focus moving to a named object reliably, so what the keys say is told by
// moving the accessible focus to the part under the cursor.
class TSurfaceAccessible : public QAccessibleWidget {
 public:
  explicit TSurfaceAccessible(TSurfaceWidget* widget);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TSurfaceWidget* Surface() const;
};

// One place of the table. It has no QObject of its own: it asks its table
// for its name and frame each time, so it always says what the table shows,
// except the part that last spoke, which keeps its sentence until the next.
class TSurfacePartAccessible : public QAccessibleInterface {
 public:
  TSurfacePartAccessible(TSurfaceWidget* widget, int index, QString spoken);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;

  const int Index;
  QString Spoken;  // empty: the table's name for the part

 private:
  TSurfaceWidget* Widget;
};
