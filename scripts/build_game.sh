#!/usr/bin/env bash
# Build the game as ./run.sh starts it: optimised, without the tests, into
# build/release. The test command builds it too, since the compiler warns
# differently when it optimises and warnings stop the build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target quorvane
