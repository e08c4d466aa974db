# Sourced by the tests that listen to Orca. Orca (Debian's) under Xvfb, on a
# D-Bus session of its own with the accessibility bus switched on as a
# desktop does, its speech written to its debug log, one "SPEECH OUTPUT:"
# line an utterance. The sourcing script needs_orca first, then runs itself
# again in a session bus of its own (own_bus "$0" "$@"), then start_orca.
# The script defines fail; $log is Orca's log once it starts.

# need_orca: skips (77) where the tools are missing.
need_orca() {
  for tool in orca dbus-run-session dbus-send script; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# own_bus SCRIPT ARGS...: runs the script again in a session bus of its own,
# so that the accessibility bus it starts is too; returns at once inside it.
# That bus's socket goes under XDG_RUNTIME_DIR, or else to one path in the
# home folder that every session shares, where two tests at once (or a
# window manager's toolkit) would take each other's bus: the session gets a
# runtime folder of its own before its bus starts.
own_bus() {
  if [ -z "${QUORVANE_OWN_BUS:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d) QUORVANE_OWN_BUS=1 \
      exec dbus-run-session -- "$@" 2> >(grep -v '^dbus-daemon' >&2)
  fi
}

# start_orca: Xvfb, the accessibility bus on, Orca started and heard saying
# it is on. Sets log (Orca's log) and scratch (a folder for the test's own
# files, removed on exit).
log=
start_orca() {
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb_server.sh"
  start_xvfb 1280x1024x24
  # Orca keeps its settings in the user's data and configuration folders:
  # scratch ones.
  scratch=$(mktemp -d)
  orca_pid=
  bus_dir=$XDG_RUNTIME_DIR
  trap 'kill $orca_pid 2>/dev/null; stop_all; rm -rf "$scratch" "$bus_dir"' EXIT
  export XDG_RUNTIME_DIR=$scratch/run XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

  # What a desktop sets when the user turns the screen reader on; Qt follows it.
  for property in IsEnabled ScreenReaderEnabled; do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:$property \
      variant:boolean:true >/dev/null 2>&1 || {
      echo "SKIP: no accessibility bus (at-spi2-core) could be had"
      exit 77
    }
  done
  log=$scratch/orca.log
  # No sound here: Orca's speech goes to its log alone. Speech Dispatcher is
  # not started for it (its autospawn can hold Orca up for good).
  export SPEECHD_CMD=/bin/false
  # Orca's debug log is block-buffered in a file and line-buffered on a
  # terminal: it writes to a pseudo-terminal that script(1) copies to the log
  # as it comes, so every utterance is in the log as soon as it is spoken.
  # Orca refuses to start beside another Orca of the same user, which it
  # finds with pgrep: another test's, on a bus and a display of its own. Its
  # --replace would SIGKILL that one, so it is never used: Orca's pgrep is
  # narrowed to this session's processes (those with its scratch folder in
  # their environment), which Orca then finds none of but itself.
  mkdir -p "$scratch/bin"
  cat >"$scratch/bin/pgrep" <<'SHIM'
#!/bin/sh
case " $* " in
*" -x orca "*) ;;
*) exec /usr/bin/pgrep "$@" ;;
esac
for pid in $(/usr/bin/pgrep "$@"); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "QUORVANE_ORCA_SCRATCH=$QUORVANE_ORCA_SCRATCH" &&
    echo "$pid"
done
exit 0
SHIM
  chmod +x "$scratch/bin/pgrep"
  export QUORVANE_ORCA_SCRATCH=$scratch
  PATH=$scratch/bin:$PATH script -qfec "orca --debug-file=/dev/stdout" "$log" >/dev/null 2>&1 </dev/null &
  orca_pid=$!
  hear 0 "Screen reader on." 60 >/dev/null || fail "Orca did not start: $(tail -n 20 "$log")"
}

said() { grep -c "SPEECH OUTPUT" "$log" 2>/dev/null || true; }
# hear FROM SENTENCE [SECONDS]: waits for an utterance after the first FROM
# that is SENTENCE (an extended regular expression for the whole of it; Orca
# ends a sentence with a full stop where it has none), and prints it.
hear() {
  local from=$1 sentence=$2 tenths=$((${3:-30} * 10)) line
  for _ in $(seq "$tenths"); do
    line=$(grep "SPEECH OUTPUT" "$log" 2>/dev/null | tail -n +"$((from + 1))" |
      grep -m 1 -E "SPEECH OUTPUT: '($sentence)\.?'\{") && {
      sed -E "s/.*SPEECH OUTPUT: '(.*)'\{.*/\1/" <<<"$line"
      return 0
    }
    sleep 0.1
  done
  return 1
}
