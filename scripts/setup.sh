#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and be tested, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsdl2-dev
  xvfb xauth
  fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  espeak-ng sox
  python3-pyatspi at-spi2-core dbus-daemon
  pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
