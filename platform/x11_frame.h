#pragma once

#include <QMargins>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;

// What the window manager of an X11 desktop is told about a window's frame,
// and what it answers. Every function does nothing (or answers nullopt) when
// the application does not run on X11, so Wayland and the offscreen platform
// keep Qt's own handling.
namespace X11 {

// What a window's title bar offers.
enum class TFrameKind {
  Main,    // the system menu, close and minimise; no maximise, no resizing
  Dialog,  // a title and nothing else: no buttons, no resizing
};

bool Running();

// Creates the window's native window if need be, then writes its Motif hints.
void SetFrameHints(QWidget& window, TFrameKind kind);

// The manager's frame around the window, in device pixels: read from the
// window once the manager has framed it, asked for beforehand
// (_NET_REQUEST_FRAME_EXTENTS) while it is unmapped. No margins where no
// manager runs; nullopt where the manager will not tell.
std::optional<QMargins> FrameExtents(QWidget& window);

// The client area's top-left corner on the screen, in device pixels, as the X
// server has it (Qt learns of a move only when the manager's event arrives).
std::optional<QPoint> ClientOrigin(const QWidget& window);

// Calls `gone` once, from the event loop, when another client destroys the
// window's native window (xdotool windowclose does). Qt itself takes no
// notice and would go on running with nothing on the screen.
void WhenDestroyedFromOutside(QWidget& window, std::function<void()> gone);
}  // namespace X11
