#!/usr/bin/env bash
# ./run.sh --web's edges: each refusal is one line of its own, said before
# anything is installed or built, and an address it accepts is served and
# shown as the system reads it. scripts/web_run.sh runs in a copy of the
# checkout whose installer, builds and table server only say that they ran
# (the server what it would serve): nothing listens here (the script's port
# check binds without listening).
# Usage: tests/web/run_web_test.sh
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
python=$(command -v python3) || { echo "python3 is not installed: skipped"; exit 77; }
top=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  chmod -R u+w "$top"
  rm -rf "$top"
}
trap cleanup EXIT
chmod 755 "$top"
co=$top/checkout
mkdir -p "$co/scripts" "$co/build/server-run/server" "$top/bin"
cp "$repo/scripts/web_run.sh" "$co/scripts/"
printf '#!/bin/sh\necho STUB-DEPS "$@"\n' >"$co/scripts/deps.sh"
printf '#!/bin/sh\necho STUB-BUILD\n' >"$co/scripts/web_build.sh"
printf '#!/bin/sh\necho STUB-BUILD server\n' >"$co/scripts/build_server.sh"
printf '#!/bin/sh\necho STUB-SERVE "$@"\n' >"$co/build/server-run/server/quorvane-server"
cat >"$top/bin/python3" <<EOF
#!/bin/sh
case "\$1" in
  -m|scripts/serve_page.py) echo "STUB-SERVE \$*"; exit 0 ;;
esac
exec "$python" "\$@"
EOF
chmod 755 "$co/scripts/"*.sh "$co/build/server-run/server/quorvane-server" "$top/bin/python3"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# run ARGS...: the script's status, stdout and stderr in $status $out $err.
run() {
  out=$(PATH="$top/bin:$PATH" ${as_user:-} timeout 60 bash "$co/scripts/web_run.sh" "$@" 2>"$top/err")
  status=$?
  err=$(cat "$top/err")
}

# refused NAME STATUS LINE ARGS...: exit STATUS, LINE alone on stderr, and
# nothing installed or built.
refused() {
  local name=$1 want=$2 line=$3
  shift 3
  run "$@"
  [ "$status" -eq "$want" ] || fail "$name: status $status, not $want"
  [ "$err" = "$line" ] || fail "$name: said $(printf %q "$err"), not $(printf %q "$line")"
  case $out in *STUB-DEPS* | *STUB-BUILD* | *STUB-SERVE*) fail "$name: went on: $out" ;; esac
}

free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

big=99999999999999999999
refused 'empty host' 2 '--host needs an address, such as 127.0.0.1 or 0.0.0.0' --host ''
refused 'empty host=' 2 '--host needs an address, such as 127.0.0.1 or 0.0.0.0' --host=
refused 'port past any integer' 2 "--port needs a number from 1 to 65535, not \"$big\"" --port "$big"
refused 'port 0' 2 '--port needs a number from 1 to 65535, not "0"' --port 0
refused 'port 65536' 2 '--port needs a number from 1 to 65535, not "65536"' --port=65536
refused 'port not a number' 2 '--port needs a number from 1 to 65535, not "80a"' --port 80a

# A port another program listens on (on 127.0.0.1), said before the build.
port=$(free_port)
exec 3< <(exec "$python" -c '
import os, socket, sys, time
s = socket.create_server(("127.0.0.1", int(sys.argv[1])))
print(os.getpid(), flush=True)
time.sleep(120)' "$port")
read -r -t 30 holder <&3 || fail "the program holding port $port did not start"
run --port "$port"
[ "$status" -eq 1 ] && [ "$err" = "Port $port on 127.0.0.1 is in use by another program: stop it, or choose another port with --port N" ] ||
  fail "port in use: status $status, said $(printf %q "$err")"
case $out in *STUB-BUILD*) fail "port in use: built" ;; esac
kill "$holder"
holder=

# Accepted: served where asked, shown at an address a browser opens. 0 is
# 0.0.0.0 as the system reads it: every network, with this machine's
# addresses listed.
port=$(free_port)
run --host 0 --port "$port"
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "--host 0: status $status, said $(printf %q "$err")"
grep -qx "STUB-SERVE --page build/web/page --host 0.0.0.0 --port $port" <<<"$out" ||
  fail "--host 0: not served on 0.0.0.0: $out"
grep -q "^Quorvane for Windows in the browser: http://127.0.0.1:$port/ " <<<"$out" || fail "--host 0: no address to open here: $out"
for a in $(hostname -I 2>/dev/null); do
  [[ $a == *:* ]] && continue
  grep -qx "  from another device: http://$a:$port/" <<<"$out" || fail "--host 0: $a not listed: $out"
done
grep -q "^  Over plain HTTP from another device" <<<"$out" || fail "--host 0: no word on plain HTTP: $out"

run --host 127.0.0.1 --port "$port"
[ "$status" -eq 0 ] && grep -qx "STUB-SERVE --page build/web/page --host 127.0.0.1 --port $port" <<<"$out" &&
  ! grep -q "another device" <<<"$out" || fail "127.0.0.1: status $status: $out $err"
# The server takes addresses only: a name is served at its address.
run --host localhost --port "$port"
[ "$status" -eq 0 ] && grep -qx "STUB-SERVE --page build/web/page --host 127.0.0.1 --port $port" <<<"$out" ||
  fail "localhost: status $status: $out $err"
# localhost as Debian's installer writes /etc/hosts (::1 first) and the other
# way round: 127.0.0.1 either way, shown there. The hosts file is this test's
# own, mounted over /etc/hosts in a mount namespace the script alone sees.
if unshare --mount --map-root-user true 2>/dev/null; then
  for order in "::1 127.0.0.1" "127.0.0.1 ::1"; do
    : >"$top/hosts"
    for a in $order; do echo "$a localhost" >>"$top/hosts"; done
    echo "127.0.0.2 quorvane-hosts-check" >>"$top/hosts"
    out=$(PATH="$top/bin:$PATH" unshare --mount --map-root-user sh -c '
      mount --bind "$1" /etc/hosts || exit 99
      getent hosts quorvane-hosts-check >/dev/null || exit 98  # the resolver reads it
      shift
      exec timeout 60 bash "$@"' sh "$top/hosts" "$co/scripts/web_run.sh" \
      --host localhost --port "$port" 2>"$top/err")
    status=$?
    err=$(cat "$top/err")
    [ "$status" -eq 0 ] && grep -qx "STUB-SERVE --page build/web/page --host 127.0.0.1 --port $port" <<<"$out" &&
      grep -q "^Quorvane for Windows in the browser: http://127.0.0.1:$port/ " <<<"$out" ||
      fail "localhost with hosts \"$order\": status $status: $out $err"
  done
else
  echo "no mount namespace for a hosts file of its own: localhost checked with this machine's only"
fi

# A checkout this user cannot write to: one line saying where the page
# would be built, before anything is installed. Root writes anywhere, so
# the script runs as nobody there.
chmod -R a-w "$co"
as_user=
if [ "$(id -u)" -eq 0 ]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
refused 'read-only checkout' 1 "./run.sh --web builds the page in $co/build/web, but $co/build cannot be written by this user: run it from a copy of Quorvane you can write to"
as_user=

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
