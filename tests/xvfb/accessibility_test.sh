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
# A session bus of its own, so that the accessibility bus it starts is too;
# with a runtime folder of its own, where that bus puts its socket (without
# one, every session's would be the same path in the home folder).
if [ -z "${QUORVANE_OWN_BUS:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d) QUORVANE_OWN_BUS=1 \
    exec dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi
bus_dir=$XDG_RUNTIME_DIR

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
trap 'stop_all; rm -rf "$bus_dir"' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$python" "$here/accessibility_tree.py" "$1" "$2"
