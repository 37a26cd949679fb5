#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The long crash loop. The crash driver saves, renames, appends, writes champions and removes
# players on a roster file the way the window does, logging each change before it starts; it is
# killed with SIGKILL at a random moment, the next start (savInit) runs, and the file must be exactly
# as before or as after the change in flight. Half the kills on 300 players with an fsync after each
# save (as the window), half on 2,000 players without, so more of them land inside the writes and
# the block moves of removals.
#
#   bash scripts/crashloop.sh [KILLS] [SEED]     defaults: 2000 kills, seed from the clock
#
# Takes a few minutes. Builds the driver in build-crashloop/. On a failure the work directory (roster,
# model, intents, journal) is kept and named. A quick version of 50 kills runs with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-2000}
seed=${2:-$(date +%s)}

bash scripts/setup.sh
cmake -S . -B build-crashloop -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-crashloop crashdriver >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/zandavo-crashloop.XXXXXX")
driver=build-crashloop/tools/crashdriver
first=$((kills / 2))
echo "seed $seed, work in $work"
"$driver" loop "$work/window" "$first" "$seed" --players 300 --sync both
"$driver" loop "$work/large" "$((kills - first))" "$((seed + 1))" --players 2000 --sync off --max-delay-us 50000
rm -rf "$work"
