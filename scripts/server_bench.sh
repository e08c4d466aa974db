#!/usr/bin/env bash
# Load on quorvane-server: tables of four bot players over loopback sockets,
# the server pinned to the first core and the bots to the second.
#   scripts/server_bench.sh [--realtime] [--proxy] [server_bench flags]
#       --realtime: the server, the bots (and the proxy) at a real-time
#       priority (chrt -f 10), for a machine that other work shares: the
#       figures are then the server's and not the other work's. The kernel
#       still leaves that work 5% of each core.
#       --proxy: two server processes (both on the first core) behind HAProxy
#       with packaging/haproxy.cfg (HAProxy on the second core, beside the
#       bots); its CPU per frame is reported too.
#       Flags such as --tables 10,100,1000 --seconds 20 pass on (server_bench --help).
set -euo pipefail
cd "$(dirname "$0")/.."
proxy=
rt=()
if [ "${1:-}" = --realtime ]; then rt=(chrt -f 10); shift; fi
if [ "${1:-}" = --proxy ]; then proxy=yes; shift; fi
scripts/deps.sh bench
scripts/deps.sh server
[ -z "$proxy" ] || command -v haproxy >/dev/null || [ -x /usr/sbin/haproxy ] ||
  { echo "server_bench.sh: --proxy needs haproxy (scripts/deps.sh test)" >&2; exit 2; }

dir=build/server-bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON -DQUORVANE_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target quorvane-server server_bench >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server on the first core; its port in $port, its pid in $pid.
start_server() {
  local out="$work/server${#pids[@]}.out"
  "${rt[@]}" taskset -c 0 "$dir/server/quorvane-server" --port 0 "$@" >"$out" 2>>"$work/server.log" &
  pid=$!
  pids+=("$pid")
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out")
    [ -n "$port" ] && return
    sleep 0.1
  done
  echo "server_bench.sh: the server did not start: $(cat "$work/server.log")" >&2
  exit 1
}

echo "$(date); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)${rt:+; real-time priority}"
if [ -z "$proxy" ]; then
  start_server
  "${rt[@]}" taskset -c 1 "$dir/bench/server_bench" --port "$port" --server-pid "$pid" "$@"
else
  start_server --code-prefix a --proxy-protocol
  port_a=$port pid_a=$pid
  start_server --code-prefix b --proxy-protocol
  port_b=$port pid_b=$pid
  proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  QUORVANE_PROXY=127.0.0.1:$proxy_port QUORVANE_A=127.0.0.1:$port_a QUORVANE_B=127.0.0.1:$port_b \
    "${rt[@]}" taskset -c 1 "$(command -v haproxy || echo /usr/sbin/haproxy)" -db -f packaging/haproxy.cfg \
    >"$work/haproxy.log" 2>&1 &
  hp=$!
  pids+=("$hp")
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && break
    kill -0 "$hp" 2>/dev/null || { cat "$work/haproxy.log" >&2; exit 1; }
    sleep 0.1
  done
  "${rt[@]}" taskset -c 1 "$dir/bench/server_bench" --port "$proxy_port" --server-pid "$pid_a,$pid_b" \
    --proxy-pid "$hp" "$@"
fi
