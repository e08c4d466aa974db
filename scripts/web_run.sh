#!/usr/bin/env bash
# Build the browser page and serve it on 127.0.0.1 until interrupted.
# Usage: scripts/web_run.sh [--port N]   (./run.sh --web [--port N])
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    *) echo "usage: $0 [--port N]" >&2; exit 2 ;;
  esac
done
scripts/deps.sh web
scripts/web_build.sh
echo "Quorvane for Windows in the browser: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/page "$port"
