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
# A manager announces its frame's extents once it has framed the window.
centred() { frame_of "$win" && [ "$FX" -eq $(((1280 - FW) / 2)) ] && [ "$FY" -eq $(((1024 - FH) / 2)) ]; }
wait_for "$wait_limit" centred || fail "the frame at $FX,$FY ($FW x $FH) is not centred"
tx=$X ty=$((Y + menubar))

card_at() { "$probe" card $((tx + $1)) $((ty + $2)); }
# cards_at X Y...: the cards at several places, from one picture, on one line.
cards_at() {
  local args=()
  while [ $# -gt 1 ]; do
    args+=($((tx + $1)) $((ty + $2)))
    shift 2
  done
  "$probe" card "${args[@]}" | xargs
}
key() { xdo windowfocus --sync "$win" key "$1"; }
face() { [ "$1" -ge 1 ] && [ "$1" -le 40 ]; }
# The table once a deal shows: the human's stock and row faces, the
# computers' stocks face down.
dealt() {
  local c
  read -r -a shown <<<"$(cards_at 10 10 65 10 120 10 175 10 230 10 340 10 10 343 340 343)"
  for c in "${shown[@]:0:5}"; do face "$c" || return 1; done
  for c in "${shown[@]:5:3}"; do [ "$c" -eq 41 ] || return 1; done
}
stock_empty() { [ "$(card_at 10 10)" -eq 0 ]; }

# An empty table (0), not one still unpainted (-1).
wait_for "$wait_limit" stock_empty || fail "cards on the table before a game ($(card_at 10 10))"
"$probe" shot "$shots/start.png"

key F2
wait_for "$wait_limit" dealt ||
  fail "F2 dealt no table: stock, rows, computers' stocks at 10,10 65,10 120,10 175,10 230,10 340,10 10,343 340,343: ${shown[*]}"
"$probe" shot "$shots/dealt.png"

# A card dragged away and back leaves the human's corner as it was.
"$probe" shot "$shots/before-drag.png"
row1=$(card_at 120 10)
row1_carried() { [ "$(card_at 120 10)" -eq 0 ]; }
row1_home() { [ "$(card_at 120 10)" -eq "$row1" ]; }
xdotool mousemove $((tx + 140)) $((ty + 40)) mousedown 1
# Steps apart, so the game sees a drag and not one jump.
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((tx + 140 + 40 * step)) $((ty + 40 + 30 * step))
  sleep 0.05
done
wait_for "$wait_limit" row1_carried || fail "a drag from row 1 did not take its card ($(card_at 120 10))"
xdotool mousemove $((tx + 140)) $((ty + 40)) mouseup 1
wait_for "$wait_limit" row1_home || fail "the card dragged back is not on row 1 ($(card_at 120 10), not $row1)"
"$probe" same "$tx" "$ty" 290 80 "$shots/before-drag.png" ||
  fail "the human's places changed after a card went away and back"

# xfwm4 keeps Ctrl+F1 to Ctrl+F12 for its workspaces: there the Game menu
# stops the game.
# Each waits for its effect: the Game menu open, the table empty, dealt.
menu_open() { [ "$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l)" -gt 1 ]; }
stop_game() {
  if [ "$manager" = xfwm4 ]; then
    key alt+g
    wait_for "$wait_limit" menu_open || fail "Alt+G opened no menu"
    key s
  else
    key ctrl+F2
  fi
  wait_for "$wait_limit" stock_empty || fail "Stop Game left cards on the table ($(card_at 10 10))"
}
deal_again() {
  key F2
  wait_for "$wait_limit" dealt || fail "F2 dealt no table after Stop Game: ${shown[*]}"
}

# A one on any of the human's places (stock, reserve, rows), turning the
# stock until one shows, then dropped in the middle: a pile starts. A deal
# may bury every one under the reserve: then it is dealt again.
one=0 from=0 misses=0
stock_turned() { [ "$(card_at 10 10)" != "$stock" ]; }
for deal in 1 2 3; do
  if [ "$deal" -gt 1 ]; then
    stop_game
    deal_again
  fi
  for _ in $(seq 300); do
    read -r -a shown <<<"$(cards_at 10 10 65 10 120 10 175 10 230 10)"
    for i in 0 1 2 3 4; do
      c=${shown[i]}
      face "$c" && [ $((c % 10)) -eq 1 ] && { one=$c from=$((i == 0 ? 10 : 10 + 55 * i)); break 2; }
    done
    stock=${shown[0]}
    xdotool mousemove $((tx + 30)) $((ty + 40)) click 3
    # One turn at a time: the next click goes only once this turn shows, so
    # no click is still on its way to turn a one away when one comes up. A
    # turn that shows the same card again (a reshuffle) is let go after a while.
    if wait_for 5 stock_turned; then misses=0; else misses=$((misses + 1)); fi
    [ "$misses" -lt 3 ] || fail "three right clicks in a row on the stock did not turn it ($stock)"
  done
  [ "$one" -ne 0 ] && break
done
[ "$one" -ne 0 ] || fail "no one came up on the human's places in three deals"
piles_with() {
  local n=0 c places=()
  for y in 133 212; do
    for x in 40 110 180 250 320 390 460 530; do places+=($x $y); done
  done
  for c in $(cards_at "${places[@]}"); do [ "$c" -eq "$1" ] && n=$((n + 1)); done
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
pile_started() {
  after=$(piles_with "$one")
  [ "$after" -ge $((before + 1)) ] && [ "$(card_at $from 10)" -ne "$one" ]
}
wait_for "$wait_limit" pile_started ||
  fail "dropping the one $one started no pile ($before -> $after)"
"$probe" shot "$shots/pile-started.png"

stop_game
"$probe" shot "$shots/stopped.png"
echo "xvfb window test under $manager passed; screenshots in $shots"
