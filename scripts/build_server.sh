#!/usr/bin/env bash
# Build the table server as ./run.sh --web starts it: optimised, alone (no
# Qt, no tests), into build/server-run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/server-run -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_SERVER_ONLY=ON >/dev/null
cmake --build build/server-run -j"$(nproc)" --target quorvane-server
