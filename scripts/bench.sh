#!/usr/bin/env bash
# Build in Release and measure.
#   scripts/bench.sh [BENCHMARK FLAGS]   every Google Benchmark case, three
#       times each, ending in a table of each figure (its median) beside its
#       floor and their ratio; flags such as --benchmark_filter=Deal pass on.
#   scripts/bench.sh sim [SIM FLAGS]     the headless simulator, quorvane-sim
#       (see quorvane-sim --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench

dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON -DQUORVANE_TESTS=OFF >/dev/null

if [ "${1:-}" = sim ]; then
  shift
  cmake --build "$dir" -j"$(nproc)" --target quorvane-sim >/dev/null
  echo "$(date); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
  exec "$dir/sim/quorvane-sim" "$@"
fi

cmake --build "$dir" -j"$(nproc)" --target quorvane_bench >/dev/null
echo "$(date); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
# Qt's mouse-move case needs no display; a private runtime directory keeps Qt
# from warning about a missing one.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime "$dir/bench/quorvane_bench" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
