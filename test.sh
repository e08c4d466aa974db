#!/usr/bin/env bash
# Build and run every test twice: a plain build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
# The game as ./run.sh builds it.
scripts/build_game.sh
# The browser page and the WebAssembly half of its tests, which ctest runs.
scripts/web_build.sh --tests || [ $? -eq 77 ]  # 77: no emscripten; its tests skip

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
}

run_suite build/test
# Qt's own libraries keep some allocations to exit; leaks are looked for in
# our code by the plain run's tests, not here.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan -DQUORVANE_SANITIZE=ON
