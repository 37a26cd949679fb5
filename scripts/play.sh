#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the game alone in build-play/ (no tests, no benchmarks) and starts it in play/, the working
# directory that keeps the roster file "sav" between runs and rebuilds; the recordings are copied
# into play/data/ before each start. Arguments go to the game (e.g. --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
# ccache, when installed, makes a rebuild from a fresh clone quick.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DZANDAVO_BUILD_TESTS=OFF -DZANDAVO_BUILD_BENCHMARKS=OFF >/dev/null
ninja -C build-play zandavo
mkdir -p play/data
cp -u assets/data/*.wav play/data/
cd play
exec ../build-play/zandavo "$@"
