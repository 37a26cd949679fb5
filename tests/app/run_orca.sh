#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the game with the screen reader Orca listening, as a blind player meets it: a virtual X
# server with a window manager, a private session bus with its own accessibility bus, the screen
# reader switched on the way a desktop does it, then Orca itself and the game, played with real keys
# (orca_round.py). Nothing of the user's session or settings is used.
#
#   bash run_orca.sh GAME SOURCE_DIR
# Exit status 77 (ctest: skipped) when something Orca needs is missing or Orca cannot start.
set -euo pipefail
game=$1
source_dir=$2
missing=()
for tool in xvfb-run dbus-run-session openbox xprop xdotool orca gdbus; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
# Debian's pyatspi belongs to the system's python, whatever python3 comes first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -ne 0 ]; then
  echo "skipped: missing for the screen reader test: ${missing[*]} (bash scripts/setup.sh test installs them)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zandavo-orca.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data-home" "$work/cache" "$work/runtime" "$work/game"
chmod 700 "$work/runtime"
# The game's folder: its recordings and the roster file the driver writes.
cp -r "$source_dir/assets/data" "$work/game/data"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data-home" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy QT_IM_MODULE=none
# A desktop turns the screen reader on by the accessibility bus's switch; nothing forces Qt's bridge.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON NO_AT_BRIDGE \
  QT_ACCESSIBILITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
  QT_SCALE_FACTOR WAYLAND_DISPLAY
export GTK_MODULES=gail:atk-bridge
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash "$(dirname "$0")/../support/under_wm.sh" \
  dbus-run-session -- "$python" "$(dirname "$0")/orca_round.py" "$game" "$work"
