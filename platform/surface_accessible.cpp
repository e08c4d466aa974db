/*
 * Answers assistive technology about the table by asking TSurfaceWidget on each call, so apart
 * from a part's spoken sentence no answer is stored here. The canvas interface hands out parts by
 * index through AccessiblePart, which makes and registers a part on first request. A part finds
 * its way back by querying the interface of its widget.
 */
#include "platform/surface_accessible.h"

#include <QWidget>
#include <QWindow>
#include <utility>

#include "platform/surface.h"

TSurfaceAccessible::TSurfaceAccessible(TSurfaceWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Canvas) {}

TSurfaceWidget* TSurfaceAccessible::Surface() const {
  return static_cast<TSurfaceWidget*>(widget());
}

int TSurfaceAccessible::childCount() const { return Surface()->AccessiblePartCount(); }

QAccessibleInterface* TSurfaceAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return Surface()->AccessiblePart(index);
}

// Comparing pointers works because AccessiblePart returns the same registered interface until
// SpeakOnPart or SetAccessibleParts replaces it. The search makes parts that had not been asked
// for yet.
int TSurfaceAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < childCount(); ++i)
    if (Surface()->AccessiblePart(i) == child) return i;
  return -1;
}

QAccessibleInterface* TSurfaceAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i)
    if (Surface()->AccessiblePart(i)->rect().contains(x, y)) return child(i);
  return nullptr;
}

QAccessibleInterface* TSurfaceAccessible::focusChild() const {
  const int part = Surface()->FocusedPart();
  // A part that has spoken counts as focused only while the table holds the keyboard focus, the
  // same condition state() reports.
  if (part >= 0 && Surface()->hasFocus()) return child(part);
  return QAccessibleWidget::focusChild();
}

TSurfacePartAccessible::TSurfacePartAccessible(TSurfaceWidget* widget, int index, QString spoken)
    : Index(index), Spoken(std::move(spoken)), Widget(widget) {}

bool TSurfacePartAccessible::isValid() const { return Widget != nullptr; }

QWindow* TSurfacePartAccessible::window() const { return Widget->window()->windowHandle(); }

QAccessibleInterface* TSurfacePartAccessible::parent() const {
  return QAccessible::queryAccessibleInterface(Widget);
}

QString TSurfacePartAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return {};
  return Spoken.isEmpty() ? Widget->AccessiblePartName(Index) : Spoken;
}

QRect TSurfacePartAccessible::rect() const {
  const QRect frame = Widget->AccessiblePartFrame(Index);
  // Only the corner is mapped: a frame at (10, 20) in a table at screen position (100, 50) starts
  // at (110, 70), its size unchanged.
  return QRect(Widget->mapToGlobal(frame.topLeft()), frame.size());
}

// Orca 43 speaks a list item that takes the focus by its name alone; as a
// label, image or button it adds the role's name to every sentence.
QAccessible::Role TSurfacePartAccessible::role() const { return QAccessible::ListItem; }

QAccessible::State TSurfacePartAccessible::state() const {
  QAccessible::State s;
  s.focusable = true;
  s.focused = Widget->FocusedPart() == Index && Widget->hasFocus();
  if (!Widget->isVisible()) s.invisible = true;
  return s;
}
