#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Rebuilds assets/pictures/*.png from assets/tools/drawpictures.cpp.
# Usage (from anywhere): bash assets/make_pictures.sh
# Needs g++, pkg-config and Qt 6 Gui development files (qt6-base-dev).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../scripts/setup.sh" assets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! pkg-config --exists Qt6Gui; then
    echo "make_pictures: Qt6Gui not found by pkg-config (install qt6-base-dev)" >&2
    exit 1
fi

# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra \
    "$here/tools/drawpictures.cpp" -o "$work/drawpictures" \
    $(pkg-config --cflags --libs Qt6Gui)

# Draw into a scratch folder first, so a failed run leaves the old pictures alone.
mkdir "$work/out"
XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$work/drawpictures" "$work/out"

mkdir -p "$here/pictures/icons"
cp "$work/out"/*.png "$here/pictures/"
# The program's icon in the desktop's sizes: installed, not compiled into the game.
cp "$work/out"/icons/*.png "$here/pictures/icons/"
echo "make_pictures: wrote $(ls "$work/out" | wc -l) pictures to $here/pictures"
