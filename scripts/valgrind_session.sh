#!/usr/bin/env bash
# The scripted session (start, New Game, drags that land and drags that go
# back, a round played to its end, the dialogs, Exit) under valgrind's
# memcheck. Any invalid read or write, jump on uninitialised memory, bad free
# or leak, definite or possible, fails it. No suppressions are needed today:
# Qt's and fontconfig's allocations kept until exit are "still reachable",
# which memcheck does not count as errors.
#
# Usage: scripts/valgrind_session.sh            builds build/valgrind, then runs
#        scripts/valgrind_session.sh BINARY     runs an already built ui_tests
# The test command runs the second form from its plain build (ctest test
# valgrind_session), about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v valgrind >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends valgrind
fi

bin=${1:-}
if [ -z "$bin" ]; then
  scripts/deps.sh test
  # Plain debug code: sanitizers and valgrind do not mix.
  cmake -S . -B build/valgrind -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build/valgrind -j"$(nproc)" --target ui_tests
  bin=build/valgrind/tests/ui/ui_tests
fi

QT_QPA_PLATFORM=offscreen exec valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
  --num-callers=40 "$bin" --gtest_filter='Session.*'
