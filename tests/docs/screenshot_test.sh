#!/usr/bin/env bash
# The screenshot tool still finds a round in play with its seed, and writes
# a PNG of the table's size; the README's copy is what it writes today.
# Usage: screenshot_test.sh QUORVANE_SCREENSHOT SCRATCH_DIR COMMITTED_PNG
set -u
tool=$1 dir=$2 committed=$3
mkdir -p "$dir"
png=$dir/screenshot.png
rm -f "$png"
"$tool" "$png" || { echo "FAIL: quorvane-screenshot exited with $?"; exit 1; }
# PNG: the signature, then the IHDR chunk with width and height, big-endian.
[ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "FAIL: $png is no PNG"; exit 1; }
read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$png")"
w=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
h=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
[ "$w" -eq 612 ] && [ "$h" -eq 413 ] || { echo "FAIL: the picture is ${w}x${h}, not 612x413"; exit 1; }
# The tool writes the same bytes on every run, so a changed picture or rule
# shows as a difference.
cmp -s "$png" "$committed" ||
  { echo "FAIL: $committed is not what the game draws now: run scripts/screenshot.sh"; exit 1; }
