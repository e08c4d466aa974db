#!/usr/bin/env bash
# What a screen reader finds in the real windows: the game's window and every
# dialog, read over the accessibility bus (AT-SPI) under Xvfb, with the menus
# and the dialogs' buttons worked through that bus alone.
# Usage: accessibility_test.sh QUORVANE WMHOST
set -u
here=$(dirname "$0")
python=/usr/bin/python3  # Debian's, which has pyatspi

if ! command -v dbus-run-session >/dev/null || ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: dbus-run-session or python3-pyatspi is not installed"
  exit 77
fi
# A session bus of its own, so that the accessibility bus it starts is too.
if [ -z "${QUORVANE_OWN_BUS:-}" ]; then
  QUORVANE_OWN_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null 2>&1; then
  echo "SKIP: no accessibility bus (at-spi2-core) could be had"
  exit 77
fi

source "$here/xvfb_server.sh"
start_xvfb 1280x1024x24
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$python" "$here/accessibility_tree.py" "$1" "$2"
