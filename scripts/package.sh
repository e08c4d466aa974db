#!/usr/bin/env bash
# Build the Debian package, build/package/quorvane_VERSION_ARCH.deb, and
# judge it with lintian (packaging/check_package.sh).
#   scripts/package.sh          build it, list what it holds and needs, check it
#   scripts/package.sh --try    then install it with apt, start the installed
#                               game under Xvfb, deal a round, and remove the
#                               package again
# The maintainer named in the package is a build setting, kept in
# build/package: QUORVANE_MAINTAINER="Name <address>" scripts/package.sh.
# Until one is given, the package names a placeholder that cannot receive
# mail and is not ready to publish.
set -euo pipefail
cd "$(dirname "$0")/.."
try=0
case "${1:-}" in
  "") ;;
  --try) try=1 ;;
  *) echo "usage: $0 [--try]" >&2; exit 2 ;;
esac

scripts/deps.sh package
# The page the packaged server serves.
scripts/web_build.sh
maintainer=()
[ -n "${QUORVANE_MAINTAINER:-}" ] && maintainer=("-DQUORVANE_MAINTAINER=$QUORVANE_MAINTAINER")
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF \
  -DQUORVANE_PACKAGE_SERVER=ON -DQUORVANE_PAGE_DIR="$PWD/build/web/page" "${maintainer[@]}" >/dev/null
cmake --build build/package -j"$(nproc)"
rm -f build/package/quorvane_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/quorvane_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Recommends
dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$'
placeholder=$(sed -n 's/^QUORVANE_PLACEHOLDER_MAINTAINER:INTERNAL=//p' build/package/CMakeCache.txt)
packaging/check_package.sh "$deb" "$placeholder"
not_ready() {
  [ "$(dpkg-deb --field "$deb" Maintainer)" = "$placeholder" ] || return 0
  echo "NOT READY TO PUBLISH: the maintainer is the placeholder $placeholder;"
  echo "  rebuild with QUORVANE_MAINTAINER=\"Name <address>\" $0"
}
if [ "$try" -eq 0 ]; then
  not_ready
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q "install ok installed"; then
  echo "quorvane is installed already; remove it first (apt-get remove quorvane)" >&2
  exit 1
fi
display=
xvfb=
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  echo "== removing the package"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq --purge quorvane >/dev/null
}
trap cleanup EXIT
echo "== installing with apt"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null

desktop=/usr/share/applications/io.github.quorvane.Quorvane.desktop
[ -f "$desktop" ] || { echo "FAIL: $desktop not installed" >&2; exit 1; }
installed=$(sed -n 's/^Exec=//p' "$desktop")
[ "$installed" = /usr/games/quorvane ] && [ -x "$installed" ] ||
  { echo "FAIL: the desktop entry starts $installed, not an installed /usr/games/quorvane" >&2; exit 1; }
echo "installed: $installed"
for f in /usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml \
  /usr/share/man/man6/quorvane.6.gz /usr/share/doc/quorvane/{copyright,changelog.gz} \
  /usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/io.github.quorvane.Quorvane.png \
  /usr/games/quorvane-server /usr/share/man/man6/quorvane-server.6.gz \
  /lib/systemd/system/quorvane-server.service /usr/share/games/quorvane/page/index.html \
  /usr/share/doc/quorvane/examples/nginx.conf; do
  [ -f "$f" ] || { echo "FAIL: $f not installed" >&2; exit 1; }
done
desktop-file-validate "$desktop"
appstreamcli validate --no-net /usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml

for n in $(seq 150 199); do
  [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Started as the desktop entry starts it, with nothing of the build tree
# around.
(cd / && env -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH "$installed") &
game=$!
win=$(timeout 20 xdotool search --sync --name '^Quorvane for Windows$' | head -n 1)
[ -n "$win" ] || { echo "FAIL: the installed game opened no window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
xdotool windowfocus --sync "$win" key F2
sleep 0.5
kill -0 "$game" || { echo "FAIL: the game died after New Game" >&2; exit 1; }
echo "the installed game runs"
not_ready
