#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes packaging/screenshots/main-window.png, the picture of the AppStream listing: the game as it
# comes up in a fresh game directory, run on a virtual X server (Xvfb), cropped to the game's part
# of the window. Builds the game as the play command does.
#
#   bash packaging/make_screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh assets
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDAVO_BUILD_TESTS=OFF -DZANDAVO_BUILD_BENCHMARKS=OFF >/dev/null
ninja -C build-play zandavo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game/data" "$work/runtime"
chmod 700 "$work/runtime"
cp assets/data/*.wav "$work/game/data/"
program="$PWD/build-play/zandavo"
out="$PWD/packaging/screenshots/main-window.png"
mkdir -p "$(dirname "$out")"

# Xvfb keeps its screen in $work/Xvfb_screen0 (an X window dump), read once the window is up.
export work program out
xvfb-run -a -s "-screen 0 1280x1024x24 -nocursor -fbdir $work" bash -c '
  set -euo pipefail
  cd "$work/game"
  XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$program" &
  game=$!
  trap "kill $game 2>/dev/null || true" EXIT
  for _ in $(seq 100); do
    xwininfo -name "Zandavo 3.0" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 3 # start-up lights the lamps and fills the list after the first paint
  info=$(xwininfo -name "Zandavo 3.0")
  x=$(sed -n "s/.*Absolute upper-left X: *//p" <<<"$info")
  y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<<"$info")
  # The menu bar and the top-left 611 x 425 of the client area hold everything the game shows.
  convert "xwd:$work/Xvfb_screen0" -crop "640x480+$x+$y" +repage -strip "$out"
'
echo "make_screenshot: wrote $out"
