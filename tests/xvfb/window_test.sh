#!/usr/bin/env bash
# Starts the real game under Xvfb, with no window manager or under a real one,
# and plays it through xdotool: the window's size and place, dealing and
# stopping from the keyboard, and dragging cards.
# Usage: window_test.sh QUORVANE XPROBE SCREENSHOT_DIR [none|openbox|xfwm4]
set -u
game=$1 probe=$2 shots=$3 manager=${4:-none}
mkdir -p "$shots"

fail() {
  echo "FAIL under $manager: $*"
  "$probe" shot "$shots/failure-window.png"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1280x1024x24
start_wm "$manager"

"$game" &
game_pid=$!
find_window
menubar=$((HEIGHT - 413))
[ "$WIDTH" -eq 612 ] || fail "window width $WIDTH, not 612"
[ "$menubar" -gt 10 ] && [ "$menubar" -lt 60 ] || fail "client height is not 413 ($HEIGHT in all)"
frame_of "$win"
[ "$FX" -eq $(((1280 - FW) / 2)) ] && [ "$FY" -eq $(((1024 - FH) / 2)) ] ||
  fail "the frame at $FX,$FY ($FW x $FH) is not centred"
tx=$X ty=$((Y + menubar))

card_at() { "$probe" card $((tx + $1)) $((ty + $2)); }
key() {
  xdotool windowfocus --sync "$win" key "$1"
  sleep 0.4
}

[ "$(card_at 10 10)" -eq 0 ] || fail "cards on the table before a game"
"$probe" shot "$shots/start.png"

key F2
stock=$(card_at 10 10)
[ "$stock" -ge 1 ] && [ "$stock" -le 40 ] || fail "F2 dealt no stock card ($stock)"
for place in "340 10" "10 343" "340 343"; do
  [ "$(card_at $place)" -eq 41 ] || fail "no back at the computer's stock place $place"
done
for x in 65 120 175 230; do
  c=$(card_at $x 10)
  [ "$c" -ge 1 ] && [ "$c" -le 40 ] || fail "no face at the human's place $x,10 ($c)"
done
"$probe" shot "$shots/dealt.png"

# A card dragged away and back leaves the human's corner as it was.
"$probe" shot "$shots/before-drag.png"
xdotool mousemove $((tx + 140)) $((ty + 40)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((tx + 140 + 40 * step)) $((ty + 40 + 30 * step))
  sleep 0.05
done
xdotool mousemove $((tx + 140)) $((ty + 40)) mouseup 1
sleep 0.3
"$probe" same "$tx" "$ty" 290 80 "$shots/before-drag.png" ||
  fail "the human's places changed after a card went away and back"

# xfwm4 keeps Ctrl+F1 to Ctrl+F12 for its workspaces: there the Game menu
# stops the game.
stop_game() {
  if [ "$manager" = xfwm4 ]; then
    key alt+g
    key s
  else
    key ctrl+F2
  fi
}

# A one on any of the human's places (stock, reserve, rows), turning the
# stock until one shows, then dropped in the middle: a pile starts. A deal
# may bury every one under the reserve: then it is dealt again.
one=0 from=0
for deal in 1 2 3; do
  if [ "$deal" -gt 1 ]; then
    stop_game
    key F2
  fi
  for _ in $(seq 300); do
    for x in 10 65 120 175 230; do
      c=$(card_at $x 10)
      [ "$c" -ge 1 ] && [ "$c" -le 40 ] && [ $((c % 10)) -eq 1 ] && break
      c=0
    done
    if [ "$c" -ne 0 ]; then
      # A click still on its way would turn a stock one away again: it
      # counts once the screen has kept it for a moment.
      sleep 0.3
      [ "$(card_at $x 10)" -eq "$c" ] && { one=$c from=$x; break; }
      continue
    fi
    stock=$(card_at 10 10)
    xdotool mousemove $((tx + 30)) $((ty + 40)) click 3
    # One turn at a time: the next click goes only once this turn shows, so
    # on a slow machine no click is still on its way when a one comes up.
    for _ in $(seq 40); do
      [ "$(card_at 10 10)" != "$stock" ] && break
      sleep 0.05
    done
  done
  [ "$one" -ne 0 ] && break
done
[ "$one" -ne 0 ] || fail "no one came up on the human's places in three deals"
piles_with() {
  local n=0
  for y in 133 212; do
    for x in 40 110 180 250 320 390 460 530; do
      [ "$(card_at $x $y)" -eq "$1" ] && n=$((n + 1))
    done
  done
  echo $n
}
before=$(piles_with "$one")
xdotool mousemove $((tx + from + 20)) $((ty + 40)) mousedown 1
xdotool mousemove $((tx + 200)) $((ty + 150))
sleep 0.05
xdotool mousemove $((tx + 300)) $((ty + 200)) mouseup 1
# The computer players play on meanwhile and may start a pile with their own
# copy of the card; the human's copy has left its place, which holds one. A
# machine busy with other tests may take a while to show it.
for _ in $(seq 20); do
  sleep 0.2
  after=$(piles_with "$one")
  [ "$after" -ge $((before + 1)) ] && [ "$(card_at $from 10)" -ne "$one" ] && break
done
[ "$after" -ge $((before + 1)) ] && [ "$(card_at $from 10)" -ne "$one" ] ||
  fail "dropping the one $one started no pile ($before -> $after)"
"$probe" shot "$shots/pile-started.png"

stop_game
[ "$(card_at 10 10)" -eq 0 ] || fail "Stop Game left cards on the table"
"$probe" shot "$shots/stopped.png"
echo "xvfb window test under $manager passed; screenshots in $shots"
