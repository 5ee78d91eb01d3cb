#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, taking xvfb-run's "-a -s ARGS" form.
# Xvfb chooses a free display number itself and reports it (-displayfd), so tests started side
# by side never pick the same number, as xvfb-run -a can when two look at once. With -w a window
# manager (openbox, no compositor) frames the windows, as on a desktop.
set -u
server_args=()
window_manager=""
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -w) window_manager=openbox; shift ;;
    -s) read -r -a server_args <<<"$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [-a] [-s 'server arguments'] command [arguments]" >&2
  exit 2
fi

log="$(mktemp)"
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp "${server_args[@]}" 2>"$log"; }
xvfb_pid=$XVFB_PID
wm_pid=""
stop_server() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 143' TERM INT HUP

# A loaded machine can take a while to start the server; it writes the number once it listens.
if ! read -r -t 120 display <&"${XVFB[0]}" || [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$log" >&2
  exit 1
fi
if [ -n "$window_manager" ]; then
  # Openbox runs its start-up command once it manages the screen.
  ready="$(mktemp -u)"
  DISPLAY=":$display" "$window_manager" --sm-disable --startup "touch $ready" >>"$log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1200); do
    [ -e "$ready" ] && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$ready" ]; then
    echo "$window_manager did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  rm -f "$ready"
fi
DISPLAY=":$display" "$@"
