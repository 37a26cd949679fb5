#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the typed-names test on a virtual X server with a window manager (openbox), as on a player's
# desktop, with a fresh home and runtime folder. Without the X server, the window manager or
# xdotool the test cannot run: it says so and exits with 77, which ctest reports as skipped.
set -euo pipefail
test_binary=$1
shift
missing=()
for tool in xvfb-run openbox xprop xdotool xkbcomp; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "skipped: missing for the typed-names test: ${missing[*]} (bash scripts/setup.sh test installs them)" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_IM_MODULE XMODIFIERS
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash "$(dirname "$0")/../support/under_wm.sh" "$test_binary" "$@"
