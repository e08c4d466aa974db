#!/usr/bin/env bash
# Two quorvane-server processes behind HAProxy with the shipped configuration,
# on 127.0.0.1; haproxy_check does the rest. Skipped (77) without haproxy.
# Usage: haproxy_test.sh SERVER CHECK CONFIG
set -uo pipefail
server=$1 check=$2 config=$3
haproxy=$(command -v haproxy || echo /usr/sbin/haproxy)
[ -x "$haproxy" ] || { echo "SKIP: no haproxy (scripts/deps.sh test)"; exit 77; }
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$dir"/*.log; do echo "== $f"; cat "$f"; done >&2; exit 1; }

# The port a server says it took.
port_of() {
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$1")
    [ -n "$port" ] && break
    kill -0 "$2" 2>/dev/null || fail "a server ended: $(cat "$1")"
    sleep 0.1
  done
  [ -n "$port" ] || fail "a server never said its port"
  echo "$port"
}

"$server" --port 0 --code-prefix a --proxy-protocol >"$dir/a.out" 2>"$dir/a.log" &
pids+=($!) pid_a=$!
"$server" --port 0 --code-prefix b --proxy-protocol >"$dir/b.out" 2>"$dir/b.log" &
pids+=($!) pid_b=$!
port_a=$(port_of "$dir/a.out" "$pid_a") || exit 1
port_b=$(port_of "$dir/b.out" "$pid_b") || exit 1

# A free port for the proxy: the system picks one, and if another program
# takes it before HAProxy does, HAProxy ends and the next try picks again.
started=
for _ in 1 2 3; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  QUORVANE_PROXY=127.0.0.1:$port QUORVANE_A=127.0.0.1:$port_a QUORVANE_B=127.0.0.1:$port_b \
    "$haproxy" -db -f "$config" >"$dir/haproxy.log" 2>&1 &
  hp=$!
  for _ in $(seq 100); do
    kill -0 "$hp" 2>/dev/null || break
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then started=yes; break; fi
    sleep 0.1
  done
  if [ -n "$started" ] && kill -0 "$hp" 2>/dev/null; then pids+=("$hp"); break; fi
  started=
  kill "$hp" 2>/dev/null; wait "$hp" 2>/dev/null
done
[ -n "$started" ] || fail "haproxy did not start"

"$check" "$port" "$port_a" "$port_b" "$pid_b" || fail "haproxy_check"
