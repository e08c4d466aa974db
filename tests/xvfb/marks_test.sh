#!/usr/bin/env bash
# The colour marks on the real window: started as the desktop entry's action
# starts it, the dealt faces are the marked ones; started plainly, the plain
# ones.
# Usage: marks_test.sh QUORVANE XPROBE DESKTOP_ENTRY SCREENSHOT_DIR
set -u
game=$1 probe=$2 entry=$3 shots=$4
mkdir -p "$shots"

fail() {
  echo "FAIL: $*"
  "$probe" shot "$shots/failure-marks.png"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1024x768x24

# The action's command line, with the program found where the build put it.
action=$(awk '/^\[Desktop Action colour-marks\]/ { a = 1 } a && sub(/^Exec=/, "") { print; exit }' "$entry")
[ -n "$action" ] || fail "the desktop entry has no colour-marks action"
read -r -a argv <<<"$action"
[ "${argv[0]}" = quorvane ] || fail "the action runs ${argv[0]}, not the game"

# deal MARKED|PLAIN ARGS...: start the game, deal, and check the faces at the
# human's five places.
deal() {
  local kind=$1
  shift
  "$game" "$@" &
  game_pid=$!
  find_window
  local tx=$X ty=$((Y + HEIGHT - 413))
  # shows KIND: the human's four row places show faces of that kind.
  shows() {
    local x marked plain
    for x in 65 120 175 230; do
      marked=$("$probe" marked $((tx + x)) $((ty + 10)))
      plain=$("$probe" card $((tx + x)) $((ty + 10)))
      if [ "$1" = marked ]; then
        [ "$marked" -ge 1 ] && [ "$marked" -le 40 ] && [ "$plain" -eq -1 ] || return 1
      else
        [ "$plain" -ge 1 ] && [ "$plain" -le 40 ] && [ "$marked" -eq -1 ] || return 1
      fi
    done
  }
  xdo windowfocus --sync "$win" key F2
  # Waits for the deal; what shows then is checked place by place below.
  wait_for "$wait_limit" shows "$kind"
  for x in 65 120 175 230; do
    local marked plain
    marked=$("$probe" marked $((tx + x)) $((ty + 10)))
    plain=$("$probe" card $((tx + x)) $((ty + 10)))
    if [ "$kind" = marked ]; then
      [ "$marked" -ge 1 ] && [ "$marked" -le 40 ] && [ "$plain" -eq -1 ] ||
        fail "with ${*:-no option} the place $x,10 shows no marked face ($marked, plain $plain)"
    else
      [ "$plain" -ge 1 ] && [ "$plain" -le 40 ] && [ "$marked" -eq -1 ] ||
        fail "with ${*:-no option} the place $x,10 shows no plain face ($plain, marked $marked)"
    fi
  done
  "$probe" shot "$shots/dealt-$kind.png" "$tx" "$ty" 612 413
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
}

deal marked "${argv[@]:1}"
deal plain
echo "colour marks test passed; screenshots in $shots"
