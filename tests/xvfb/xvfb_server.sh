# Sourced by the tests of the real window. start_xvfb SCREEN starts an X
# server of that size (e.g. 1280x1024x24) on a display it picks itself, so
# tests running side by side never collide, and exports DISPLAY for an X11
# Qt. Where no server can start, the test is skipped (exit 77). The server
# and $game_pid, once set, are ended when the test exits.
start_xvfb() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool is not installed"
    exit 77
  fi
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  game_pid=
  trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$number_file")" QT_QPA_PLATFORM=xcb
  rm -f "$number_file"
  if [ "$DISPLAY" = ":" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "SKIP: no X server could start"
    exit 77
  fi
}

# find_window: the game's window once it is mapped with its final size (only
# then; a loaded machine may take a while). Sets win, X, Y, WIDTH and HEIGHT,
# or calls the test's fail.
find_window() {
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane for Windows$' | head -n 1)
  [ -n "$win" ] || fail "no window titled 'Quorvane for Windows'"
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -gt 1 ] && break
    sleep 0.1
  done
  sleep 0.3
}
