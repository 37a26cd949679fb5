#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the game in build/ and runs every benchmark in turn: each prints the game's figures next to
# a floor measured in the same run. Ends with every figure against its target. Takes a few minutes;
# run it on an otherwise idle machine (the load is printed first). Everything is also written to
# bench-results.txt in the build folder.
#
# ZANDAVO_BUILD_DIR=<dir> builds and runs the benchmarks in that folder instead, leaving build/ alone.
#
# Headless and silent by default (QT_QPA_PLATFORM=offscreen, SDL_AUDIODRIVER=dummy); set either to
# measure on a real display or sound card. With xvfb-run installed, start-up is measured under xcb too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZANDAVO_BUILD_DIR:-build}"
benches=(startup_bench roster_bench sound_bench first_sound_bench reel_bench speech_gap_bench evaluation_bench stutter_bench
  zandavo bench_game_playing bench_bare_reel)
bash scripts/setup.sh bench
if [ "$build" = build ]; then
  bash scripts/build.sh
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C "$build" "${benches[@]}"
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

results="$build/bench-results.txt"
bench="$build/bench"
failed=()

machine() {
  echo "== machine"
  echo "date:      $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
  echo "memory:    $(free -m | awk '/^Mem:/ {print $2 " MB, " $7 " MB available"}')"
  echo "system:    $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
  echo "libraries: Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?'), SDL $(dpkg-query -W -f='${Version}' libsdl2-2.0-0 2>/dev/null || echo '?')"
  echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 minutes)"
  echo "QPA:       $QT_QPA_PLATFORM, SDL audio driver: $SDL_AUDIODRIVER"
}

run() {
  local name=$1
  shift
  echo
  echo "== $name  (load $(cut -d' ' -f1 /proc/loadavg))"
  if ! "$@"; then
    echo "!! $name failed"
    failed+=("$name")
  fi
}

{
  machine
  run startup "$bench/startup/startup_bench"
  if command -v xvfb-run >/dev/null; then
    run startup-xcb xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$bench/startup/startup_bench"
    # With a window manager, as on a player's desktop: both windows maximised to the screen.
    if command -v openbox >/dev/null; then
      run startup-xcb-wm xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb ZANDAVO_BENCH_AREA=startup-xcb-wm \
        bash tests/support/under_wm.sh "$bench/startup/startup_bench"
    fi
  else
    echo; echo "== startup-xcb skipped: no xvfb-run"
  fi
  run roster "$bench/roster/roster_bench"
  run sound "$bench/sound/sound_bench"
  run first-sound "$bench/sound/first_sound_bench"
  run reel "$bench/machine/reel_bench"
  run speech "$bench/speech/speech_gap_bench"
  run evaluation "$bench/speech/evaluation_bench"
  run idle bash bench/startup/idle_game.sh "$build"
  run playing bash bench/machine/playing_cost.sh "$build"
  if command -v xvfb-run >/dev/null && command -v openbox >/dev/null; then
    run playing-xcb-wm xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb ZANDAVO_BENCH_AREA=playing-xcb-wm \
      bash tests/support/under_wm.sh bash bench/machine/playing_cost.sh "$build"
  fi
  # The same on a private PulseAudio server with a null sink, when one can be started here.
  if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
    pulse="bench/support/privatepulse.sh"
    run startup-pulse bash "$pulse" "$bench/startup/startup_bench"
    run idle-pulse bash "$pulse" bash bench/startup/idle_game.sh "$build"
    run playing-pulse env ZANDAVO_PULSE_LISTEN=1 ZANDAVO_BENCH_AREA=playing-pulse bash "$pulse" bash bench/machine/playing_cost.sh "$build"
    # A listener on the sink's monitor stands in for a sound card's pace (see privatepulse.sh).
    run sound-pulse env ZANDAVO_PULSE_LISTEN=1 bash "$pulse" "$bench/sound/sound_bench"
    run first-sound-pulse bash "$pulse" "$bench/sound/first_sound_bench"
    run speech-pulse env ZANDAVO_PULSE_LISTEN=1 bash "$pulse" "$bench/speech/speech_gap_bench"
    # Its own private server, under a load it makes: two busy loops and a two-job compile loop.
    [ -x "$bench/sound/stutter_bench" ] && run stutter "$bench/sound/stutter_bench"
  else
    echo; echo "== pulse runs skipped: no pulseaudio (scripts/setup.sh installs it)"
  fi
  echo
  echo "== load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  [ ${#failed[@]} -eq 0 ] || echo "!! benchmarks that failed: ${failed[*]}"
} 2>&1 | grep -v -e '^QStandardPaths: ' -e 'does not support propagateSizeHints' | tee "$results"

echo
echo "== summary: figure | game | floor | ratio | target | verdict"
sed -n 's/^RESULT //p' "$results" | column -t -s '|' -o '|'
missed=$(grep -c '^RESULT .*| NOT MET$' "$results" || true)
echo
echo "$missed target(s) not met; all figures in $results"
grep -q '^!! ' "$results" && exit 1
exit 0
