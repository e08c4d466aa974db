#!/usr/bin/env bash
# Start-up time, resident memory and CPU when idle of the real program under
# Xvfb, each beside the same figure of a minimal Qt 6 Widgets window with a
# menu bar over a 612 x 413 widget (bench/minwin.cpp), built in the same tree.
#
#   start-up   exec to the main window's MapNotify (bench/maptime.cpp), and
#              to its first paint; the median of STARTS runs of each, taken
#              in turns after one unmeasured run of each. Also the CPU time
#              used up to the map, and, from one run of each under callgrind,
#              the instructions executed up to the map request and up to the
#              first image sent to the window: figures that other load on the
#              machine does not move
#   memory     VmRSS 5 s after exec
#   idle CPU   CPU time of all the program's threads over 10 s with no game
#   game CPU   the same over 10 s of a game at level 10 (Ctrl+0, F2) while
#              the human does nothing, from 1 s after F2
# Memory and CPU are the medians of LONG runs. Every run has a fresh HOME and
# its own D-Bus session. CPU is the process's own: the X server's work is not
# counted, for either program.
#
# Usage: scripts/idle_cost.sh
#   STARTS=9, LONG=3: the runs, from the environment; GAME=path measures
#   another build of the game against the same floor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
starts=${STARTS:-9}
long=${LONG:-3}

dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON -DQUORVANE_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target quorvane minwin maptime >/dev/null
game=${GAME:-$PWD/$dir/ui/quorvane}
floor=$PWD/$dir/bench/minwin
maptime=$PWD/$dir/bench/maptime

work=$(mktemp -d)
# A black root, so that maptime can tell a window's first paint. Xvfb picks
# a free display itself: other X servers may come and go meanwhile.
Xvfb -displayfd 3 -br -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
session=
cleanup() {
  [ -n "$session" ] && kill "$session" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
xdpyinfo >/dev/null 2>&1 || { echo "idle_cost: Xvfb did not start" >&2; exit 1; }

# Starts a program with a fresh home in its own D-Bus session and waits for
# its window: sets pid, win, map_ms, cpu_ms and paint_ms.
wait_s=30
launch() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -m 700 "$home/run"
  : >"$work/map"
  env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=xcb dbus-run-session -- "$maptime" "$@" >"$work/map" 2>>"$work/programs.log" &
  session=$!
  for _ in $(seq $((wait_s * 20))); do
    [ -s "$work/map" ] && break
    sleep 0.05
  done
  read -r pid win map_ms cpu_ms paint_ms <"$work/map" || {
    echo "idle_cost: $* mapped no window in $wait_s s" >&2
    tail -n 20 "$work/programs.log" >&2
    exit 1
  }
}

finish() {
  kill "$pid" 2>/dev/null || true
  wait "$session" 2>/dev/null || true
  session=
}

