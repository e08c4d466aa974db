#!/usr/bin/env bash
# What a real screen reader says of the real windows: Orca under Xvfb
# (orca_session.sh), its speech read from its debug log. The game is played
# by keys with xdotool: after each table key Orca must say what the table
# says; the menus' items are heard by their captions, never with a tab and
# the keys written after it; About, Results (the winner and every player's
# figures), the question and Score are heard as wmhost shows them in turn.
# Usage: orca_test.sh QUORVANE WMHOST
set -u
game=$1 host=$2
here=$(dirname "$0")

source "$here/orca_session.sh"
need_orca
own_bus "$0" "$@"

log=
fail() {
  echo "FAIL: $*"
  if [ -n "$log" ]; then
    echo "last words heard:"
    grep "SPEECH OUTPUT" "$log" | tail -n 15
  fi
  exit 1
}

start_orca

# key KEY SENTENCE: presses KEY and waits for Orca to say SENTENCE.
key() {
  local from
  from=$(said)
  xdotool key "$1"
  heard=$(hear "$from" "$2") || fail "after the key $1 Orca did not say /$2/"
  echo "$1: $heard"
}
# menu LETTER SENTENCE: opens a menu with Alt+LETTER, as a player types it,
# until Orca says SENTENCE for its first item. Qt holds each key back until
# Orca has looked at it; an Alt that arrives only after the menu opened
# (xdotool sends the letter at once) makes the menu bar close the menu, so
# the letter waits until Orca has echoed the Alt; a few tries are allowed.
menu() {
  local from alt
  for _ in 1 2 3 4 5; do
    from=$(said)
    xdotool keydown alt
    for _ in $(seq 100); do
      alt=$(grep "SPEECH OUTPUT" "$log" | tail -n +"$((from + 1))" | grep -c "SPEECH OUTPUT: 'left alt")
      [ "$alt" -gt 0 ] && break
      sleep 0.1
    done
    xdotool key "$1" keyup alt
    heard=$(hear "$from" "$2" 5) && {
      echo "Alt+$1: $heard"
      return 0
    }
    echo "Alt+$1: heard nothing; the menu is closed and opened again"
    xdotool key Escape Escape
  done
  fail "Alt+$1 never opened a menu whose first item Orca said as /$2/"
}

# close_menu: Escape, one at a time, until Orca says the focus is back on the
# table (the first closes the menu, the next leaves the menu bar).
close_menu() {
  local from
  for _ in 1 2 3 4; do
    from=$(said)
    xdotool key Escape
    hear "$from" "Card table canvas\." 3 >/dev/null && return 0
  done
  fail "Escape did not bring the focus back to the table"
}

"$game" 2>>"$scratch/game.err" &
game_pid=$!
find_window
hear 0 "Card table canvas." >/dev/null || fail "the table was not heard as the window took the focus"

# The menus, between games: each item by its caption, a level with its tick;
# Stop Game is skipped while it is disabled.
menu g "New Game"
key Down "Exit"
close_menu
menu c "1 checked"
key Down "2"
close_menu
menu h "About"
key Return "About dialog Quorvane for Windows A real-time card race for four One human against three CPUs\."
key Return "Quorvane for Windows frame\."

card="(blue|red|green|yellow) ([1-9]|10)"
xdotool key F2
key Right "Stock: ($card|empty)"
key 3 "Row 1: $card"
row1=${heard#Row 1: }
row1=${row1%.}
key 3 "Row 1: $row1"  # the same place, said again
key Return "Picked up $row1 from row 1\."
key Down "Pile 3: ($card|empty|closed)"
key Escape "${row1^} back to row 1\."
key Escape "Nothing in hand\."
key 2 "Reserve: $card, 10 cards"
# The turned stock's card first, then the pile it goes on, if any.
key space "((Blue|Red|Green|Yellow) ([1-9]|10)(, pile ([1-9]|1[0-6])|, new pile)?|Stock empty)\."
# During a round the Game menu offers Stop Game first, its shortcut
# Ctrl+F2 not read into its name.
menu g "Stop Game"
close_menu
kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=

if grep -q "Could not process object:property-change" "$log"; then
  fail "Orca could not present a property change: $(grep -m 1 -A 12 'Could not process' "$log")"
fi

# The dialogs as wmhost shows them, each answered with Enter.
"$host" >/dev/null 2>>"$scratch/game.err" &
game_pid=$!
figures="Cards: -?[0-9]+, Penalty: -?[0-9]+, Points: -?[0-9]+, Total Points: -?[0-9]+\."
results="Results dialog Player 1 has Quorvane\. Human\. $figures CPU 1\. $figures CPU 2\. $figures CPU 3\. $figures"
from=$(said)
# wmhost's first dialog opens as the program starts, and on a loaded machine
# Orca may not yet follow a program that new (it missed it in two whole runs
# of the test command).
# About was heard from the game above: here it is waited for, then answered,
# and what counts is Results and Score.
if heard=$(hear "$from" "About dialog .*"); then
  echo "About: $heard"
else
  echo "About from the test host was not heard within 30 s; answered all the same"
fi
key Return "$results"
key Return "Continue Game \?"
key Return "$results"
key Return "Score dialog Human: -?[0-9]+\. CPU 1: -?[0-9]+\. CPU 2: -?[0-9]+\. CPU 3: -?[0-9]+\."
xdotool key Return

# Nothing Orca said had a tab in it (a shortcut written into a name).
if grep "SPEECH OUTPUT" "$log" | grep -q $'\t'; then
  fail "Orca read a tab: $(grep 'SPEECH OUTPUT' "$log" | grep -m 1 $'\t')"
fi
echo "Orca says the game as it should"
