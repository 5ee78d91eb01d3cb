#!/usr/bin/env bash
# Installs the dependencies, builds the desktop program and the loopback server, and starts the
# program.
#
#   bash scripts/start.sh [--server ADDRESS] [CMAKE ARGUMENTS...] [-- PROGRAM ARGUMENTS...]
#
# With a server named (--server ADDRESS, or the environment variable VANTORIX_SERVER) the
# program starts connected to it. With none it starts the demo: the loopback server with its
# demo library and media, pure-ftpd on its media folder and the program connected to it, all in
# a network namespace of their own (scripts/demo.sh), so that nothing listens on the machine's
# network and no heartbeat leaves it. The demo's data folder is kept between runs under the
# user's data folder. Arguments after "--" go to the program (--cat, say, for its test agent);
# every other argument goes to cmake.
#
# As root the demo's namespace is a network namespace (unshare --net); as an ordinary user it is
# a user namespace as well, in which the user is root and the first range of subordinate ids
# (/etc/subuid, /etc/subgid) gives the other users, for pure-ftpd drops to one of them. What the
# demo leaves in its data folder is given back to the user when it ends.
set -euo pipefail
source "$(dirname "$0")/env.sh"

fail() {
  echo "$0: $*" >&2
  exit 2
}

server="${VANTORIX_SERVER:-}"
cmake_arguments=()
program_arguments=()
while [ $# -gt 0 ]; do
  case "$1" in
    --)
      shift
      program_arguments=("$@")
      break
      ;;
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

# The namespace below needs newuidmap and newgidmap (Debian's uidmap) when run as an ordinary
# user; the packages are installed here, once, and are a quick check when present (what only the
# tests need besides is left to the test command).
bash "$ROOT/scripts/install-deps.sh" --program

# Whether /etc/subuid (or /etc/subgid) gives the user a range.
has_range() {
  grep -qE "^($(id -un)|$(id -u)):[0-9]+:[1-9]" "$1" 2>/dev/null
}

if [ -z "$server" ]; then
  # The demo's namespace: a new network namespace needs root, or (as an ordinary user) a user
  # namespace of its own as well, with the user's subordinate ids in it.
  if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --net)
  else
    namespace=(unshare --net --map-root-user --map-auto)
  fi
  if ! reason="$("${namespace[@]}" true 2>&1)"; then
    if [ "$(id -u)" -ne 0 ] && ! { has_range /etc/subuid && has_range /etc/subgid; }; then
      # The first id past every range already given out (and not below adduser's own first).
      free="$(cat /etc/subuid /etc/subgid 2>/dev/null |
        awk -F: 'BEGIN { m = 100000 } $2 + $3 > m { m = $2 + $3 } END { print m }')"
      fail "cannot make a user namespace for the demo (${namespace[*]}: ${reason:-no reason given}):
the user $(id -un) has no range of subordinate ids in /etc/subuid and /etc/subgid. The demo's
FTP server runs its sessions as a user of their own, so the namespace needs more ids than
yours. Give $(id -un) a range that no other line of those files holds, for example:
  sudo usermod --add-subuids $free-$((free + 65535)) --add-subgids $free-$((free + 65535)) $(id -un)
or connect to a server of your own: bash scripts/start.sh --server ADDRESS"
    fi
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

