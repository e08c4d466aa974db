#!/usr/bin/env bash
# Install the Debian packages a purpose needs, when any is missing.
# Usage: scripts/deps.sh run|test|bench|package|web|web-test|server
set -euo pipefail

build=(cmake make g++ qt6-base-dev qt6-websockets-dev libxcb1-dev fonts-dejavu-core fonts-liberation2)
# The browser page: what builds it (emscripten, under node; no Qt) and
# serves it with its tables (quorvane-server: g++ and Boost; python3 checks
# the port first; terser shortens its script), then what its tests and
# benchmark drive it with.
web=(cmake make g++ emscripten nodejs node-terser python3 libboost1.81-dev)
web_test=(chromium)
# The table server (quorvane-server): Asio and Beast, headers only. The game
# itself never needs them.
server=(libboost1.81-dev)
case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${server[@]}" haproxy libgtest-dev libgmock-dev clang libclang-rt-14-dev xvfb xdotool x11-utils x11-xserver-utils openbox xfwm4 dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca wmctrl desktop-file-utils appstream valgrind lintian) ;;
  bench) want=("${build[@]}" libbenchmark-dev xvfb xdotool x11-utils dbus-daemon libxcb1-dev valgrind) ;;
  # The Debian package (with the server and the page it serves), its checker
  # and validators, and a trial install under Xvfb.
  package) want=("${build[@]}" "${server[@]}" "${web[@]}" dpkg-dev file lintian desktop-file-utils appstream xvfb xdotool x11-utils) ;;
  web) want=("${web[@]}") ;;
  web-test) want=("${web[@]}" "${web_test[@]}") ;;
  server) want=("${build[@]}" "${server[@]}") ;;
  *) echo "usage: $0 run|test|bench|package|web|web-test|server" >&2; exit 2 ;;
esac
[ "${1:-run}" = test ] && want+=("${web[@]}" "${web_test[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the tests' own packages; some nodejs packages (NodeSource's) carry
# an npm of their own that conflicts with Debian's.
case " ${want[*]} " in *" chromium "*) command -v npm >/dev/null || missing+=(npm) ;; esac
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
