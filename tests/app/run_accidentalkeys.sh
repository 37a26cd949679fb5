#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the accidental-keys test on a virtual X server with a window manager (openbox), as on a
# player's desktop: the test starts the real game there and presses keys through XTest (xdotool).
# Nothing of the user's desktop is read: the run gets a fresh home, configuration and runtime folder.
# Without the tools it needs, the test says it is skipped (support/skip.sh).
set -euo pipefail
test_binary=$1
shift
missing=()
for tool in xvfb-run openbox xdotool xprop; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  # shellcheck source=tests/support/skip.sh
  . "$(dirname "$0")/../support/skip.sh"
  zandavo_skip "missing for the accidental-keys test: ${missing[*]} (bash scripts/setup.sh test installs them)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID QT_STYLE_OVERRIDE GTK_THEME \
  QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_QPA_PLATFORM WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash "$(dirname "$0")/../support/under_wm.sh" "$test_binary" "$@"
