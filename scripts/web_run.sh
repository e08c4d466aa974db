#!/usr/bin/env bash
# Build the browser page and the table server, and serve the page and its
# tables until interrupted.
# Usage: scripts/web_run.sh [--port N] [--host ADDR]   (./run.sh --web ...)
# --host 0.0.0.0 serves every network this machine is on, for trying the page
# from a phone; it plays there, but a browser installs it and keeps it for
# offline play only from localhost or over HTTPS.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000 host=127.0.0.1
usage() { echo "usage: $0 [--port N] [--host ADDR]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --host) [ $# -ge 2 ] || usage; host=$2; shift 2 ;;
    --host=*) host=${1#--host=}; shift ;;
    *) usage ;;
  esac
done
# Checked before anything is installed or built, each in one line.
[ -n "$host" ] || { echo "--host needs an address, such as 127.0.0.1 or 0.0.0.0" >&2; exit 2; }
[[ $port =~ ^[0-9]{1,5}$ ]] && ((10#$port >= 1 && 10#$port <= 65535)) ||
  { echo "--port needs a number from 1 to 65535, not \"$port\"" >&2; exit 2; }
port=$((10#$port))
# The page is built in build/web: the nearest part of that path which exists
# must be writable.
dir=build/web
while [ ! -e "$dir" ]; do dir=$(dirname "$dir"); done
[ -w "$dir" ] ||
  { echo "./run.sh --web builds the page in $PWD/build/web, but $(realpath "$dir") cannot be written by this user: run it from a copy of Quorvane you can write to" >&2; exit 1; }
scripts/deps.sh web

# Before the build, so that a port in use is said at once and plainly. The
# address as the system reads it (0 is 0.0.0.0, ::0 is ::), checked by
# binding to it without listening.
host=$(python3 - "$host" "$port" <<'PY'
import errno, socket, sys
host, port = sys.argv[1], int(sys.argv[2])
try:
    host = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM, flags=socket.AI_NUMERICHOST)[0][4][0]
except socket.gaierror:
    try:  # a name, such as localhost: the server takes addresses only
        found = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM)
        # Debian's /etc/hosts names localhost ::1 first: its IPv4 address is
        # the one players open (and a browser given the name falls back to it).
        v4 = [a for a in found if a[0] == socket.AF_INET]
        host = (v4 or found)[0][4][0]
    except socket.gaierror:
        pass
try:
    with socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as the server will
        s.bind((host, port))
except OSError as e:
    if e.errno is not None and e.errno < 0:  # the resolver's: no such name
        sys.exit(f"{host} is not an address this machine knows: give --host an IP address such as 0.0.0.0")
    if e.errno == errno.EADDRINUSE:
        sys.exit(f"Port {port} on {host} is in use by another program: stop it, or choose another port with --port N")
    if e.errno == errno.EACCES:
        sys.exit(f"Port {port} needs more rights than this user has: choose one from 1024 up with --port N")
    if e.errno == errno.EADDRNOTAVAIL:
        sys.exit(f"{host} is not an address of this machine: see ip addr, or use --host 0.0.0.0")
    sys.exit(f"Cannot serve on {host} port {port}: {e.strerror}")
print(host)
PY
) || exit 1

scripts/web_build.sh
scripts/build_server.sh
# The address to open on this machine.
case $host in
  0.0.0.0) shown=127.0.0.1 ;;
  ::) shown='[::1]' ;;
  *:*) shown="[$host]" ;;
  *) shown=$host ;;
esac
echo "Quorvane for Windows in the browser: http://$shown:$port/  (Ctrl+C stops the server)"
case $host in
  127.*|localhost|::1) ;;
  *)
    if [ "$host" = 0.0.0.0 ] || [ "$host" = :: ]; then
      for a in $(hostname -I 2>/dev/null); do
        [[ $a == *:* ]] && [ "$host" = 0.0.0.0 ] && continue
        [[ $a == *:* ]] && a="[$a]"
        echo "  from another device: http://$a:$port/"
      done
    fi
    echo "  Over plain HTTP from another device the page plays, but installs and plays offline only from localhost or HTTPS." ;;
esac
# The table server serves the page too: nothing outside the page's folder,
# whatever a symlink there points at.
exec build/server-run/server/quorvane-server --page build/web/page --host "$host" --port "$port"
