#!/usr/bin/env bash
# Installs the dependencies, builds the desktop program and the loopback server, and starts the
# program.
#
#   bash scripts/start.sh [--server ADDRESS] [CMAKE ARGUMENTS...]
#
# With a server named (--server ADDRESS, or the environment variable VANTORIX_SERVER) the
# program starts connected to it. With none it starts the demo: the loopback server with its
# demo library and media, pure-ftpd on its media folder and the program connected to it, all in
# a network namespace of their own (scripts/demo.sh), so that nothing listens on the machine's
# network and no heartbeat leaves it. The demo's data folder is kept between runs under the
# user's data folder. Every other argument goes to cmake.
set -euo pipefail
source "$(dirname "$0")/env.sh"

fail() {
  echo "$0: $*" >&2
  exit 2
}

server="${VANTORIX_SERVER:-}"
cmake_arguments=()
while [ $# -gt 0 ]; do
  case "$1" in
    --server)
      [ $# -ge 2 ] || fail "--server needs an address"
      server="$2"
      shift 2
      ;;
    --server=*)
      server="${1#--server=}"
      shift
      ;;
    *)
      cmake_arguments+=("$1")
      shift
      ;;
  esac
done

# The program needs a display; found out before the build rather than after it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  fail "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the program shows a window.
Start it from a desktop session, or on a virtual display:
  xvfb-run -a -s \"-screen 0 1920x1080x24\" bash scripts/start.sh"
fi

if [ -z "$server" ]; then
  # The demo's namespace: a new network namespace needs root, or (as an ordinary user) a user
  # namespace of its own as well.
  if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --net)
  else
    namespace=(unshare --map-root-user --net)
  fi
  if ! reason="$("${namespace[@]}" true 2>&1)"; then
    fail "cannot make a network namespace for the demo (${namespace[*]}: ${reason:-no reason given}).
The demo's servers listen on fixed ports and send heartbeats, so they run only in a namespace
of their own, never on this machine's network. Run this as root, or allow user namespaces
(sysctl kernel.unprivileged_userns_clone=1 and user.max_user_namespaces above 0), or connect to
a server of your own: bash scripts/start.sh --server ADDRESS"
  fi
  # Inside the namespace only the display's socket files are reachable, not TCP.
  case "${DISPLAY:-}" in
    '' | :* | unix:* | /*) ;;
    *)
      if [ -z "${WAYLAND_DISPLAY:-}" ]; then
        fail "the display $DISPLAY is reached over the network, which the demo's namespace cannot
reach. Use a local display, or connect to a server: bash scripts/start.sh --server ADDRESS"
      fi
      ;;
  esac
fi

bash "$ROOT/scripts/install-deps.sh"
# A fresh build folder gets the program without tests and benchmarks; an existing one keeps the
# switches it was configured with.
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  configure "${cmake_arguments[@]}"
else
  configure -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCHMARKS=OFF "${cmake_arguments[@]}"
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target vantorix_program glim-loopback-server

PROGRAM="$BUILD_DIR/bin/Vantorix Vree ZRV"
if [ -n "$server" ]; then
  exec "$PROGRAM" --connect "$server"
fi

DEMO_DATA="${XDG_DATA_HOME:-$HOME/.local/share}/vantorix-vree-zrv-demo"
mkdir -p "$DEMO_DATA"
exec "${namespace[@]}" -- bash "$ROOT/scripts/demo.sh" "$PROGRAM" \
  "$BUILD_DIR/bin/glim-loopback-server" "$DEMO_DATA"
