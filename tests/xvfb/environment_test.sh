#!/usr/bin/env bash
# The real program in unusual surroundings under Xvfb: scale factors it
# cannot show the table at, from the environment or the screen's DPI, are
# refused with a line and 1 is used (the whole table shows, and a click on a
# place lands); a window destroyed by another
# client ends the program; a screen that shrinks from under the window has the
# window centred on it again.
# With a window manager named, only the window's cases run, under it.
# Usage: environment_test.sh QUORVANE XPROBE SCREENSHOT_DIR [MANAGER]
set -u
game=$1 probe=$2 shots=$3 manager=${4:-none}
mkdir -p "$shots"
case_name=
fail() {
  echo "FAIL ($case_name): $*"
  "$probe" shot "$shots/environment-failure.png"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1280x1024x24
start_wm "$manager"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
errors=$(mktemp)

# start [VAR=value...]: the game, its stderr in $errors, its window found.
start() {
  env "$@" "$game" 2>"$errors" &
  game_pid=$!
  find_window
}
stop() {
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
}
card_at() { "$probe" card $((X + $1)) $((Y + HEIGHT - 413 + $2)); }
back_at() { [ "$(card_at "$1" "$2")" -eq 41 ]; }
turned() { [ "$(card_at 10 10)" -ne "$before" ]; }
face_at() { local c; c=$(card_at "$1" "$2") && [ "$c" -ge 1 ] && [ "$c" -le 40 ]; }
running() { kill -0 "$game_pid" 2>/dev/null; }
ended() { ! running; }
# plays_at_1 SHOT: in a window at factor 1, a game starts, the whole table
# shows and a click lands where it is aimed.
plays_at_1() {
  xdo windowfocus --sync "$win" key F2
  # The last computer's stock, at the table's far corner, shows.
  wait_for "$wait_limit" back_at 340 343 || fail "no back at the bottom-right stock"
  "$probe" shot "$shots/$1.png"
  # A right click on the stock turns it on. The first turn of a deal
  # reshuffles the stock and may show the card it showed before: only three
  # clicks in a row that change nothing mean a click missed.
  local before misses=0
  while :; do
    before=$(card_at 10 10)
    xdotool mousemove $((X + 30)) $((Y + HEIGHT - 413 + 40)) click 3
    wait_for 10 turned && break
    misses=$((misses + 1))
    [ "$misses" -lt 3 ] || fail "three right clicks on the stock did not turn it"
  done
}

scale_cases() {
  for factor in 0.75 0.5 0 -1 nan inf 1e9; do
    case_name="QT_SCALE_FACTOR=$factor"
    start QT_SCALE_FACTOR=$factor
    [ "$WIDTH" -eq 612 ] || fail "window $WIDTH x $HEIGHT"
    grep -qx "quorvane: QT_SCALE_FACTOR=$factor refused: the table is shown at scale factors from 1 to 10; using 1" \
      "$errors" || fail "no refusal line: $(cat "$errors")"
    if [ "$factor" = 0.75 ] || [ "$factor" = 0.5 ]; then
      plays_at_1 "scale-$factor"
    fi
    stop
  done
  case_name="QT_SCREEN_SCALE_FACTORS=0.5"
  start QT_SCREEN_SCALE_FACTORS=0.5
  [ "$WIDTH" -eq 612 ] || fail "window $WIDTH x $HEIGHT"
  grep -q "QT_SCREEN_SCALE_FACTORS entry '0.5' refused" "$errors" || fail "no refusal: $(cat "$errors")"
  stop
  # An honoured factor passes untouched and unremarked.
  case_name="QT_SCALE_FACTOR=2"
  start QT_SCALE_FACTOR=2
  [ "$WIDTH" -eq 1224 ] || fail "window $WIDTH x $HEIGHT"
  ! grep -q refused "$errors" || fail "$(cat "$errors")"
  stop

  # The screen's DPI, from QT_FONT_DPI or the X resources' Xft.dpi, gives the
  # screen a factor of its own, which Qt multiplies by QT_SCALE_FACTOR. Past
  # 10 the screen's factor is refused (the window at QT_SCALE_FACTOR alone);
  # within it, a product past 10 refuses QT_SCALE_FACTOR.
  dpi_case - 612x432 "QT_FONT_DPI=1920 (scale factor 20)" QT_FONT_DPI=1920
  plays_at_1 font-dpi-1920
  stop
  dpi_case - 1836x1296 "QT_FONT_DPI=1920 (scale factor 20)" QT_FONT_DPI=1920 QT_SCALE_FACTOR=3
  stop
  dpi_case 1920 612x432 "Xft.dpi (scale factor 20)"
  stop
  dpi_case 192 1224x864 "QT_SCALE_FACTOR=6" QT_SCALE_FACTOR=6
  stop
  dpi_case 192 1224x864 -
  stop
  xrdb -remove
}
# dpi_case XFT_DPI SIZE REFUSED [VAR=value...]: with Xft.dpi set to XFT_DPI
# (- for none), the game starts with a window of SIZE (612x432 at factor 1)
# and, unless REFUSED is -, the one line refusing REFUSED.
dpi_case() {
  local xft=$1 size=$2 refused=$3
  shift 3
  case_name="Xft.dpi $xft $*"
  if [ "$xft" = - ]; then xrdb -remove; else echo "Xft.dpi: $xft" | xrdb -merge; fi
  start "$@"
  [ "${WIDTH}x$HEIGHT" = "$size" ] || fail "window $WIDTH x $HEIGHT, not $size"
  if [ "$refused" = - ]; then
    ! grep -q refused "$errors" || fail "$(cat "$errors")"
  else
    [ "$(grep -c refused "$errors")" -eq 1 ] &&
      grep -qx "quorvane: $refused refused: the table is shown at scale factors from 1 to 10; using 1" \
        "$errors" || fail "not the one refusal line: $(cat "$errors")"
  fi
}
[ "$manager" = none ] && scale_cases

case_name="window destroyed from outside"
start
xdotool windowclose "$win"
wait_for "$wait_limit" ended || fail "the game still runs $wait_limit s after its window went"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"

# Xvfb's one output takes any mode up to the size it started with.
mode() {
  xrandr --newmode "$1" 10 "$2" $(($2 + 8)) $(($2 + 72)) $(($2 + 160)) "$3" $(($3 + 1)) \
    $(($3 + 4)) $(($3 + 20)) 2>/dev/null
  xrandr --addmode screen "$1" && xrandr --output screen --mode "$1" ||
    fail "xrandr could not set the screen to $2 x $3"
}
# frame_at X Y: waits for the window's frame to have its top-left corner at X,Y.
frame_at() {
  at() { frame_of "$win" && [ "$FX" -eq "$1" ] && [ "$FY" -eq "$2" ]; }
  wait_for "$wait_limit" at "$@"
}
case_name="screen shrinks"
start
centred() { frame_of "$win" && [ "$FX" -eq $(((1280 - FW) / 2)) ]; }
wait_for "$wait_limit" centred || fail "the window starts at $FX,$FY"
# Still holding the window: nothing moves.
mode held 1000 800
# The game takes the screen's change before the key sent after it: once
# F2 has dealt, a move the change caused would have been made.
xdo windowfocus --sync "$win" key F2
wait_for "$wait_limit" face_at 10 10 || fail "F2 dealt nothing after the screen changed"
frame_at $(((1280 - FW) / 2)) $(((1024 - FH) / 2)) || fail "a screen still holding it moved the window to $FX,$FY"
mode small 640 480
frame_at $(((640 - FW) / 2)) $(((480 - FH) / 2)) || fail "on a 640 x 480 screen the frame is at $FX,$FY"
"$probe" shot "$shots/screen-640x480-$manager.png"
# Smaller than the window: its top-left corner stays on the screen.
mode tiny 400 300
frame_at 0 0 || fail "on a 400 x 300 screen the frame is at $FX,$FY"
stop
echo "environment test passed ($manager); screenshots in $shots"
