#!/usr/bin/env bash
# quorvane-server's command line: --help, a bad option (status 2) and a taken
# port (status 1), each said in one line. Usage: cli_test.sh SERVER
set -uo pipefail
server=$1
dir=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$server" --help >"$dir/out" 2>"$dir/err" || fail "--help exits $?"
grep -q '^Usage: quorvane-server' "$dir/out" || fail "--help says no usage"
grep -q -- '--port N' "$dir/out" || fail "--help names no --port"
[ -s "$dir/err" ] && fail "--help wrote to stderr"

for bad in "--bogus" "--port" "--port 70000" "--port -1" "--port 8x" "--host" "--host not-an-address" "--page /nonexistent/folder" "stray" "--code-prefix" "--code-prefix abc" "--code-prefix l" "--proxy-protocol=yes"; do
  # shellcheck disable=SC2086
  "$server" $bad >"$dir/out" 2>"$dir/err"
  status=$?
  [ "$status" -eq 2 ] || fail "'$bad' exits $status, not 2"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "'$bad' says $(wc -l <"$dir/err") lines"
  grep -q '^quorvane-server: ' "$dir/err" || fail "'$bad' says: $(cat "$dir/err")"
done

# A port taken by a first server.
"$server" --port 0 >"$dir/first" 2>&1 &
first=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$dir/first")
  [ -n "$port" ] && break
  kill -0 "$first" 2>/dev/null || fail "the first server ended: $(cat "$dir/first")"
  sleep 0.1
done
[ -n "$port" ] || fail "the first server never said its port"
"$server" --port "$port" >"$dir/out" 2>"$dir/err"
status=$?
[ "$status" -eq 1 ] || fail "a taken port exits $status, not 1"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "a taken port says $(wc -l <"$dir/err") lines"
grep -q "port $port" "$dir/err" || fail "a taken port says: $(cat "$dir/err")"
echo "cli ok"
