#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one benchmark in its smoke mode (ZANDAVO_BENCH_SMOKE=1: fewer repetitions, smaller sizes), as the
# test command does for every benchmark, so that none stops running unseen. Passes when the benchmark
# runs to its end and prints its figures (RESULT lines), each one measured; how good they are is not
# judged.
#   bash bench/support/smoke.sh [--pulse] <command...>
# --pulse runs it on a private PulseAudio server (privatepulse.sh); without pulseaudio installed the
# run is skipped (tests/support/skip.sh). Headless and silent unless QT_QPA_PLATFORM or SDL_AUDIODRIVER say else.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/skip.sh
. "$here/../../tests/support/skip.sh"
pulse=0
if [ "${1:-}" = --pulse ]; then
  pulse=1
  shift
fi
if [ "$pulse" = 1 ] && ! { command -v pulseaudio && command -v pactl; } >/dev/null; then
  zandavo_skip "no pulseaudio here (scripts/setup.sh test installs it)"
fi
export ZANDAVO_BENCH_SMOKE=1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# A runtime folder of its own: nothing of a game the user is running is seen or touched.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

if [ "$pulse" = 1 ]; then
  bash "$here/privatepulse.sh" "$@" 2>&1 | tee "$work/output"
else
  "$@" 2>&1 | tee "$work/output"
fi
status=${PIPESTATUS[0]}
# A benchmark that finds a tool it needs missing says so and skips.
[ "$status" -eq 77 ] && zandavo_skip "the benchmark could not run here (it says why above)"
if [ "$status" -ne 0 ]; then
  echo "!! the benchmark ended with status $status"
  exit 1
fi
if ! grep -q '^RESULT ' "$work/output"; then
  echo "!! the benchmark printed no figures (no RESULT line)"
  exit 1
fi
# A figure the run could not measure (printed as - or nan) is a benchmark gone wrong, not a slow game.
if grep -E '^RESULT .*\| game (- |nan)' "$work/output"; then
  echo "!! the benchmark could not measure the figures above"
  exit 1
fi
