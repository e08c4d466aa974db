#!/usr/bin/env bash
# Build the browser page into build/web/page with Debian's emscripten.
# --tests: also the WebAssembly half of the web tests, and the npm packages
# the browser test drives Chromium with (npm ci, when the lock file changed).
# Exits 77 when emscripten is not installed (scripts/deps.sh web installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=no
[ "${1:-}" = --tests ] && tests=yes
command -v em++ >/dev/null || { echo "emscripten is not installed: scripts/deps.sh web"; exit 77; }
# Debian's emscripten finds its JavaScript helpers only here.
export NODE_PATH=/usr/share/nodejs
out=$(emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=ON 2>&1) ||
  { echo "$out"; exit 1; }
if [ $tests = yes ]; then
  cmake --build build/web -j"$(nproc)"
  lock=tests/web/package-lock.json installed=tests/web/node_modules/.package-lock.json
  if [ ! -f $installed ] || [ $lock -nt $installed ]; then
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error ||
      echo "npm ci failed: the browser test will be skipped"
  fi
else
  cmake --build build/web -j"$(nproc)" --target quorvane-page
fi
echo "The page: build/web/page/index.html"
