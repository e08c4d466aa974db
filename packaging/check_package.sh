#!/usr/bin/env bash
# Judges a Debian package of the game with lintian, Debian's own checker: any
# error or warning fails, save the placeholder maintainer's unroutable address
# (bogus-mail-host in the Maintainer field and in the changelog's signature)
# while the package names that placeholder: it is then fit to try, not to
# publish.
#   check_package.sh DEB PLACEHOLDER
#   check_package.sh --cpack CPACK BUILD_DIR OUT_DIR PLACEHOLDER
#       first builds the package from an already-built tree into OUT_DIR
set -u

fail() {
  echo "FAIL: $*"
  exit 1
}

if ! command -v lintian >/dev/null; then
  echo "SKIP: lintian is not installed (scripts/deps.sh package installs it)"
  exit 77
fi

if [ "$1" = --cpack ]; then
  cpack=$2 build=$3 out=$4 placeholder=$5
  rm -rf "$out"
  mkdir -p "$out"
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack"; }
  debs=("$out"/quorvane_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package in $out"
  deb=${debs[0]}
else
  deb=$1 placeholder=$2
fi
[ -f "$deb" ] || fail "no package $deb"

maintainer=$(dpkg-deb --field "$deb" Maintainer)
# Root gets a note on stderr; the tags are on stdout.
report=$(lintian "$deb" 2>/dev/null)
status=$?
echo "== lintian $(lintian --version | awk '{print $2}') on $(basename "$deb")"
[ -n "$report" ] && echo "$report"
tags=$(echo "$report" | grep -E '^[EW]: ' || true)
# Lintian exits non-zero for the errors it reports, but also when it could not
# look at the package at all, which would otherwise pass as a clean report.
[ $status -eq 0 ] || [ -n "$tags" ] || fail "lintian failed (status $status)"
address=${placeholder##*<}
address=${address%>}
if [ "$maintainer" = "$placeholder" ]; then
  unexpected=$(echo "$tags" | grep -vE "^E: [^ ]+ bogus-mail-host(-in-debian-changelog)? .*\b${address//./\\.}\b" || true)
else
  unexpected=$tags
fi
[ -z "$unexpected" ] || fail "lintian tags beyond the placeholder maintainer's:"$'\n'"$unexpected"
if [ "$maintainer" = "$placeholder" ]; then
  echo "lintian: clean but for the placeholder maintainer ($maintainer)"
else
  echo "lintian: clean"
fi
