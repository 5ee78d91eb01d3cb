#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run, and what only the
# tests need besides (skipped with --program). Safe to run again: apt-get skips what is already
# installed.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libboost1.81-all-dev libfmt-dev nlohmann-json3-dev liblz4-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev prometheus-cpp-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-websockets-dev qt6-svg-dev
  qt6-5compat-dev qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qt-labs-platform qml6-module-qt-labs-qmlmodels
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qt5compat-graphicaleffects libgl1-mesa-dev
  edid-decode xserver-xorg-core xcvt clang libclang-rt-14-dev xxd
  unzip libarchive-tools
  socat netcat-openbsd
  python3-websockets
  wrk
  libavutil-dev libswresample-dev sox
  rapidjson-dev libsimdjson-dev
  prometheus
  ffmpeg
  libsoundtouch-dev libsoxr-dev
  imagemagick
  python3-lz4
  xvfb xdotool qml6-module-qttest fonts-open-sans
  fonts-dejavu-core
  pure-ftpd lftp openssl
  python3-jsonpatch
  nginx
  linux-perf gdb
  libwrap0 libcap2 libpam0g libssl3
  iproute2 uidmap
  locales
  at-spi2-core dbus-daemon
  libxcb1-dev
  openbox
)

# Skip apt entirely when everything is present: keeps repeated runs fast and offline-safe. One
# dpkg-query for the whole list (one a package costs seconds on each start).
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
  # The tests run pure-ftpd themselves, inside their own network namespaces. The system
  # service that the package starts and enables would serve every local account over FTP
  # to the network, so it is stopped and disabled right after its installation.
  if printf '%s\n' "${missing[@]}" | grep -qx pure-ftpd; then
    if [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now pure-ftpd >/dev/null 2>&1 || true
    else
      $SUDO update-rc.d pure-ftpd disable >/dev/null 2>&1 || true
    fi
  fi
fi

# What only the tests need (a second locale, a second FTP server and its user) is left to the
# test command: the start command asks for the packages alone (--program), so that a first
# start neither generates locales nor downloads anything beyond the packages.
if [ "${1:-}" = "--program" ]; then
  exit 0
fi

# A locale with a decimal comma, so that the tests can show that wire texts do not follow the
# process locale. Enabled in locale.gen, so that a later locale-gen keeps it.
if ! locale -a 2>/dev/null | grep -ix 'de_DE.utf8' >/dev/null; then
  $SUDO sed -i -E 's/^#[[:space:]]*(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# vsftpd, the FTP tests' second server, conflicts with pure-ftpd as a Debian package (both
# provide ftp-server): its Debian package is unpacked into a folder of its own instead, never
# installed, so no service of it exists; its libraries are packages of the list above.
VSFTPD_ROOT=/opt/glim-vsftpd
if [ ! -x "$VSFTPD_ROOT/usr/sbin/vsftpd" ]; then
  download="$(mktemp -d)"
  chmod 755 "$download"
  if ! (cd "$download" && apt-get download -q vsftpd >/dev/null 2>&1); then
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
    (cd "$download" && apt-get download -q vsftpd)
  fi
  $SUDO dpkg-deb -x "$download"/vsftpd_*.deb "$VSFTPD_ROOT"
  rm -rf "$download"
fi
# The anonymous sessions' user, as vsftpd's own package would make it.
if ! id ftp >/dev/null 2>&1; then
  $SUDO adduser --system --group --home /srv/ftp ftp >/dev/null
fi
[ -d /srv/ftp ] || $SUDO mkdir -p /srv/ftp
