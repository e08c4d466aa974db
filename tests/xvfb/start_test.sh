#!/usr/bin/env bash
# How the program starts from a command line: --help, --version and a wrong
# option answer without a display; with no usable display the program says
# so in one line and exits with status 1, leaving no core file; under Xvfb,
# Qt's own options still reach Qt and the game starts, their values given
# apart or joined by '='.
# Usage: start_test.sh QUORVANE
set -u
game=$1 here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

work=$(mktemp -d)
cd "$work" || exit 1
ulimit -c unlimited 2>/dev/null

# run EXPECTED_STATUS [VAR=value...] -- ARGS...: runs the game with no display
# in its environment (plus the variables given); sets OUT and ERR.
run() {
  local want=$1 env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
  shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  "${env[@]}" timeout 20 "$game" "$@" >out 2>err
  local status=$?
  OUT=$(cat out) ERR=$(cat err)
  [ "$status" -eq "$want" ] || fail "'$*' exited with $status, not $want (stderr: $ERR)"
  [ -z "$(ls core* 2>/dev/null)" ] || fail "'$*' left a core file"
  rm -f core*
}
# one_line TEXT WHAT: TEXT is a single line that contains WHAT.
one_line() {
  [ "$(printf '%s\n' "$1" | wc -l)" -eq 1 ] && [[ $1 == *"$2"* ]] ||
    fail "expected one line with '$2', got: $1"
}

run 0 -- --help
[[ $OUT == "Usage: quorvane"* && $OUT == *"--version"* && $OUT == *"man 6 quorvane"* ]] ||
  fail "--help printed: $OUT"
[ -z "$ERR" ] || fail "--help wrote to stderr: $ERR"
run 0 -- -h
[[ $OUT == "Usage: quorvane"* ]] || fail "-h printed: $OUT"
run 0 -- --version
# The version is the one the build is told in CMakeLists.txt.
version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\) .*/\1/p' "$here/../../CMakeLists.txt")
[[ $version =~ ^[0-9]+\.[0-9]+ ]] || fail "no version in CMakeLists.txt"
[ "$OUT" = "Quorvane $version" ] || fail "--version printed '$OUT', not 'Quorvane $version'"
run 2 -- --no-such-option
one_line "$ERR" "quorvane: unknown option '--no-such-option'"
[ -z "$OUT" ] || fail "an unknown option printed on stdout: $OUT"

needs="the game needs a graphical session"
run 1 -- 
one_line "$ERR" "DISPLAY is not set; $needs"
run 1 -- -platform bogus
one_line "$ERR" "no display platform named \"bogus\" (there are "
run 1 QT_QPA_PLATFORM=bogus --
one_line "$ERR" "no display platform named \"bogus\""
# A display number no server listens on: X11 sockets are /tmp/.X11-unix/X<n>.
n=60000
while [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
run 1 DISPLAY=:$n --
one_line "$ERR" "cannot connect to the display :$n; $needs"
run 1 -- -platform xcb -display :$n
one_line "$ERR" "cannot connect to the display :$n; $needs"
# A value joined to a Qt option by '=' reaches Qt too.
run 1 -- -platform=bogus
one_line "$ERR" "no display platform named \"bogus\" (there are "
run 1 -- --platform=xcb --display=:$n
one_line "$ERR" "cannot connect to the display :$n; $needs"
cd / && rm -rf "$work"

# With a display, Qt's options are Qt's: the window takes its X class name
# from -name.
source "$here/xvfb_server.sh"
start_xvfb 1024x768x24
"$game" -name quorvane-start-test -display "$DISPLAY" -platform xcb &
game_pid=$!
win=$(search_window "Quorvane for Windows") || fail "no window with Qt's options given"
[ -z "$win" ] || xprop -id "$win" WM_CLASS | grep -q '"quorvane-start-test"' ||
  fail "-name did not reach Qt: $(xprop -id "$win" WM_CLASS)"
kill "$game_pid"
wait "$game_pid" 2>/dev/null
# And with their values joined by '=': the window takes its title from
# -qwindowtitle.
"$game" -qwindowtitle=HELLO --name=quorvane-joined -display="$DISPLAY" --platform=xcb &
game_pid=$!
win=$(search_window HELLO) || fail "no window titled HELLO with -qwindowtitle=HELLO"
[ -z "$win" ] || xprop -id "$win" WM_CLASS | grep -q '"quorvane-joined"' ||
  fail "--name=quorvane-joined did not reach Qt: $(xprop -id "$win" WM_CLASS)"
[ $failed -eq 0 ] && echo "start test passed"
exit $failed
