#!/usr/bin/env bash
# Install the Debian packages a purpose needs, when any is missing.
# Usage: scripts/deps.sh run|test|bench|package|web
set -euo pipefail

build=(cmake make g++ qt6-base-dev libxcb1-dev fonts-dejavu-core fonts-liberation2)
# The browser page (emscripten) and its tests (node, npm, Chromium).
web=(emscripten nodejs chromium)
case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" libgtest-dev libgmock-dev xvfb xdotool x11-utils openbox xfwm4 dbus-daemon dbus-bin at-spi2-core python3-pyatspi wmctrl desktop-file-utils appstream valgrind lintian) ;;
  bench) want=("${build[@]}" libbenchmark-dev xvfb xdotool x11-utils dbus-daemon libxcb1-dev valgrind) ;;
  # The Debian package, its checker and validators, and a trial install under Xvfb.
  package) want=("${build[@]}" dpkg-dev file lintian desktop-file-utils appstream xvfb xdotool x11-utils) ;;
  web) want=("${build[@]}" "${web[@]}") ;;
  *) echo "usage: $0 run|test|bench|package|web" >&2; exit 2 ;;
esac
[ "${1:-run}" = test ] && want+=("${web[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Some nodejs packages (NodeSource's) carry npm and conflict with Debian's.
case " ${want[*]} " in *" nodejs "*) command -v npm >/dev/null || missing+=(npm) ;; esac
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
