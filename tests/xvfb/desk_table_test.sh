#!/usr/bin/env bash
# The desktop window at a table with two Chromium pages, under Xvfb: the
# window sits down by a page's link, comes back after its connection is cut,
# and plays a round to Results by its keys (tests/web/desk_table_test.mjs).
# Usage: desk_table_test.sh QUORVANE QUORVANE_SERVER PAGE_DIR XPROBE SCREENSHOT_DIR
set -u
game=$1 server=$2 page=$3 probe=$4 shots=$5
mkdir -p "$shots"

fail() {
  echo "FAIL: $*"
  exit 1
}

source "$(dirname "$0")/xvfb_server.sh"
start_xvfb 1280x1024x24
start_wm none
node "$(dirname "$0")/../web/desk_table_test.mjs" "$page" "$server" "$game" "$shots" "$probe"
