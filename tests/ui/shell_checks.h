#pragma once

// The Qt shell shows what the session says: every menu item's enabled and
// ticked state, and a timer that runs exactly while the session's clock does.

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <string>

#include "tests/fuzz/checks.h"
#include "ui/mainwin.h"

namespace checks {

inline void CheckShell(const TMainwin& w, TFaults& f) {
  CheckSession(w.Session, f);
  for (const TMenuEntry& e : MenuTree) {
    const QAction* item = w.Item(e.Id);
    if (item->isEnabled() != w.Session.Enabled(e.Id) ||
        item->isChecked() != w.Session.Checked(e.Id))
      f.Add(std::string("the menu shows ") + e.Caption + " unlike the session");
  }
  if (w.CPUMoveTimer->isActive() != w.Session.ClockRunning())
    f.Add("the timer differs from the session's clock");
}

}  // namespace checks
