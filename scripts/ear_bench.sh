#!/usr/bin/env bash
# The blind player's figures through Orca: tests/xvfb/ear_player.py plays
# the real window by real keys and decides only from what Orca says, ROUNDS
# rounds at each level (a fresh Orca and Xvfb for each level), and prints
# for each level the rounds won, keys and seconds a card and the share of
# Orca's speech by key. Slow: a round takes one to four minutes. A benchmark,
# not a test: it never fails on a figure.
# Usage: scripts/ear_bench.sh [--game PATH] [--levels 1,5,7,9] [--rounds 4]
#                             [--listen 0.5] [--deadline 900]
set -uo pipefail
cd "$(dirname "$0")/.."
game=build/t/ui/quorvane levels=1,5,7,9 rounds=4 listen=0.5 deadline=900
while [ $# -gt 0 ]; do
  case $1 in
  --game) game=$2 ;;
  --levels) levels=$2 ;;
  --rounds) rounds=$2 ;;
  --listen) listen=$2 ;;
  --deadline) deadline=$2 ;;
  *)
    echo "usage: $0 [--game PATH] [--levels 1,5,7,9] [--rounds 4] [--listen 0.5] [--deadline 900]" >&2
    exit 2
    ;;
  esac
  shift 2
done
[ -x "$game" ] || {
  echo "$0: no game at $game (build it: cmake --build build/t --target quorvane)" >&2
  exit 2
}
echo "$(date -u '+%a %d %b %Y %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(orca --version 2>/dev/null), listening $listen s an announcement, $rounds rounds a level"
for level in ${levels//,/ }; do
  # The test's own watchdog allows for every round running to its deadline.
  XVFB_TEST_LIMIT=$((rounds * (deadline + 120) + 120)) tests/xvfb/ear_player.sh "$game" \
    --level "$level" --rounds "$rounds" --listen "$listen" --deadline "$deadline" |
    grep --line-buffered -E '^(round|level|share|FAIL|SKIP)'
done