# Nanoseconds on a CPU, summed over the program's threads.
cpu_ns() {
  local sum=0 ns rest t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r ns rest <"$t" && sum=$((sum + ns))
  done
  echo "$sum"
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# CPU milliseconds the program spends over the next 10 s.
cpu_over_10s() {
  local before after
  before=$(cpu_ns "$1")
  sleep 10
  after=$(cpu_ns "$1")
  awk -v a="$after" -v b="$before" 'BEGIN { printf "%.1f\n", (a - b) / 1e6 }'
}

echo "idle_cost: $(date); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"

# Instructions up to the map request and up to the first image put to the
# window, each from callgrind's dump before that call.
instructions() {
  local out=$work/cg.$1
  wait_s=300
  launch valgrind --tool=callgrind --dump-before=xcb_map_window --dump-before='xcb_shm_put_image*' \
    --dump-before='xcb_put_image*' --callgrind-out-file="$out.%p" "$2"
  wait_s=30
  finish
  local n part total=0 map=
  for n in $(seq 1 50); do
    part=$(echo "$out".*."$n")
    [ -f "$part" ] || break
    total=$((total + $(awk '/^summary:/ { print $2; exit }' "$part")))
    if grep -q '^desc: Trigger: --dump-before=xcb_map_window' "$part"; then
      [ -n "$map" ] || map=$total
    elif grep -q '^desc: Trigger: --dump-before=xcb_.*put_image' "$part"; then
      break
    fi
  done
  echo "$map $total" >"$work/ir.$1"
}

# Start-up.
for program in "$floor" "$game"; do
  launch "$program"
  finish
done
: >"$work/start.floor" >"$work/start.game"
: >"$work/paint.floor" >"$work/paint.game" >"$work/cpu.floor" >"$work/cpu.game"
for i in $(seq "$starts"); do
  for which in floor game; do
    program=$floor
    [ "$which" = game ] && program=$game
    launch "$program"
    echo "$map_ms" >>"$work/start.$which"
    echo "$paint_ms" >>"$work/paint.$which"
    echo "$cpu_ms" >>"$work/cpu.$which"
    finish
  done
done
instructions floor "$floor"
instructions game "$game"

# Memory, and CPU with nothing to do.
: >"$work/rss.floor" >"$work/idle.floor" >"$work/rss.game" >"$work/idle.game" >"$work/play.game"
: >"$work/timer.floor" >"$work/repaint.floor"
for i in $(seq "$long"); do
  for which in floor game; do
    program=$floor
    [ "$which" = game ] && program=$game
    launch "$program"
    sleep "$(awk -v m="$map_ms" 'BEGIN { s = 5 - m / 1000; print (s > 0) ? s : 0 }')"
    rss_kb "$pid" >>"$work/rss.$which"
    cpu_over_10s "$pid" >>"$work/idle.$which"
    if [ "$which" = game ]; then
      xdotool windowfocus --sync "$win" key ctrl+0
      xdotool windowfocus --sync "$win" key F2
      sleep 1
      play=$(cpu_over_10s "$pid")
      echo "$play" >>"$work/play.game"
      awk -v c="$play" 'BEGIN { exit !(c < 1) }' &&
        echo "idle_cost: the game used next to no CPU: did F2 start it?" >&2
      # A round that ended inside the 10 s would leave its dialog up, and the
      # time with it.
      if xdotool search --name '^Results$' >/dev/null 2>&1; then
        echo "idle_cost: a round ended inside the game's 10 s; that run idled part of the time" >&2
      fi
    fi
    finish
  done
  for mode in timer repaint; do
    launch "$floor" --$mode
    sleep 1
    cpu_over_10s "$pid" >>"$work/$mode.floor"
    finish
  done
done

start_floor=$(median <"$work/start.floor")
start_game=$(median <"$work/start.game")
paint_floor=$(median <"$work/paint.floor")
paint_game=$(median <"$work/paint.game")
cpu_floor=$(median <"$work/cpu.floor")
cpu_game=$(median <"$work/cpu.game")
read -r ir_map_floor ir_paint_floor <"$work/ir.floor"
read -r ir_map_game ir_paint_game <"$work/ir.game"
rss_floor=$(median <"$work/rss.floor")
rss_game=$(median <"$work/rss.game")
idle_floor=$(median <"$work/idle.floor")
idle_game=$(median <"$work/idle.game")
play_game=$(median <"$work/play.game")
timer_floor=$(median <"$work/timer.floor")
repaint_floor=$(median <"$work/repaint.floor")

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "MISSED" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
millions() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
start_target=$(awk -v f="$start_floor" 'BEGIN { printf "%.1f", 1.2 * f }')
rss_target=$((rss_floor + 10 * 1024))

row() { printf '%-46s %9s %9s %6s   %s\n' "$@"; }
echo
row "" quorvane minimal ratio target
row "start-up, exec to map, ms (median of $starts)" "$start_game" "$start_floor" \
  "$(ratio "$start_game" "$start_floor")" "<= 1.2 x minimal: $(verdict "$start_game" "$start_target")"
row "start-up, exec to first paint, ms" "$paint_game" "$paint_floor" \
  "$(ratio "$paint_game" "$paint_floor")"
row "start-up, CPU time used by the map, ms" "$cpu_game" "$cpu_floor" \
  "$(ratio "$cpu_game" "$cpu_floor")"
row "start-up, instructions to map, M" "$(millions "$ir_map_game")" \
  "$(millions "$ir_map_floor")" "$(ratio "$ir_map_game" "$ir_map_floor")"
row "start-up, instructions to first paint, M" "$(millions "$ir_paint_game")" \
  "$(millions "$ir_paint_floor")" "$(ratio "$ir_paint_game" "$ir_paint_floor")"
row "resident memory after 5 s, MB" "$(mb "$rss_game")" "$(mb "$rss_floor")" \
  "+$(mb $((rss_game - rss_floor)))" "<= minimal + 10: $(verdict "$rss_game" "$rss_target")"
row "CPU over 10 s idle, no game, ms" "$idle_game" "$idle_floor" "" \
  "< 5: $(verdict "$idle_game" 4.999)"
row "CPU over 10 s, level 10 game, human idle, ms" "$play_game" "" "" \
  "< 30: $(verdict "$play_game" 29.999)"
row "CPU over 10 s, bare 250 ms timer, ms" "" "$timer_floor"
row "CPU over 10 s, full repaint every 250 ms, ms" "" "$repaint_floor"
printf '\nstart-up: %s runs of each; memory and CPU: %s runs of each; medians\n' "$starts" "$long"
