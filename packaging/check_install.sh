#!/usr/bin/env bash
# Installs the build into a scratch prefix and looks at what a desktop reads
# there: the program, the desktop entry that starts it and names its icon,
# the icon at each size in the hicolor theme, the AppStream metadata and the
# manual page.
#   check_install.sh CMAKE BUILD_DIR SCRATCH APP_ID "SIZES"       the tree
#   check_install.sh --validate SCRATCH APP_ID       the desktop's own validators
set -u

fail() {
  echo "FAIL: $*"
  exit 1
}

if [ "$1" = --validate ]; then
  root=$2/usr/share id=$3
  [ -f "$root/applications/$id.desktop" ] || fail "nothing installed in $2; run the install_tree test first"
  missing=()
  command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
  command -v appstreamcli >/dev/null || missing+=(appstream)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: not installed: ${missing[*]} (scripts/deps.sh package installs them)"
    exit 77
  fi
  desktop-file-validate "$root/applications/$id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$root/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
  echo "desktop entry and metainfo valid"
  exit 0
fi

cmake=$1 build=$2 scratch=$3 id=$4 sizes=$5
rm -rf "$scratch"
"$cmake" --install "$build" --prefix "$scratch/usr" >/dev/null || fail "cmake --install"
share=$scratch/usr/share

[ -x "$scratch/usr/bin/quorvane" ] || fail "no program in bin"
# /usr/games and the Debian documents are the package's alone.
[ ! -e "$scratch/usr/games" ] || fail "a plain install put something in games/"
[ ! -e "$share/doc/quorvane" ] || fail "a plain install put the Debian documents in doc/"
desktop=$share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
# The entry's own Exec and each action's.
while read -r exec_line; do
  [ -x "$scratch/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not the installed program"
done < <(sed -n 's/^Exec=//p' "$desktop")
grep -q '^Exec=quorvane --colour-marks$' "$desktop" || fail "no action starts the game with colour marks"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "the entry's icon is not $id"

for size in $sizes; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # PNG: the signature, then the IHDR chunk with width and height, big-endian.
  read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$png")"
  w=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  h=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  [ "$w" -eq "$size" ] && [ "$h" -eq "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done
# Each size is drawn for itself, not one picture copied into every folder.
[ "$(sha256sum "$share"/icons/hicolor/*/apps/"$id".png | cut -d' ' -f1 | sort -u | wc -l)" -eq \
  "$(echo "$sizes" | wc -w)" ] || fail "some icon sizes hold the same file"

metainfo=$share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
man=$share/man/man6/quorvane.6.gz
[ -f "$man" ] || fail "no manual page in section 6"
gzip -dc "$man" | grep -q '^\.TH QUORVANE 6 ' || fail "the manual page is not a section 6 page"
# The table server, where the build has it, comes with its own page.
if [ -e "$scratch/usr/bin/quorvane-server" ]; then
  gzip -dc "$share/man/man6/quorvane-server.6.gz" 2>/dev/null | grep -q '^\.TH QUORVANE-SERVER 6 ' ||
    fail "the server has no manual page in section 6"
fi
echo "install tree complete in $scratch"
