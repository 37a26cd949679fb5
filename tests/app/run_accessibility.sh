#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the accessibility test the way a screen reader meets the game: on a virtual X server, with a
# private session bus that starts its own accessibility bus and registry, never the user's.
set -euo pipefail
test_binary=$1
shift
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb-run)
command -v dbus-run-session >/dev/null || missing+=(dbus-run-session)
# Debian's pyatspi belongs to the system's python, whatever python3 comes first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -ne 0 ]; then
  # shellcheck source=tests/support/skip.sh
  . "$(dirname "$0")/../support/skip.sh"
  zandavo_skip "missing for the accessibility test: ${missing[*]} (bash scripts/setup.sh test installs them)"
fi
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export ZANDAVO_ATSPI_PYTHON=$python QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  dbus-run-session -- "$test_binary" "$@"
