#!/usr/bin/env bash
# A blind player on the real window: ear_player.py presses real keys and
# decides only from what Orca says, under Xvfb (orca_session.sh).
# Usage: ear_player.sh QUORVANE [ear_player.py's options: --level N,
#        --rounds N, --listen S, --deadline S, --min-cards N, --trace]
set -u
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*"
  if [ -n "$log" ]; then
    echo "last words heard:"
    grep "SPEECH OUTPUT" "$log" | tail -n 15
  fi
  exit 1
}

source "$here/orca_session.sh"
need_orca
own_bus "$0" "$@"
start_orca

game=$1
shift
python3 "$here/ear_player.py" "$game" "$log" --orca "$orca_pid" "$@" || fail "the blind player did not finish as asked"
