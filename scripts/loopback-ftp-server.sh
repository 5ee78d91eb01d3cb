#!/usr/bin/env bash
# Serves the loopback server's media folder (the root of its "file://" URLs) over FTP with
# pure-ftpd, for the tests and for any program or script that runs the loopback server.
#
#   loopback-ftp-server.sh --media FOLDER --state FOLDER [--address A] [--port P]
#                          [--list-limit N] [--storage-size SIZE]
#
# The one login is the desktop program's default storage login, which its settings use
# unless changed. Sessions run as nobody, locked into the media folder; the login database,
# the pid file and pure-ftpd's session records stay in the state folder. Prints
# "ready ftp=PORT" once the server greets, then serves until SIGTERM, SIGINT or the end of
# its standard input (so it goes with the process that started it). --list-limit raises the
# number of entries pure-ftpd puts in one listing (its own cap otherwise). --storage-size gives
# the server a storage of SIZE bytes (tmpfs sizes: 4m, say) that starts as a copy of the media
# folder and that only the server sees (through /proc/PID/root, PID in the state folder's
# pure-ftpd.pid): a storage that fills up. Needs root: pure-ftpd locks every session into the
# folder and drops to nobody.
set -euo pipefail
# pure-ftpd lives in /usr/sbin, which an ordinary user's PATH (a user namespace's root keeps
# it) does not name; appended, so that a PATH of the caller's own still comes first.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

USER_NAME="lorbanet"
PASSWORD="galvorin"
SESSION_USER="nobody"
SESSION_GROUP="nogroup"

usage() {
  echo "usage: $0 --media FOLDER --state FOLDER [--address A] [--port P] [--list-limit N]" \
    "[--storage-size SIZE]" >&2
  exit 2
}

media="" state="" address="127.0.0.1" port=21 list_limit="" storage_size=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --media) media="$2" ;;
    --state) state="$2" ;;
    --address) address="$2" ;;
    --port) port="$2" ;;
    --list-limit) list_limit="$2" ;;
    --storage-size) storage_size="$2" ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$media" ] && [ -n "$state" ] || usage
case "$port" in '' | *[!0-9]*) usage ;; esac
case "$list_limit" in *[!0-9]*) usage ;; esac
case "$storage_size" in *[!0-9kmg]*) usage ;; esac
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (pure-ftpd locks its sessions into the media folder)" >&2
  exit 2
fi

mkdir -p "$media" "$state/run"
media="$(realpath "$media")"
state="$(realpath "$state")"
# The login database holds the folder in a colon-separated line.
case "$media" in *:*) echo "$0: the media folder's path holds a colon: $media" >&2; exit 2 ;; esac
chmod 700 "$state"
# Sessions run as nobody: the media are theirs to upload, rename and remove. The loopback
# server, running as root, keeps reading and writing them.
chown -R "$SESSION_USER:$SESSION_GROUP" "$media"

# The login database: the password as a salted SHA-512 crypt hash (pure-pw's own hash costs
# over a second of processor time at each login, and every test logs in). "/./" locks the
# session into the folder before it.
hash="$(printf '%s' "$PASSWORD" | openssl passwd -6 -stdin)"
printf '%s:%s:%s:%s::%s/./::::::::::::\n' "$USER_NAME" "$hash" \
  "$(id -u "$SESSION_USER")" "$(getent group "$SESSION_GROUP" | cut -d: -f3)" "$media" \
  >"$state/users"
pure-pw mkdb "$state/users.pdb" -f "$state/users"

exec 3<&0
# pure-ftpd keeps its session records under /run/pure-ftpd, which it cannot be told otherwise:
# it gets a mount namespace of its own with the state folder's run/ over /run (and, with a
# storage size, a storage of that size over the media folder). It ends with this script, even
# when this script is killed outright.
setpriv --pdeathsig TERM -- unshare --mount --propagation private -- \
  /bin/sh -c 'mount --bind "$0" /run || exit 1
    if [ -n "$1" ]; then
      mkdir -p "$2" && mount -t tmpfs -o "size=$1,mode=0755" tmpfs "$2" && cp -a "$3/." "$2/" &&
        chown "$4" "$2" && mount --bind "$2" "$3" || exit 1
    fi
    shift 4 && exec "$@"' "$state/run" "$storage_size" "$state/storage" "$media" \
  "$SESSION_USER:$SESSION_GROUP" \
  pure-ftpd -f none -S "$address,$port" -l "puredb:$state/users.pdb" -E -A -H \
  -g "$state/pure-ftpd.pid" ${list_limit:+-L "$list_limit:5"} </dev/null 3<&- &
server=$!
reader=""
stop() {
  kill -TERM "$server" ${reader:+"$reader"} 2>/dev/null || true
  wait 2>/dev/null || true
}
trap 'stop; exit 0' TERM INT

# pure-ftpd says nothing when it listens (nor fails to: it ends with status 0), so the script
# waits for its greeting, and for as long as it runs.
while :; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "$0: pure-ftpd ended before it served $address:$port" >&2
    exit 1
  fi
  greeting="$( (exec 4<>"/dev/tcp/$address/$port" && read -r -t 10 line <&4 && echo "$line") 2>/dev/null || true)"
  case "$greeting" in 220*) break ;; esac
  sleep 0.05
done
echo "ready ftp=$port"

cat <&3 >/dev/null &
reader=$!
wait -n "$server" "$reader" || true
stop
