#pragma once

class QWidget;

// On Wayland the client draws its own frame, and Qt 6.4's frame puts minimise,
// maximise and close on every window whatever its flags. Maximising a window
// of fixed size there breaks the protocol and ends the program (Weston); a
// dialog minimised has no way back. So on Wayland the game's windows go
// without Qt's frame and carry this strip instead: the caption, the window
// moved by dragging it, and the buttons the window is meant to have.
namespace TitleStrip {

// Whether the game draws its own title strips: Qt runs on Wayland.
bool Wanted();

// Tell Qt to draw no frame. Before the window's native window exists.
void DropQtFrame(QWidget& window);

// A strip over a form whose controls stand at fixed places: the form grows by
// the strip's height and its controls move down by as much. No buttons.
void AddToForm(QWidget& form);

// A strip above the main window's menu bar, with minimise and close.
void AddToMainWindow(QWidget& window);

// A strip over a window whose layout places its contents (the question box):
// the layout's top margin makes room. No buttons.
void AddToLaidOutDialog(QWidget& dialog);

}  // namespace TitleStrip
