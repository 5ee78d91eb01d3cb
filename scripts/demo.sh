#!/usr/bin/env bash
# The demo of scripts/start.sh, run inside the network namespace that script makes: the
# loopback server on the demo data folder, pure-ftpd on its media folder with the program's
# default storage login, and the program connected to 127.0.0.1. Both servers stop when the
# program ends (or when this script is told to stop). What the servers made in the data folder
# is then given back to the folder's owner: the FTP server's sessions run as another user.
#
#   demo.sh PROGRAM LOOPBACK_SERVER DATA_FOLDER [PROGRAM ARGUMENTS...]
set -euo pipefail
# ip and pure-ftpd live in the sbin folders, which an ordinary user's PATH does not name.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

[ $# -ge 3 ] || { echo "usage: $0 PROGRAM LOOPBACK_SERVER DATA_FOLDER [PROGRAM ARGUMENTS...]" >&2; exit 2; }
program="$1"
loopback_server="$2"
data="$3"
shift 3
scripts="$(cd "$(dirname "$0")" && pwd)"
# What the servers say goes to files beside the data, so the program's terminal stays its own.
state="$data/run"
mkdir -p "$state"
# Outside a desktop login (a plain terminal, su, xvfb-run) there is no runtime folder: Qt would
# take a shared one under /tmp and warn about it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$state/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

# Refuse to run anywhere but in a namespace of its own: the servers listen on fixed ports.
if [ "$(readlink /proc/self/ns/net)" = "$(readlink /proc/1/ns/net 2>/dev/null || true)" ]; then
  echo "$0: runs only in a network namespace of its own (start it with scripts/start.sh)" >&2
  exit 2
fi
# The namespace's only interface carries the discovery heartbeats too: multicast on it, and the
# multicast route through it, as on a machine's network.
ip link set lo up multicast on
ip route replace 224.0.0.0/4 dev lo ||
  echo "demo: no multicast route in the namespace: the demo server will not be discovered" >&2

server_pid="" ftp_pid="" program_pid=""
stop() {
  trap - EXIT INT TERM
  [ -z "$program_pid" ] || kill -TERM "$program_pid" 2>/dev/null || true
  [ -z "$ftp_pid" ] || kill -TERM "$ftp_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || kill -TERM "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # In an ordinary user's namespace the sessions' user is one of the user's subordinate ids,
  # whose files the user could not remove or change after the run.
  chown -R -h --reference="$data" "$data" 2>/dev/null || true
  echo "demo: servers stopped"
}
trap 'stop' EXIT
trap 'exit 143' INT TERM

# Waits until FILE holds a line starting with WORD while PID runs.
wait_for_line() {
  local file="$1" word="$2" pid="$3" what="$4"
  for _ in $(seq 1 1200); do
    if grep -q "^$word" "$file" 2>/dev/null; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "demo: $what ended before it was ready; its output ($file):" >&2
      tail -n 20 "$file" >&2 || true
      return 1
    fi
    sleep 0.1
  done
  echo "demo: $what not ready after two minutes ($file)" >&2
  return 1
}

# The server reports the program's own version (app/main.cpp) as a public release, as a server
# in the field would (the program warns of anything else); VANTORIX_DEMO_FIRMWARE=internal
# keeps the loopback server's internal version, any other value is reported as a public
# release of that version.
firmware="${VANTORIX_DEMO_FIRMWARE:-1.4.0}"
firmware_options=(--firmware "$firmware" --public-release)
[ "$firmware" != internal ] || firmware_options=()

# A server's log is kept for one run more, and capped: the data folder is kept between runs.
log_cap=$((4 * 1024 * 1024))
capped_log() {
  local file="$1" line written=0
  exec 3>"$file"
  # Reads to the end whatever it writes, so that the server never blocks on a full pipe.
  while IFS= read -r line || [ -n "$line" ]; do
    [ "$written" -le "$log_cap" ] || continue
    written=$((written + ${#line} + 1))
    if [ "$written" -le "$log_cap" ]; then
      printf '%s\n' "$line" >&3
    else
      echo "(capped at $log_cap bytes)" >&3
    fi
  done
}

for log in loopback-server ftp-server; do
  [ ! -f "$state/$log.log" ] || mv -f "$state/$log.log" "$state/$log.log.1"
done
# Displays whose EDIDs conform (the server's default two are real dumps that do not), so that
# neither the server nor the program complains about the demo's own displays.
edids="$scripts/../testdata/edid"
displays=(--display "HDMI-1=$edids/Digital_Dell_DELA098_290211271D88.bin"
  --display "DP-1=$edids/Digital_Dell_DELA1C4_9B5BA13454C1.bin")
"$loopback_server" --data "$data" --play-demo "${firmware_options[@]}" "${displays[@]}" \
  > >(capped_log "$state/loopback-server.log") 2>&1 &
server_pid=$!
wait_for_line "$state/loopback-server.log" ready "$server_pid" "the loopback server"
echo "demo: loopback server ready on 127.0.0.1 (data in $data)"

# The FTP server runs until its standard input ends: a pipe this script holds open.
mkfifo "$state/ftp-input" 2>/dev/null || [ -p "$state/ftp-input" ]
bash "$scripts/loopback-ftp-server.sh" --media "$data/media" --state "$state/ftp" \
  <"$state/ftp-input" > >(capped_log "$state/ftp-server.log") 2>&1 &
ftp_pid=$!
exec 7>"$state/ftp-input"
if wait_for_line "$state/ftp-server.log" "ready ftp=" "$ftp_pid" "the FTP server"; then
  echo "demo: FTP server ready on 127.0.0.1 port 21 (the server files of the FILES page)"
else
  echo "demo: going on without the server's storage (the FILES page's server side stays empty)" >&2
  ftp_pid=""
fi

# The start command's lock of the data folder (descriptor 9) stays with the servers, which
# write there, not with the program.
"$program" --connect 127.0.0.1 "$@" 9>&- &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=""
exit "$status"
