#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Configures and builds the game, its tests and benchmarks in build/, with warnings as errors: the
# build the test and bench commands run on. The play command builds the game alone (scripts/play.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# ccache, when installed, makes a rebuild from a fresh clone quick.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DZANDAVO_BUILD_TESTS=ON -DZANDAVO_BUILD_BENCHMARKS=ON -DZANDAVO_WERROR=ON >/dev/null
ninja -C build
