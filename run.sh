#!/usr/bin/env bash
# Build Quorvane (installing what it needs) and start it.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [--port N] [--host ADDR]: the browser page instead, served on
# 127.0.0.1 unless ADDR is given.
[ "${1:-}" = --web ] && exec scripts/web_run.sh "${@:2}"
scripts/deps.sh run
scripts/build_game.sh
exec build/release/ui/quorvane "$@"
