#!/usr/bin/env bash
# The link check on a small tree that holds every kind of link it reads: it
# must name exactly the broken ones, and fail.
# Usage: check_links_test.sh CHECK_LINKS
set -u
check=$1
fixture=$(dirname "$0")/links
out=$("$check" "$fixture")
status=$?
expected='README.md:6: docs/nowhere.md (no such file)
README.md:6: docs/guide.md#no-such-heading (no such heading)
README.md:7: #nope (no such heading)
docs/guide.md:6: nothing.png (no such file)
docs/guide.md:8: ../missing-ref.md (no such file)
2 files, 10 relative links, 5 broken'
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "FAIL: status $status, output:"
  echo "$out"
  echo "expected status 1 and:"
  echo "$expected"
  exit 1
fi
echo "the check names the 5 broken links of 10"
