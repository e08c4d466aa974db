#!/usr/bin/env bash
# The real window under Xvfb played from the keyboard alone, through xdotool:
# the cursor shows only after a table key and goes at a mouse press; a card
# picked up, carried over the piles, sent home with Escape, laid on the pile
# it fits; the stock turned with Space. Then the cursor at scale 2.
# Usage: keys_test.sh QUORVANE XPROBE SCREENSHOT_DIR
set -u
game=$1 probe=$2 shots=$3
mkdir -p "$shots"

fail() {
  echo "FAIL: $*"
  "$probe" shot "$shots/keys-failure.png"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1600x1200x24
start_wm none

"$game" &
game_pid=$!
find_window
tx=$X ty=$((Y + HEIGHT - 413))

card_at() { "$probe" card $((tx + $1)) $((ty + $2)); }
# Keys are sent, then each check waits (bounded) for what they should show.
key() { xdo windowfocus --sync "$win" key "$@"; }
until_() { wait_for "$wait_limit" "$@"; }
# The cursor's ring lies just outside a card: its left edge's middle pixel.
ring_at() { [ "$("$probe" pixel $((tx + $1 - 2)) $((ty + $2 + 30)))" = ffe000 ]; }
Piles=(0 "40 133" "110 133" "180 133" "250 133" "320 133" "390 133" "460 133" "530 133"
  "40 212" "110 212" "180 212" "250 212" "320 212" "390 212" "460 212" "530 212")
Places=(0 "10 10" "65 10" "120 10" "175 10" "230 10")

row_dealt() { c=$(card_at 120 10) && [ "$c" -ge 1 ] && [ "$c" -le 40 ]; }
key F2
until_ row_dealt || fail "F2 dealt no row card ($c)"
# The deal has shown, so F2 has been handled: no cursor came with it.
ring_at 10 10 && fail "the cursor shows before any table key"

# The first arrow shows the cursor on the stock; 3 jumps to row 1.
key Right
until_ ring_at 10 10 || fail "the first arrow showed no cursor on the stock"
"$probe" shot "$shots/keys-cursor-stock.png" $((tx - 5)) $((ty - 5)) 300 90
on_row_1() { ring_at 120 10 && ! ring_at 10 10; }
key 3
until_ on_row_1 || fail "3 did not move the cursor to row 1"

# Picked up and carried down to pile 3, then home again with Escape.
carried() { [ "$(card_at 180 133)" -eq "$c" ] && [ "$(card_at 120 10)" -eq 0 ] && ring_at 180 133; }
key Return Down
until_ carried || {
  [ "$(card_at 180 133)" -eq "$c" ] || fail "the carried card is not over pile 3"
  [ "$(card_at 120 10)" -eq 0 ] || fail "row 1 does not show its empty place while its card is carried"
  fail "no cursor on pile 3"
}
"$probe" shot "$shots/keys-carrying.png" $((tx - 5)) $((ty - 5)) 300 220
home() { [ "$(card_at 120 10)" -eq "$c" ]; }
key Escape
until_ home || fail "Escape did not bring the card home"

# A card of the human's that fits, laid from the keyboard: jump to its place,
# Enter, Down to the pile row, across to its pile, Enter. The computers play
# on meanwhile: a pile taken before the card gets there is tried again. A
# stock pass shows every third card only, so allow several passes; and none
# of the human's cards may fit until the computers have started piles, so
# later turns wait for the clock.
# The cards on the human's places (place[1..5]) and the piles (top[1..16]),
# read from one picture of the screen.
read_table() {
  local args=() p
  for p in "${Places[@]:1}" "${Piles[@]:1}"; do
    read -r x y <<<"$p"
    args+=($((tx + x)) $((ty + y)))
  done
  mapfile -t shown < <("$probe" card "${args[@]}")
  place=(0 "${shown[@]:0:5}")
  top=(0 "${shown[@]:5:16}")
}
stock_turned() { [ "$(card_at 10 10)" != "$stock" ]; }
laid=0 misses=0
for turn in $(seq 100); do
  [ "$turn" -gt 30 ] && sleep 0.25
  read_table
  move=
  for slot in 1 2 3 4 5; do
    c=${place[slot]}
    [ "$c" -ge 1 ] && [ "$c" -le 40 ] || continue
    [ $((c % 10)) -eq 1 ] && { move="$slot $c 1"; break; }
    for pile in $(seq 16); do
      [ "${top[pile]}" -eq $((c - 1)) ] && { move="$slot $c $pile"; break 2; }
    done
  done
  if [ -z "$move" ]; then
    # The next look waits for this turn to show (a reshuffle may show the
    # same card again: let go after a while).
    stock=${place[1]}
    key space
    if wait_for 5 stock_turned; then misses=0; else misses=$((misses + 1)); fi
    [ "$misses" -lt 3 ] || fail "Space three times in a row did not turn the stock ($stock)"
    continue
  fi
  read -r slot c pile <<<"$move"
  keys=("$slot" Return Down)
  column=$(((pile - 1) % 8 + 1))
  [ "$pile" -gt 8 ] && keys+=(Down)
  step=$((slot < column ? 1 : -1))
  for ((at = slot; at != column; at += step)); do keys+=($([ $step -eq 1 ] && echo Right || echo Left)); done
  key "${keys[@]}"
  until_ ring_at ${Piles[pile]} || fail "the cursor is not on pile $pile"
  # Then 1, which takes the cursor to the stock: once it shows there, the
  # Return before it has been handled, laid or refused.
  key Return 1
  until_ ring_at 10 10 || fail "1 after Return did not take the cursor to the stock"
  read_table
  if [ $((c % 10)) -eq 1 ]; then
    for p in $(seq 16); do [ "${top[p]}" -eq "$c" ] && laid=1; done
  else
    [ "${top[pile]}" -eq "$c" ] || [ "${top[pile]}" -eq 41 ] && laid=1
  fi
  [ $laid -eq 1 ] && [ "${place[slot]}" -ne "$c" ] && break
  laid=0
done
[ $laid -eq 1 ] || fail "no card was laid from the keyboard"
"$probe" shot "$shots/keys-laid.png"

# Space turns the stock: its card changes (a reshuffle may bring the same
# one back, so a few turns are allowed).
turned=0
for _ in 1 2 3 4; do
  stock=$(card_at 10 10)
  key space
  wait_for 10 stock_turned && { turned=1; break; }
done
[ $turned -eq 1 ] || fail "Space did not turn the stock"

# A mouse press takes the cursor away.
no_ring() { ! ring_at 10 10 && ! ring_at ${Piles[pile]}; }
xdotool mousemove $((tx + 300)) $((ty + 390)) click 1
until_ no_ring || fail "the cursor stayed after a mouse press"
kill $game_pid
wait $game_pid 2>/dev/null

# At scale 2: the ring around the row card and around the carried card over a
# pile, two device pixels to a table pixel.
QT_SCALE_FACTOR=2 "$game" 2>/dev/null &
game_pid=$!
find_window
tx=$X ty=$((Y + HEIGHT - 826))
ring2() { [ "$("$probe" pixel $((tx + 2 * ($1 - 2))) $((ty + 2 * ($2 + 30))))" = ffe000 ]; }
key F2 3
until_ ring2 120 10 || fail "no cursor on row 1 at scale 2"
"$probe" shot "$shots/keys-scale2-row.png" $((tx - 10)) $((ty - 10)) 600 180
key Return Down Right Right Down
until_ ring2 320 212 || fail "no cursor on pile 13 at scale 2"
"$probe" shot "$shots/keys-scale2-carrying.png" "$tx" "$ty" 1224 826
key Escape
echo "xvfb keys test passed; screenshots in $shots"
