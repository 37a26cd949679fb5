#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game idling at its player selection for 5 s, 2 s after start: context switches per second of all
# its threads, and its CPU use. Run inside bench/support/privatepulse.sh to add the server's figures:
#   bash bench/support/privatepulse.sh bash bench/startup/idle_game.sh build
# With ZANDAVO_BENCH_SMOKE=1 it settles for 0.5 s and measures 0.5 s: it shows the game starts, stays
# up idle and the figures come out.
set -euo pipefail
settle=2 span=5
if [ -n "${ZANDAVO_BENCH_SMOKE:-}" ] && [ "$ZANDAVO_BENCH_SMOKE" != 0 ]; then settle=0.5 span=0.5; fi
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'kill "$game" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp "$(dirname "$0")"/../../assets/data/*.wav "$work/data/"
cd "$work"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/zandavo" >/dev/null 2>"$work/stderr.txt" &
game=$!
sleep "$settle"
alive() {
  kill -0 "$game" 2>/dev/null && return
  echo "idle_game: the game ended before it was measured; its standard error:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
}
alive
# A thread that ends between the listing and the reading takes its count with it; it must not end
# the run (set -e with pipefail).
switches() { { cat /proc/"$game"/task/*/status 2>/dev/null || true; } | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
ticks() { awk '{ print $14 + $15 }' /proc/"$game"/stat; }
s0=$(switches); c0=$(ticks)
sleep "$span"
s1=$(switches); c1=$(ticks)
alive
threads=$(ls /proc/"$game"/task | wc -l)
hz=$(getconf CLK_TCK)
awk -v n="$((s1 - s0))" -v t="$threads" -v s="$span" \
  'BEGIN { printf "RESULT idle | game context switches per second, all %d threads, %g s idle | %.1f /s\n", t, s, n / s }'
awk -v c="$((c1 - c0))" -v hz="$hz" -v s="$span" \
  'BEGIN { printf "RESULT idle | game CPU while idle, %g s | %.2f%% of a core\n", s, 100 * c / hz / s }'
