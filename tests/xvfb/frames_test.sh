#!/usr/bin/env bash
# The game's windows under a window manager (or none), as a player meets them:
#  - the main window offers close and minimise, no maximise and no resizing;
#    its outer frame is centred on the screen from the moment it appears, and
#    it has the keyboard: F2 deals with no click first;
#  - a maximise request and a full-screen request leave it as it was;
#  - About, Results, the question and Score are centred over it by the outer
#    frames, offer no minimise, maximise or resizing (a minimise that openbox
#    offers anyway is undone), and a close request closes each as its button
#    would: Results goes on to the question or to Score, the question answers
#    No;
#  - larger than the screen (scale factor 3), its top-left corner stays on it.
# Usage: frames_test.sh QUORVANE WMHOST XPROBE SCREENSHOT_DIR [none|openbox|xfwm4|mutter]
set -u
game=$1 host=$2 probe=$3 shots=$4 manager=${5:-none}
mkdir -p "$shots"
log=$(mktemp)
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR

fail() {
  echo "FAIL under $manager: $*"
  "$probe" shot "$shots/failure-frames.png"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1280x1024x24
start_wm "$manager"
# openbox 3.6 keeps minimise (and its inert maximise button) on every window
# whatever the hints ask; the game undoes a dialog's minimising instead.
dialog_minimises=no
[ "$manager" = openbox ] && dialog_minimises=yes

actions() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed -n 's/.*= //p' | tr -d ' ' | tr , '\n' |
    sed 's/^_NET_WM_ACTION_//'
}
offers() { actions "$1" | grep -qx "$2"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
hidden() { ! viewable "$1"; }
within_1() { [ "$1" -ge $(($2 - 1)) ] && [ "$1" -le $(($2 + 1)) ]; }
wait_until() { wait_for "$wait_limit" "$@"; }
# The game's menus are windows of its own: one opened shows as a second one.
menu_open() { [ "$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l)" -gt 1 ]; }
stock_at_table() { "$probe" card $((table_x + 10)) $((table_y + 10)); }
dealt() { stock=$(stock_at_table) && [ "$stock" -ge 1 ] && [ "$stock" -le 40 ]; }
stopped() { [ "$(stock_at_table)" -eq 0 ]; }

# A managed window's allowed actions: what it must offer and what it must not.
check_actions() {
  local what=$1 id=$2 must=$3 a
  [ "$manager" = none ] && return 0
  for a in $must; do offers "$id" "$a" || fail "$what does not offer $a: $(actions "$id" | xargs)"; done
  for a in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    offers "$id" "$a" && fail "$what offers $a: $(actions "$id" | xargs)"
  done
  return 0
}

# The frame of window $2 centred over the main window's frame, within a pixel.
# A dialog is placed as it maps, and framed a moment later.
centred_over_main() {
  frame_of "$main"
  mx=$FX my=$FY mw=$FW mh=$FH
  frame_of "$1"
  within_1 "$FX" $((mx + (mw - FW) / 2)) && within_1 "$FY" $((my + (mh - FH) / 2))
}
check_centred_over_main() {
  local mx my mw mh
  wait_for "$wait_limit" centred_over_main "$2" ||
    fail "$1's frame at $FX,$FY ($FW x $FH) is not centred over $mx,$my ($mw x $mh)"
  echo "$1: frame $FX,$FY $FW x $FH over the main window's $mx,$my $mw x $mh"
}

# Find a dialog, check it, and send it the close request its manager would:
# through the manager where it offers closing, straight to the window where it
# does not (Alt+F4 and the like still reach it).
answer_by_closing() {
  local title=$1 id
  id=$(search_window "$title")
  [ -n "$id" ] || fail "no $title dialog"
  check_centred_over_main "$title" "$id"
  check_actions "$title" "$id" ""
  [ "$manager" = none ] || echo "$title offers: $(actions "$id" | xargs)"
  "$probe" shot "$shots/$title.png"
  if [ "$manager" != none ] && offers "$id" MINIMIZE; then
    [ "$dialog_minimises" = yes ] || fail "$title offers minimise"
    # The manager marks the window iconic as it minimises it; the game
    # undoes it after. Seen in the property's history, so no wait is guessed.
    local spy
    spy=$(mktemp)
    xprop -spy -id "$id" WM_STATE >"$spy" 2>/dev/null &
    local spy_pid=$!
    wait_until grep -q Normal "$spy" || fail "$title has no WM_STATE"
    # xprop reads the value when it hears of a change: on a loaded machine
    # the game may have undone the minimising by then, and both changes read
    # Normal. Two changes after the minimise show it happened all the same.
    local before
    before=$(grep -c "window state" "$spy")
    changed_twice() { grep -q Iconic "$spy" || [ "$(grep -c "window state" "$spy")" -ge $((before + 2)) ]; }
    xdotool windowminimize "$id"
    wait_until changed_twice || fail "the manager did not minimise $title"
    kill "$spy_pid"
    wait_until viewable "$id" && wait_until viewable "$main" ||
      fail "$title minimised stays hidden (main window viewable: $(viewable "$main" && echo yes))"
  fi
  if [ "$manager" != none ] && offers "$id" CLOSE; then
    wmctrl -i -c "$id"
  else
    "$probe" close "$id"
  fi
  wait_until hidden "$id" || fail "$title stays open after a close request"
}

# --- The game itself: placement at once, the keyboard, the title bar.
xdotool mousemove 0 0
"$game" &
game_pid=$!
main=$(search_window 'Quorvane for Windows')
[ -n "$main" ] || fail "no game window"
frame_of "$main"
first="$FX $FY $FW $FH"

client_of "$main"
table_x=$X table_y=$((Y + HEIGHT - 413))
xdotool key F2
wait_for "$wait_limit" dealt ||
  fail "F2 with no click first dealt nothing (focus on $(xdotool getwindowfocus), window $main)"
# The game has dealt since, so it has seen its window mapped and placed.
frame_of "$main"
[ "$first" = "$FX $FY $FW $FH" ] || fail "the frame moved after it appeared: $first, then $FX $FY $FW $FH"
within_1 "$FX" $(((1280 - FW) / 2)) && within_1 "$FY" $(((1024 - FH) / 2)) ||
  fail "the main frame at $FX,$FY ($FW x $FH) is not centred"
echo "main window: frame $FX,$FY $FW x $FH, extents $(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')"
check_actions "main window" "$main" "MINIMIZE CLOSE"
[ "$manager" = none ] || echo "main window offers: $(actions "$main" | xargs)"
"$probe" shot "$shots/main.png"

xdotool key alt+g
wait_for "$wait_limit" menu_open || fail "Alt+G opened no menu"
xdotool key s
wait_for "$wait_limit" stopped || fail "Stop Game left cards on the table"

if [ "$manager" != none ]; then
  frame_of "$main"
  before="$FX $FY $FW $FH"
  above() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
  not_above() { ! above; }
  as_before() {
    frame_of "$main"
    [ "$before" = "$FX $FY $FW $FH" ] && ! xprop -id "$main" _NET_WM_STATE | grep -qE 'MAXIMIZED|FULLSCREEN'
  }
  for state in maximized_vert,maximized_horz fullscreen; do
    wmctrl -i -r "$main" -b "add,$state"
    # The manager takes requests in order: once the one after it (keep
    # above) shows, this one has been dealt with, granted or refused.
    wmctrl -i -r "$main" -b add,above
    wait_until above || fail "the manager did not take a keep-above request after $state"
    wait_until as_before || {
      xprop -id "$main" _NET_WM_STATE | grep -qE 'MAXIMIZED|FULLSCREEN' &&
        fail "the main window keeps the state $state"
      fail "after a $state request: $FX $FY $FW $FH, not $before"
    }
    wmctrl -i -r "$main" -b remove,above
    wait_until not_above || fail "keep-above stays on"
  done
fi

xdotool key alt+h
wait_for "$wait_limit" menu_open || fail "Alt+H opened no menu"
xdotool key a
answer_by_closing About
# The window has the keyboard back: F2 deals.
xdotool key F2
wait_for "$wait_limit" dealt || fail "F2 after About dealt nothing"
kill "$game_pid"
wait "$game_pid" 2>/dev/null

# --- Every dialog, from the host that ends a round and a game.
"$host" >"$log" 2>/dev/null &
game_pid=$!
main=$(search_window 'Quorvane dialogs')
[ -n "$main" ] || fail "no window from the dialog host"
answer_by_closing About
answer_by_closing Results
answer_by_closing "Bestätigen"
answer_by_closing Results
answer_by_closing Score
wait "$game_pid" || fail "the dialog host failed: $(cat "$log")"
game_pid=
cat "$log"
grep -q '^about: running=0 gameover=0 .* newgame=1$' "$log" || fail "About changed the game"
# Closing the question answers No: the game is over, the menu idle again.
grep -q '^round: running=0 gameover=1 rounds=1 newgame=1$' "$log" ||
  fail "a round's end answered by close requests did not end the game"
grep -q '^game: running=0 gameover=1 rounds=1 newgame=1$' "$log" ||
  fail "a game's end answered by close requests did not end the game"

# --- Larger than the screen: the title bar stays within reach.
QT_SCALE_FACTOR=3 "$game" 2>/dev/null &
game_pid=$!
main=$(search_window 'Quorvane for Windows')
[ -n "$main" ] || fail "no game window at scale factor 3"
# The game puts it at 0,0; xfwm4 moves such a window 5 pixels in.
on_screen() { frame_of "$main" && [ "$FW" -gt 1280 ] && [ "$FX" -ge 0 ] && [ "$FX" -le 8 ] && [ "$FY" -ge 0 ] && [ "$FY" -le 8 ]; }
wait_for "$wait_limit" on_screen || [ "$FW" -gt 1280 ] || fail "at scale factor 3 the frame is only $FW wide"
on_screen ||
  fail "larger than the screen, the frame's top-left is at $FX,$FY"
"$probe" shot "$shots/scaled-3.png"
echo "larger than the screen: frame $FX,$FY $FW x $FH"
echo "frames test under $manager passed; screenshots in $shots"
