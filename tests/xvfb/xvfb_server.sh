# Sourced by the tests of the real window. start_xvfb SCREEN starts an X
# server of that size (e.g. 1280x1024x24) on a display it picks itself, so
# tests running side by side never collide, and exports DISPLAY for an X11
# Qt. Where no server can start, the test is skipped (exit 77). start_wm
# starts a window manager on it. The server, the manager and $game_pid, once
# set, are ended when the test exits. Every wait here is bounded: a slow
# machine gives a pass or a FAIL line, never a silent timeout.

# How long a wait for one state may take (seconds), and the whole test
# (kept under the ctest TIMEOUT so the watchdog's line is what shows).
wait_limit=${XVFB_WAIT_LIMIT:-30}
test_limit=${XVFB_TEST_LIMIT:-280}

# wait_for SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds;
# fails (status 1) once SECONDS have gone by without it.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -le "$deadline" ] || return 1
    sleep 0.05
  done
}

# xdo ARGS...: xdotool, given a bound: its --sync waits for a focus or a
# mapping that a manager may never grant, and would otherwise wait forever.
xdo() {
  timeout "$wait_limit" xdotool "$@" && return 0
  fail "xdotool $* did not finish within $wait_limit s (status $?)"
}

# The watchdog names what the test was doing when it ran out of time, then
# ends it (its children first, so the EXIT trap runs at once).
start_watchdog() {
  local test_pid=$$
  (
    trap 'kill $nap 2>/dev/null; exit 0' TERM
    sleep "$test_limit" &
    nap=$!
    wait $nap
    echo "FAIL: the test still ran after $test_limit s; running then:"
    ps -o pid,etime,args --ppid "$test_pid" | grep -v ' ps -o '
    kill -TERM "$test_pid"
    pkill -TERM -P "$test_pid"
  ) &
  watchdog=$!
  trap 'exit 1' TERM
}

start_xvfb() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool is not installed"
    exit 77
  fi
  local number_file
  number_file=$(mktemp)
  # -noreset: the server would otherwise restart when its last client (the
  # check below) leaves, and refuse the next one meanwhile.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  game_pid= wm_pid= watchdog=
  trap stop_all EXIT
  start_watchdog
  wait_for "$wait_limit" test -s "$number_file"
  export DISPLAY=":$(head -n 1 "$number_file")" QT_QPA_PLATFORM=xcb
  rm -f "$number_file"
  if [ "$DISPLAY" = ":" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "SKIP: no X server could start"
    exit 77
  fi
}

# search_window TITLE: prints the id of the visible window titled TITLE,
# waiting up to $wait_limit s for it. xdotool gives up at the first X error, and a
# window that goes away while it walks the tree (a manager's or a toolkit's
# passing window) raises one, so each search is simply made again.
search_window() {
  local id deadline=$((SECONDS + wait_limit))
  while [ "$SECONDS" -le "$deadline" ]; do
    id=$(timeout 10 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# find_window [TITLE]: the game's window (or the one titled TITLE) once it is
# mapped with its final size (only then; a loaded machine may take a while).
# Sets win, X, Y, WIDTH and HEIGHT, or calls the test's fail.
find_window() {
  local title=${1:-Quorvane for Windows}
  win=$(search_window "$title")
  [ -n "$win" ] || fail "no window titled '$title' within $wait_limit s"
  sized() { client_of "$win" && [ "$WIDTH" -gt 1 ]; }
  wait_for "$wait_limit" sized || fail "the window '$title' has no size after $wait_limit s"
}

# client_of WINDOW: sets X, Y, WIDTH and HEIGHT to its client area on the
# screen. (xdotool's own geometry adds a reparenting manager's frame offset.)
client_of() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 }
    /Absolute upper-left Y/ { print "Y=" $4 } /Width:/ { print "WIDTH=" $2 } /Height:/ { print "HEIGHT=" $2 }')"
}

# The manager goes with the server; xfwm4's D-Bus session then ends its bus
# on its own, which killing it first would leave running.
stop_all() {
  [ -z "$watchdog" ] || kill "$watchdog" 2>/dev/null
  kill $game_pid 2>/dev/null
  kill "$xvfb" 2>/dev/null
  if [ -n "$wm_pid" ]; then
    for _ in $(seq 50); do kill -0 "$wm_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$wm_pid" 2>/dev/null
  fi
  wait 2>/dev/null
}

# start_wm MANAGER: none, openbox, xfwm4 or mutter (the last two in a D-Bus
# session of their own, for their settings, and kept off the accessibility
# bus, whose socket would otherwise sit where a screen reader's test has
# its). Returns once the manager has announced itself on the root window.
# The test command installs both managers: one that is missing or does not
# start fails the test.
start_wm() {
  wm=$1
  wm_log=$(mktemp)
  case $wm in
    none) return 0 ;;
    openbox)
      command -v openbox >/dev/null || fail "openbox is not installed"
      openbox --sm-disable >"$wm_log" 2>&1 &
      ;;
    xfwm4)
      command -v xfwm4 >/dev/null && command -v dbus-run-session >/dev/null ||
        fail "xfwm4 or dbus-run-session is not installed"
      NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >"$wm_log" 2>&1 &
      ;;
    mutter)  # not in the test command (ninety packages); by hand
      command -v mutter >/dev/null || fail "mutter is not installed"
      NO_AT_BRIDGE=1 dbus-run-session -- mutter --x11 --replace >"$wm_log" 2>&1 &
      ;;
    *) fail "no such window manager: $wm" ;;
  esac
  wm_pid=$!
  # A machine busy with other tests may take a while.
  wm_up() {
    local check
    kill -0 "$wm_pid" 2>/dev/null || return 0
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME >/dev/null 2>&1
  }
  wait_for "$wait_limit" wm_up && kill -0 "$wm_pid" 2>/dev/null ||
    fail "$wm did not start within $wait_limit s: $(cat "$wm_log")"
}

# frame_of WINDOW: sets FX, FY, FW, FH to the window's outer frame on the
# screen, from its client area and the frame extents the manager announces
# (none: the frame is the window itself).
frame_of() {
  local X Y WIDTH HEIGHT l=0 r=0 t=0 b=0 ext
  client_of "$1"
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
  [ -z "$ext" ] || read -r l r t b <<<"$ext"
  FX=$((X - l)) FY=$((Y - t)) FW=$((WIDTH + l + r)) FH=$((HEIGHT + t + b))
}
