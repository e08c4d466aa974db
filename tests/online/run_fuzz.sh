#!/bin/sh
# Builds a libFuzzer target with clang (whatever compiler the tree uses) and
# runs it for a bounded time. Skips (77) when clang or its libFuzzer runtime
# (Debian's libclang-rt-*-dev) is missing.
# Usage: run_fuzz.sh SOURCE_DIR WORK_DIR TARGET SECONDS
set -eu
src=$1 work=$2 target=$3 seconds=$4
cxx=${FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null || { echo "$cxx is not installed: skipped"; exit 77; }
mkdir -p "$work/$target.obj" "$work/$target.corpus"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$work/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$work/probe.cpp" -o "$work/probe" 2>/dev/null; then
  echo "clang's libFuzzer runtime is missing: skipped"
  exit 77
fi
launcher=""
command -v ccache >/dev/null && launcher=ccache
flags="-std=c++20 -O1 -g -Wall -Wextra -Werror -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -I$src"
objects=""
for source in game/random.cpp game/player.cpp game/game.cpp online/codec.cpp \
  online/seat_view.cpp online/client_state.cpp server/table.cpp "tests/online/$target.cpp"; do
  object="$work/$target.obj/$(echo "$source" | tr / _).o"
  # shellcheck disable=SC2086
  $launcher "$cxx" $flags -c "$src/$source" -o "$object"
  objects="$objects $object"
done
# shellcheck disable=SC2086
"$cxx" -fsanitize=fuzzer,address,undefined $objects -o "$work/$target"
status=0
"$work/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$work/$target.corpus" >"$work/$target.log" 2>&1 || status=$?
# The end of the run: its figures, or the fault and the input that made it.
tail -40 "$work/$target.log"
exit $status
