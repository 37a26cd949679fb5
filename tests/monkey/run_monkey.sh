#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the random player (monkey.py) against the real game as a player's desktop has it: a virtual X
# server, the openbox window manager and a private session bus that starts its own accessibility bus,
# never the user's.
#   run_monkey.sh GAME SOURCE_DIR [monkey.py arguments]
# Exits 77 (ctest's "skipped") when a tool it needs is missing.
set -euo pipefail
game=$1
source_dir=$2
shift 2
missing=()
for tool in xvfb-run dbus-run-session openbox xprop; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# Debian's pyatspi and python3-xlib belong to the system's python, whatever python3 comes first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
"$python" -c 'import Xlib.ext.xtest' 2>/dev/null || missing+=(python3-xlib)
if [ ${#missing[@]} -ne 0 ]; then
  echo "skipped: missing for the random player: ${missing[*]} (bash scripts/setup.sh test installs them)" >&2
  exit 77
fi
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  dbus-run-session -- bash "$source_dir/tests/support/under_wm.sh" \
  "$python" "$source_dir/tests/monkey/monkey.py" --game "$game" --source "$source_dir" "$@"
