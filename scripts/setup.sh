#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian 12 packages a command needs, when any is missing (with apt-get when run as
# root; otherwise it names them and stops).
#
#   bash scripts/setup.sh [play] [test] [bench] [assets] [package]
#
# play:    build and run the game (the default); every other set builds on it
# test:    the test suite's X server and window manager, keys through XTest and the X library a
#          test pings the game's window with, Wayland compositors (weston, mutter, KWin,
#          sway; with imagemagick's import to read a nested compositor's screen), print
#          server with a PDF printer, PDF reader, speech recogniser and sound tools, the dark desktop
#          themes (GTK's through Qt's gtk3 platform theme, qt6ct), the screen reader Orca, and the
#          package checks
# bench:   the X server for start-up under xcb, a private sound server and its client library
# assets:  what the picture, sound and screenshot scripts use (the screenshots under dark themes too)
# package: what building the Debian package and checking it takes
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsdl2-dev libxcb1-dev libcups2-dev
  fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-urw-base35
)
package=(dpkg-dev debhelper file lintian appstream desktop-file-utils)
test=(
  xvfb xauth
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  sox pocketsphinx pocketsphinx-en-us python3
  python3-pyatspi python3-xlib at-spi2-core dbus-daemon libglib2.0-bin orca
  pulseaudio pulseaudio-utils
  xdotool x11-xkb-utils libxcb1-dev xclip
  openbox x11-utils qt6-gtk-platformtheme qt6ct
  weston qt6-wayland mutter kwin-wayland sway xwayland imagemagick
  reuse "${package[@]}"
)
bench=(xvfb xauth pulseaudio pulseaudio-utils libpulse-dev)
assets=(festival festvox-us-slt-hts sox pocketsphinx pocketsphinx-en-us python3 xvfb xauth x11-utils imagemagick
  qt6-gtk-platformtheme qt6ct weston qt6-wayland)

[ $# -eq 0 ] && set -- play
packages=("${play[@]}")
for set in "$@"; do
  case $set in
    play) ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    assets) packages+=("${assets[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *) echo "setup.sh: unknown set '$set' (play, test, bench, assets, package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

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
