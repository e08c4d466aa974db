#!/usr/bin/env bash
# Draw docs/screenshot.png, the round in play the README shows, from the
# game's own session, pictures and drawing: the same seed and moves every
# time, so run it again after any change to the pictures or the table and
# commit the file it writes.
# Usage: scripts/screenshot.sh [FILE]   (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
scripts/deps.sh run
cmake -S . -B build/screenshot -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF >/dev/null
cmake --build build/screenshot -j"$(nproc)" --target quorvane-screenshot >/dev/null
mkdir -p "$(dirname "$out")"
build/screenshot/session/quorvane-screenshot "$out"
