#!/usr/bin/env bash
# Runs the game as a Wayland client of Weston and looks at it:
#  1. Weston's headless backend: the window maps and shows the bare table
#     (a Weston screenshot).
#  2. Weston nested in Xvfb (its X11 backend), at output scale 1 and 2, so
#     that the X pointer and keyboard reach Weston's seat: F2 deals, a card
#     is picked up, carried out of the window, released out there and is
#     back at its place, and no card follows the pointer afterwards; About
#     opens and closes, and the close box of the game's own title strip
#     ends the game.
# Needs weston and qt6-wayland (apt-get install weston qt6-wayland) besides
# what the tests need. Screenshots go to build/wayland/shots.
# Usage: scripts/wayland_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in weston weston-screenshooter Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install weston qt6-wayland xvfb xdotool x11-utils)" >&2; exit 2; }
done
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ] ||
  { echo "missing: Qt's Wayland platform plugin (apt-get install qt6-wayland)" >&2; exit 2; }

scripts/deps.sh test
cmake -S . -B build/wayland -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/wayland -j"$(nproc)" --target quorvane scaled_probe xprobe >/dev/null
game=$PWD/build/wayland/ui/quorvane
probe=$PWD/build/wayland/tests/hidpi/scaled_probe
xprobe=$PWD/build/wayland/tests/xvfb/xprobe
shots=$PWD/build/wayland/shots
logs=$PWD/build/wayland/logs
mkdir -p "$shots" "$logs"

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
xvfb=
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$runtime"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
alive() { kill -0 "$1" 2>/dev/null; }

start_game() {
  WAYLAND_DISPLAY=$1 QT_QPA_PLATFORM=wayland "$game" >"$logs/game-$2.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  sleep 2
  alive "$game_pid" || fail "the game ended at once on $2: $(cat "$logs/game-$2.log")"
}

echo "== headless"
weston --backend=headless-backend.so --use-pixman --debug --width=1024 --height=768 \
  --socket=quorvane-headless --idle-time=0 >"$logs/weston-headless.log" 2>&1 &
pids+=($!)
wait_for test -S "$runtime/quorvane-headless" || fail "weston's headless backend did not start"
start_game quorvane-headless headless
(cd "$shots" && rm -f wayland-screenshot-*.png &&
  WAYLAND_DISPLAY=quorvane-headless timeout 10 weston-screenshooter >/dev/null 2>&1 &&
  mv wayland-screenshot-*.png headless.png) || fail "no screenshot from weston"
alive "$game_pid" || fail "the game ended under the headless backend"
echo "the window maps; $shots/headless.png"
stop_all

for n in $(seq 191 240); do
  [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 2200x1700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wait_for xdpyinfo >/dev/null 2>&1 || fail "no X server could start"

for scale in 1 2; do
  echo "== nested in X, output scale $scale"
  socket=quorvane-x$scale
  weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --scale="$scale" \
    --socket="$socket" --idle-time=0 >"$logs/weston-x11-$scale.log" 2>&1 &
  pids+=($!)
  wait_for test -S "$runtime/$socket" || fail "weston's X11 backend did not start"
  sleep 1
  start_game "$socket" "x11-scale$scale"
  # Weston draws its pointer on its output: keep it off the table.
  xdotool mousemove 5 $((760 * scale))
  sleep 0.5
  corner=$("$probe" "$scale" find 0 0 $((1024 * scale)) $((768 * scale)) 2>/dev/null) ||
    fail "the bare table is not on Weston's output pixel for pixel"
  read -r left top <<<"$corner"
  "$xprobe" shot "$shots/x11-scale$scale-start.png" 2>/dev/null
  cards_at() { "$probe" "$scale" card "$left" "$top" "$@" 2>/dev/null | tr '\n' ' '; }
  at() { echo $((left + scale * $1)) $((top + scale * $2)); }

  read -r u v <<<"$(at 300 200)"
  xdotool mousemove "$u" "$v" click 1 # focus
  sleep 0.3
  xdotool key F2
  sleep 0.5
  xdotool mousemove 5 $((760 * scale))
  sleep 0.3
  read -r -a dealt <<<"$(cards_at 10 10 65 10 120 10 175 10 230 10)"
  for c in "${dealt[@]}"; do
    [ "$c" -ge 1 ] && [ "$c" -le 40 ] || fail "F2 dealt no faces to the human: ${dealt[*]}"
  done
  "$xprobe" shot "$shots/x11-scale$scale-dealt.png" 2>/dev/null

  # The first row card, carried to the right and down out of the window and
  # let go out there, beyond the output's edge too.
  read -r u v <<<"$(at 140 40)"
  xdotool mousemove "$u" "$v" mousedown 1
  for step in $(seq 1 12); do
    xdotool mousemove $((u + 60 * scale * step)) $((v + 40 * scale * step))
    sleep 0.03
  done
  sleep 0.3
  [ "$(cards_at 120 10)" = "0 " ] || fail "the row card's place does not show the empty marker while held"
  "$xprobe" shot "$shots/x11-scale$scale-held-outside.png" 2>/dev/null
  xdotool mouseup 1
  sleep 0.3
  read -r u v <<<"$(at 300 300)"
  xdotool mousemove "$u" "$v"
  sleep 0.2
  xdotool mousemove $((u + 20)) $((v + 20))
  sleep 0.3
  # Still held, the card would follow the pointer here and its place would
  # show the empty marker.
  read -r -a after <<<"$(cards_at 10 10 65 10 120 10 175 10 230 10)"
  [ "${after[*]}" = "${dealt[*]}" ] || fail "after the release outside: ${after[*]}, not ${dealt[*]}"
  "$xprobe" shot "$shots/x11-scale$scale-after.png" 2>/dev/null
  alive "$game_pid" || fail "the game ended"
  echo "dealt ${dealt[*]}; a card released outside the window went back to its place"

  # The game's own title strips (Qt's frame offered maximise, which ended the
  # game): About's has no buttons, and Enter closes it; the main window's has
  # minimise and close, a 22-pixel square at its right end, above the menu
  # bar (about 20 pixels high). Its close ends the game.
  xdotool key alt+g
  sleep 0.3
  xdotool key s
  sleep 0.3
  xdotool key alt+h
  sleep 0.3
  xdotool key a
  sleep 1
  "$xprobe" shot "$shots/x11-scale$scale-about.png" 2>/dev/null
  xdotool key Return
  sleep 0.5
  alive "$game_pid" || fail "the game ended with About open"
  "$xprobe" shot "$shots/x11-scale$scale-strip.png" 2>/dev/null
  read -r u v <<<"$(at $((612 - 11)) -31)"
  xdotool mousemove "$u" "$v" click 1
  for _ in $(seq 30); do alive "$game_pid" || break; sleep 0.1; done
  alive "$game_pid" && fail "the main window's close box did not end the game"
  echo "About opened and closed; the title strip's close box ended the game"
  kill "$game_pid" 2>/dev/null || true
  stop_all
done
echo "wayland check passed; screenshots in $shots"
