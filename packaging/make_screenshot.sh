#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes packaging/screenshots/main-window.png, the picture of the AppStream listing: the game as it
# comes up in a fresh game directory, run on a virtual X server (Xvfb), cropped to the game's part
# of the window; and beside it the same under two dark desktop themes, main-window-adwaita-dark.png
# (GTK's Adwaita-dark through Qt's gtk3 platform theme) and main-window-qt6ct-dark.png (qt6ct's
# "darker" scheme). Builds the game as the play command does.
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
mkdir -p "$work/runtime" "$work/config/qt6ct" "$work/home"
chmod 700 "$work/runtime"
# A dark qt6ct colour scheme, in a configuration folder of this script's own.
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
program="$PWD/build-play/zandavo"
shots="$PWD/packaging/screenshots"
mkdir -p "$shots"

# Xvfb keeps its screen in $work/Xvfb_screen0 (an X window dump), read once the window is up.
# The game under Qt's default look, under GTK's Adwaita-dark and under a qt6ct dark scheme: the
# three pictures are the same, as the game keeps its own colours on every desktop.
export work program shots
xvfb-run -a -s "-screen 0 1280x1024x24 -nocursor -fbdir $work" bash -c '
  set -euo pipefail
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME GTK_THEME QT_STYLE_OVERRIDE
  shoot() { # file, then the environment the game runs in
    local out="$shots/$1"
    shift
    rm -rf "$work/game"
    mkdir -p "$work/game/data"
    cp assets/data/*.wav "$work/game/data/"
    (cd "$work/game" && exec env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
      SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$@" "$program") &
    local game=$!
    for _ in $(seq 100); do
      xwininfo -name "Zandavo 3.0" >/dev/null 2>&1 && break
      sleep 0.2
    done
    sleep 3 # start-up lights the lamps and fills the list after the first paint
    local info x y
    info=$(xwininfo -name "Zandavo 3.0")
    x=$(sed -n "s/.*Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<<"$info")
    # The menu bar and the top-left 611 x 425 of the client area hold everything the game shows.
    convert "xwd:$work/Xvfb_screen0" -crop "640x480+$x+$y" +repage -strip "$out"
    kill $game 2>/dev/null || true
    wait $game 2>/dev/null || true
    echo "make_screenshot: wrote $out"
  }
  shoot main-window.png
  shoot main-window-adwaita-dark.png QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
  shoot main-window-qt6ct-dark.png QT_QPA_PLATFORMTHEME=qt6ct
'
