#!/bin/sh
# The scripted session natively and under node as WebAssembly: every
# checkpoint's table hash and every word to the front end must agree.
# Usage: compare_session.sh NATIVE_BINARY WASM_JS
set -eu
native=$1 wasm=$2
if [ ! -f "$wasm" ]; then
  command -v em++ >/dev/null || { echo "emscripten is not installed: skipped"; exit 77; }
  echo "missing $wasm: run scripts/web_build.sh --tests"; exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" >"$out/native.txt"
node "$wasm" >"$out/wasm.txt"
if ! cmp -s "$out/native.txt" "$out/wasm.txt"; then
  echo "native and WebAssembly sessions differ:"
  diff "$out/native.txt" "$out/wasm.txt" | head -20
  exit 1
fi
echo "$(grep -c '^checkpoint' "$out/native.txt") checkpoints, the same tables natively and in WebAssembly"
tail -1 "$out/native.txt"
