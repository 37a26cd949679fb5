#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes packaging/screenshots/main-window-wayland-2x.png: the game as it comes up in a fresh game
# directory on Wayland, on a screen scaled to 200 %, taken by the compositor itself. It runs a
# private weston (headless, drawn in memory, output scale 2) with qt6-wayland, and crops weston's
# screenshot to its panel, the game's menu and the part of the maximised window that holds the
# game. Builds the game as the play command does; ZANDAVO_PROGRAM names another build of it.
#
#   bash packaging/make_screenshot_wayland.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh assets
program=${ZANDAVO_PROGRAM:-}
if [ -z "$program" ]; then
  cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANDAVO_BUILD_TESTS=OFF -DZANDAVO_BUILD_BENCHMARKS=OFF >/dev/null
  ninja -C build-play zandavo
  program="$PWD/build-play/zandavo"
fi
out="$PWD/packaging/screenshots/main-window-wayland-2x.png"
mkdir -p "$(dirname "$out")"

work=$(mktemp -d)
weston_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game/data" "$work/runtime" "$work/shots"
chmod 700 "$work/runtime"
cp assets/data/*.wav "$work/game/data/"
export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=zandavo-shot
unset DISPLAY

# 1440 x 1120 device pixels: 720 x 560 at 200 %, room for the panel, the title bar and the game.
weston --no-config --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
  --socket="$WAYLAND_DISPLAY" --width=1440 --height=1120 --scale=2 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 150); do
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
  sleep 0.2
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { cat "$work/weston.log" >&2; exit 1; }

(cd "$work/game" && SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=wayland exec "$program") &
game_pid=$!

shot() {
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && weston-screenshooter >/dev/null)
  ls "$work/shots"/*.png 2>/dev/null || true
}
# Up when the player selection panel's silver shows where it lies on a maximised game.
for _ in $(seq 150); do
  kill -0 "$game_pid"
  file=$(shot)
  [ -n "$file" ] && [ "$(convert "$file" -format "%[pixel:p{1100,500}]" info:)" = "srgb(192,192,192)" ] && break
  sleep 0.2
done
sleep 3 # start-up lights the lamps and fills the list after the first paint
file=$(shot)
# Weston's panel, the window's menu and the top-left 640 x 530 of the output at 100 %.
convert "$file" -crop "1280x1060+0+0" +repage -strip "$out"
echo "make_screenshot_wayland: wrote $out"
