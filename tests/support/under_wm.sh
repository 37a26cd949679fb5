#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the X display with a window manager (openbox), as on a player's desktop: windows
# are framed, and a window shown maximised is maximised (without one it keeps the size it asked for).
#   xvfb-run -a bash tests/support/under_wm.sh COMMAND...
set -euo pipefail
for tool in openbox xprop; do
  command -v "$tool" >/dev/null || { echo "under_wm: $tool is missing (bash scripts/setup.sh test)" >&2; exit 1; }
done
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
# Windows mapped while the window manager starts up may never be shown: wait until it has named
# itself on the root window (up to 30 s on a loaded machine).
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$@"
