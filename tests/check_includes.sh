#!/bin/sh
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Includes point one way, from the window (app/) down to the core: a file of core/, roster/,
# machine/, game/, sound/ or cheque/ that includes anything of app/ is named and fails the check.
# The core library links QtCore alone, so a widget include there already fails its build.
cd "${1:-$(dirname "$0")/..}" || exit 2
found=$(grep -rn '#include *"app/' core roster machine game sound cheque)
if [ -n "$found" ]; then
    echo "includes from below the window into app/:"
    echo "$found"
    exit 1
fi
echo "includes point one way: core/ roster/ machine/ game/ sound/ cheque/ include nothing of app/"
