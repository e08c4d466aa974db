#!/usr/bin/env bash
# The real window under Xvfb at scale factors 1.25, 1.5, 2 and 3: the same
# logical size, the bare table exactly the nearest-neighbour picture at the
# device level, dealt cards where they belong, and the human's hit boxes on
# the device pixels that show them, pressed with the X pointer. With no window
# manager, or under the one named.
# Usage: xvfb_scaled.sh QUORVANE SCALED_PROBE XPROBE SCREENSHOT_DIR [none|openbox|xfwm4]
set -u
game=$1 probe=$2 xprobe=$3 shots=$4 manager=${5:-none}
mkdir -p "$shots"

factor=
fail() {
  echo "FAIL under $manager at factor $factor: $*"
  "$xprobe" shot "$shots/scaled-failure-$factor.png"
  exit 1
}

source "$(dirname "$0")/../xvfb/xvfb_server.sh"
# Large enough for the window at factor 3.
start_xvfb 2000x1500x24
start_wm "$manager"
unset QT_SCALE_FACTOR

for factor in 1.25 1.5 2 3; do
  QT_SCALE_FACTOR=$factor "$game" 2>/dev/null &
  game_pid=$!
  find_window
  # 612 logical pixels wide, whatever the device width rounds to.
  logical=$(awk -v w="$WIDTH" -v f="$factor" 'BEGIN { printf "%d", w / f + 0.5 }')
  [ "$logical" -eq 612 ] || fail "window $WIDTH device pixels wide, $logical logical"

  corner=
  found() { corner=$("$probe" "$factor" find "$X" "$Y" "$WIDTH" "$HEIGHT" 2>/dev/null); }
  wait_for "$wait_limit" found
  [ -n "$corner" ] || fail "the bare table is not shown pixel for pixel"
  read -r left top <<<"$corner"
  # The first device pixel whose centre lies in table pixel (x, y).
  at() {
    awk -v f="$factor" -v x="$1" -v y="$2" -v l="$left" -v t="$top" 'function first(p, d) {
      d = p * f - 0.5; return d > int(d) ? int(d) + 1 : int(d) } BEGIN { print l + first(x), t + first(y) }'
  }
  cards_at() { "$probe" "$factor" card "$left" "$top" "$@" | tr '\n' ' '; }
  # Wait (bounded) for the places to show the cards: "WANT" X Y...
  showing() { [ "$(cards_at "${@:2}")" = "$1 " ]; }
  expect_cards() { wait_for "$wait_limit" showing "$@"; }
  # The cursor's ring, just left of the last row card (key 5), at this factor.
  ring_on_row() { [ "$("$xprobe" pixel $(at 228 40))" = ffe000 ]; }
  no_ring() { ! ring_on_row; }

  xdo windowfocus --sync "$win" key F2
  first_stock() {
    read -r -a shown <<<"$(cards_at 340 10 10 10 65 10 120 10 175 10 230 10)"
    [ "${shown[0]}" -eq 41 ]
  }
  wait_for "$wait_limit" first_stock || fail "no back at the first computer's stock"
  for i in 1 2 3 4 5; do
    [ "${shown[i]}" -ge 1 ] && [ "${shown[i]}" -le 40 ] || fail "no face at the human's place $i"
  done
  "$xprobe" shot "$shots/scaled-$factor.png"

  # Pressed on the device pixels that show a box's far corner, the stock and
  # the third row card are picked up: carried away, their places show the
  # back and the empty marker. Brought back, they lie where they were. One
  # table pixel beside the stock's box, nothing is picked up.
  for place in "10 55 70 41" "230 275 70 0" "10 56 70 ${shown[1]}"; do
    read -r px cx cy under <<<"$place"
    read -r u v <<<"$(at "$cx" "$cy")"
    if [ "$under" = "${shown[1]}" ]; then
      # Nothing should change. A table key sent after the press and the
      # moves shows the cursor (on the last row card, away from the stock)
      # once they have all been handled, so a wrong pick-up shows by then.
      wait_for "$wait_limit" no_ring || fail "a cursor shows before any table key"
      xdotool mousemove "$u" "$v" mousedown 1
      for step in 1 2 3 4; do xdotool mousemove $((u + 40 * step)) $((v + 60 * step)); done
      xdo key 5
      wait_for "$wait_limit" ring_on_row || fail "5 after a press showed no cursor on the last row card"
      [ "$(cards_at "$px" 10)" = "$under " ] || fail "a press on $cx,$cy took the card at $px,10"
      # A click on the empty table takes the cursor away again.
      xdotool mousemove "$u" "$v" mouseup 1
      xdotool mousemove $(at 300 300) click 1
      wait_for "$wait_limit" no_ring || fail "the cursor stayed after a click on the table"
    else
      xdotool mousemove "$u" "$v" mousedown 1
      for step in 1 2 3 4; do xdotool mousemove $((u + 40 * step)) $((v + 60 * step)); done
      expect_cards "$under" "$px" 10 || fail "a press on $cx,$cy: $px,10 does not show $under"
      xdotool mousemove "$u" "$v" mouseup 1
    fi
    expect_cards "${shown[*]:1}" 10 10 65 10 120 10 175 10 230 10 ||
      fail "the cards did not go back: $(cards_at 10 10 65 10 120 10 175 10 230 10)"
  done

  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
  echo "factor $factor: window $WIDTH x $HEIGHT, table at $left,$top, hit boxes exact"
done
echo "xvfb scaled window test under $manager passed; screenshots in $shots"
