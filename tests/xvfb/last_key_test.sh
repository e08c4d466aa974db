#!/usr/bin/env bash
# The key that ends a round and the Results it opens, on the real window:
# the human's last reserve card (wmhost --last-card sets up the round) is
# picked up, carried and laid with Enter, and that Enter is held down. Its
# repeats reach Results, whose default button Enter presses, and must leave
# it open; a fresh press of Enter closes it.
# Usage: last_key_test.sh WMHOST
set -u
host=$1
out=$(mktemp)

fail() {
  echo "FAIL: $*"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1280x1024x24
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR

"$host" --last-card >"$out" 2>/dev/null &
game_pid=$!
find_window "Quorvane dialogs"
for _ in $(seq 200); do
  grep -q '^ready' "$out" && break
  sleep 0.1
done
grep -q '^ready' "$out" || fail "the round was not set up"

# The reserve (2), picked up, carried down to a pile, and laid by an Enter
# held for a second and a half: the X server repeats it meanwhile.
xdotool windowfocus --sync "$win" key 2 Return Down
xdotool keydown Return
sleep 1.5
xdotool keyup Return
grep -q '^results closed' "$out" && fail "the held Enter closed Results: $(grep '^results closed' "$out")"
results=$(search_window Results) || fail "no Results opened: the round did not end"
xwininfo -id "$results" | grep -q IsViewable || fail "Results is not shown"

# A fresh press closes it, and the held Enter's repeats had reached it.
xdotool key Return
for _ in $(seq 200); do
  grep -q '^results closed' "$out" && break
  sleep 0.1
done
line=$(grep '^results closed' "$out") || fail "a fresh Enter did not close Results"
presses=${line#*presses=}
# The fresh press, and at least one from the held Enter before it.
[ "$presses" -ge 2 ] || fail "the held Enter never reached Results: the test shows nothing"
echo "Results stayed through $((presses - 1)) presses of the held Enter that opened it; a fresh Enter closed it"
