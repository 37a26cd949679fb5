#!/bin/sh
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Each folder is a layer, and includes point one way, down the layers: a file that includes a
# project header from a folder its layer may not use is named, and the check fails.
#   core     the seams and the errors the player sees; nothing of the project below it
#   machine  the slot machine's rules and state, on the seams
#   roster   the roster file and the player list, on the seams
#   sound    the media player, the effect files and the spoken words, on the seams
#   game     where machine, roster and sound meet
#   system   the real clock and timers behind the seams (the roster's date, the machine's ticker)
#   cheque   the cheque's way to the printer, on the seams
#   app      the window, on everything
# The core library links QtCore alone, so a widget include below app/ already fails its build.
cd "${1:-$(dirname "$0")/..}" || exit 2
allowed() {
    case $1 in
        core) echo "core" ;;
        machine) echo "core machine" ;;
        roster) echo "core roster" ;;
        sound) echo "core sound" ;;
        game) echo "core machine roster sound game" ;;
        system) echo "core machine roster system" ;;
        cheque) echo "core cheque" ;;
    esac
}
status=0
for layer in core machine roster sound game system cheque; do
    may=$(allowed "$layer")
    for file in "$layer"/*.h "$layer"/*.cpp; do
        [ -f "$file" ] || continue
        for used in $(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z0-9_]*\)/.*|\1|p' "$file" | sort -u); do
            case " $may " in
                *" $used "*) ;;
                *) echo "$file includes $used/, which the $layer layer may not use (it may use: $may)"; status=1 ;;
            esac
        done
    done
done
[ "$status" -eq 0 ] && echo "includes point one way: each of core/ machine/ roster/ sound/ game/ system/ cheque/ uses only the layers below it"
exit $status
