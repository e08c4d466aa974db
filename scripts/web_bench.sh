#!/usr/bin/env bash
# The browser page's figures: page weight (plain and gzip) with what installs
# it, time to the first table paint on a first and a repeat visit beside a
# bare canvas page and the floor page (tests/web/floor), CPU over 10 s with
# no game and during a level-10 game, and one drag step. Builds the page
# first.
# Usage: scripts/web_bench.sh [RUNS]   (first-paint runs per page, default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web-test
scripts/web_build.sh --tests >/dev/null
echo "$(date -u '+%a %d %b %Y %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(chromium --version 2>/dev/null | sed -n 1p), $(emcc --version 2>/dev/null | sed -n 1p | sed "s/ (.*) / /; s/ ()//")"
echo
echo "| file | plain | gzip -9 |"
echo "| --- | ---: | ---: |"
total=0 ztotal=0
for f in index.html load.js quorvane.js quorvane.wasm manifest.json worker.js icon-192.png icon-512.png; do
  plain=$(stat -c %s "build/web/page/$f") zipped=$(gzip -9c "build/web/page/$f" | wc -c)
  total=$((total + plain)) ztotal=$((ztotal + zipped))
  awk -v f="$f" -v p="$plain" -v z="$zipped" 'BEGIN { printf "| %s | %.1f KB | %.1f KB |\n", f, p / 1000, z / 1000 }'
done
awk -v p="$total" -v z="$ztotal" 'BEGIN { printf "| the page | %.1f KB | %.1f KB |\n\n", p / 1000, z / 1000 }'
# The floor page beside them: the least a wasm page with a worker does.
floor=build/web/floor
rm -rf "$floor" && mkdir -p "$floor"
cp tests/web/floor/index.html tests/web/floor/worker.js "$floor/"
emcc -O2 tests/web/floor/fill.c -o "$floor/fill.wasm" --no-entry -sSTANDALONE_WASM
node tests/web/bench.mjs build/web/page "${1:-9}" "$floor"
