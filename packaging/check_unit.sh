#!/usr/bin/env bash
# The server's systemd unit as systemd reads it: systemd-analyze verify finds
# no fault, and its security exposure is printed for the record.
#   check_unit.sh UNIT_FILE
set -u
unit=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed"
  exit 77
fi
# The manual page is the package's; this checks the unit alone.
out=$(systemd-analyze verify --man=no "$unit" 2>&1)
status=$?
[ -n "$out" ] && echo "$out"
[ $status -eq 0 ] && [ -z "$out" ] || { echo "FAIL: systemd-analyze verify"; exit 1; }
systemd-analyze security --offline=true "$unit" 2>/dev/null | tail -n 1
echo "unit verified"