# A local display (":N") that nothing serves: said now rather than after the build.
if [ -z "${WAYLAND_DISPLAY:-}" ] && [[ "${DISPLAY:-}" =~ ^:([0-9]+)(\.[0-9]+)?$ ]] &&
  [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  fail "no display answers at DISPLAY=$DISPLAY (no X server listens there): the program shows a
window. Start it from a desktop session, or on a virtual display:
  xvfb-run -a -s \"-screen 0 1920x1080x24\" bash scripts/start.sh"
fi

if [ -z "$server" ]; then
  DEMO_DATA="${XDG_DATA_HOME:-$HOME/.local/share}/vantorix-vree-zrv-demo"
  mkdir -p "$DEMO_DATA"
  # One demo a data folder: a second would start a second server on the same library (and a
  # second build in the same folder). The lock is the open file itself, held by this command
  # and the demo's servers (descriptor 9 is theirs), so it ends with the last of them however
  # they end; what the file says only names the holder.
  exec 9>>"$DEMO_DATA/demo.lock"
  if ! flock --nonblock 9; then
    running="$(head -n 1 "$DEMO_DATA/demo.lock" 2>/dev/null || true)"
    fail "the demo already runs on its data folder $DEMO_DATA${running:+ ($running)}.
A second one would start a second server on the same library: use the running demo's window,
or end it (close its window, or Ctrl+C in its terminal) and start again."
  fi
  since="$(date '+%Y-%m-%d %H:%M:%S')"
  # Names the holder: this command while it builds, then the demo's process (whose network
  # namespace is the demo's, for nsenter --target).
  holder() {
    printf '%s %s, display %s, since %s\n' "$1" "$2" "${DISPLAY:-${WAYLAND_DISPLAY:-}}" "$since" \
      >"$DEMO_DATA/demo.lock"
  }
  holder "start command" "$$"
fi

PROGRAM="$BUILD_DIR/bin/Vantorix Vree ZRV"
LOOPBACK_SERVER="$BUILD_DIR/bin/glim-loopback-server"
if [ -d "$BUILD_DIR" ] && [ ! -w "$BUILD_DIR" ]; then
  # A build folder of another user's (root's, say, on a shared checkout): even a build that
  # finds nothing to do writes its log there. Its programs are started as they are.
  [ "${#cmake_arguments[@]}" -eq 0 ] || fail "cannot configure $BUILD_DIR: not writable by $(id -un)"
  [ -x "$PROGRAM" ] && [ -x "$LOOPBACK_SERVER" ] ||
    fail "$BUILD_DIR is not writable by $(id -un) and holds no built program; build it as its
owner, or use a build folder of your own: BUILD_DIR=~/vantorix-build bash scripts/start.sh"
  echo "$0: $BUILD_DIR is not writable by $(id -un): starting its programs as they were built" >&2
else
  # A fresh build folder gets the program without tests and benchmarks; an existing one keeps
  # the switches it was configured with. Given no cmake arguments, an existing one is not
  # configured again: the build itself runs cmake when a CMakeLists.txt changed, and a configure
  # run costs seconds on every start.
  if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
    if [ "${#cmake_arguments[@]}" -gt 0 ]; then
      configure "${cmake_arguments[@]}"
    fi
  else
    configure -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCHMARKS=OFF "${cmake_arguments[@]}"
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS" --target vantorix_program glim-loopback-server
fi

# Mesa keeps its shader cache under the home of the user id it runs as (not $HOME), which is
# root's inside an ordinary user's namespace: named here, it is the user's own.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}"
if [ -n "$server" ]; then
  exec "$PROGRAM" --connect "$server" "${program_arguments[@]}"
fi

demo=("${namespace[@]}" -- bash "$ROOT/scripts/demo.sh" "$PROGRAM" "$LOOPBACK_SERVER" "$DEMO_DATA"
  "${program_arguments[@]}")

# Ctrl+C in a terminal goes to its whole foreground process group, which under xvfb-run holds
# the virtual display as well: the display would end at once, breaking the program's window
# under it. Where this command holds the terminal's foreground, the demo runs as a job of its
# own that is given the terminal, so that Ctrl+C reaches the demo alone: it stops the program
# and the servers, and the display goes after them.
foreground=0
if [ -t 0 ] && read -r -a stat 2>/dev/null </proc/$$/stat && [ "${stat[4]}" = "${stat[7]}" ]; then
  foreground=1
fi
if [ "$foreground" -eq 0 ]; then
  holder "demo process" "$$"
  exec "${demo[@]}"
fi
set -m
"${demo[@]}" &
holder "demo process" "$!"
status=0
fg >/dev/null || status=$?
# Ctrl+Z stops the job, and no shell here would ever let it go on: it goes on at once.
while [ -n "$(jobs -sp)" ]; do
  status=0
  fg >/dev/null || status=$?
done
exit "$status"
