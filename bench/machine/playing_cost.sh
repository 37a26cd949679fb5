#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of playing: processor time and context switches a second while reel 1 turns (the player
# pressed start and never stops it), measured from outside, in /proc: utime + stime of the process
# (/proc/PID/stat) and the voluntary and involuntary context switches of each of its threads
# (/proc/PID/task/*/status). Three programs, each its own process in a folder of its own, in turn:
#   game      the game's own main() (bench_game_playing) with a probe that plays as a player does:
#             a new player, a stake of 10, start on reel 1 (bench/machine/playprobe.cpp)
#   picture   a bare Qt window that swaps the same reel picture and lamps at the same rate
#             (bench_bare_reel), the floor for what the window shows
#   +tick     the same with a bare SDL output playing the reel tick at every step, the floor for
#             the whole: what showing a turning reel and sounding its tick costs any Qt and SDL program
# Each is measured from 2 s after its reel started, for 10 s, in 3 rounds one after the other (game,
# picture, +tick); medians. With ZANDAVO_BENCH_SMOKE=1: one round, 0.5 s and 1 s.
#   bash bench/machine/playing_cost.sh [BUILD_DIR]
# Headless and silent unless QT_QPA_PLATFORM or SDL_AUDIODRIVER say else; inside
# bench/support/privatepulse.sh (with ZANDAVO_PULSE_LISTEN=1) on a private PulseAudio server.
set -euo pipefail
rounds=3 settle=2 span=10
if [ -n "${ZANDAVO_BENCH_SMOKE:-}" ] && [ "$ZANDAVO_BENCH_SMOKE" != 0 ]; then rounds=1 settle=0.5 span=1; fi
build=$(cd "${1:-build}" && pwd)
assets=$(cd "$(dirname "$0")/../../assets" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# start <name> <command...>: starts the program in a fresh folder with the recordings, and waits
# until it says its reel turns.
start() {
  local dir="$work/$1"
  shift
  rm -rf "$dir"
  mkdir -p "$dir/data"
  cp "$assets"/data/*.wav "$dir/data/"
  (cd "$dir" && exec "$@") >"$dir/out" 2>"$dir/err" &
  pid=$!
  for _ in $(seq 600); do
    grep -q '^turning' "$dir/out" 2>/dev/null && return
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "playing_cost: $(basename "$dir") did not start its reel; its output:" >&2
  cat "$dir/out" "$dir/err" >&2
  exit 1
}

# Ends the program: SIGTERM, and SIGKILL when it is still there 10 s later.
stop() {
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# The process's processor time in clock ticks: utime + stime, the fields after the name in brackets.
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' /proc/"$pid"/stat; }
# One line a thread: id, switches so far, name, in one read of every thread's status. A thread that
# ends between the listing and the reading takes its line with it; it must not end the run (set -e).
threads() {
  awk '/^Name:/ { name[FILENAME] = substr($0, 7); gsub(/[ \t]+/, "_", name[FILENAME]) }
    /^(non)?voluntary_ctxt_switches/ { n[FILENAME] += $2 }
    END { for (f in n) { split(f, part, "/"); print part[5], n[f], name[f] } }' /proc/"$pid"/task/*/status 2>/dev/null || true
}

# measure <name>: the figures of the running program over the span, as "cpu switches" (per second),
# and its threads' switches a second into <name>.threads. Per second of the time that really passed
# between the readings: on a busy machine the readings themselves can wait for a core.
measure() {
  local name=$1 c0 c1 t0 t1
  threads >"$work/before"
  c0=$(ticks)
  t0=$EPOCHREALTIME
  sleep "$span"
  c1=$(ticks)
  t1=$EPOCHREALTIME
  threads >"$work/after"
  kill -0 "$pid" 2>/dev/null || { echo "playing_cost: $name ended while measured" >&2; exit 1; }
  local s
  s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
  awk -v s="$s" 'NR == FNR { before[$1] = $2; next }
    { printf "%s %.1f\n", $3, ($2 - before[$1]) / s }' "$work/before" "$work/after" |
    sort -k2 -n -r >"$work/$name.threads"
  awk -v c="$((c1 - c0))" -v hz="$hz" -v s="$s" '{ n += $2 } END { printf "%.2f %.1f\n", c * 1000 / hz / s, n }' \
    "$work/$name.threads"
}

declare -A cpu switches
for round in $(seq "$rounds"); do
  for name in game picture tick; do
    case $name in
      game) ZANDAVO_PLAY_PROBE=1 start game "$build/bench/machine/bench_game_playing" ;;
      picture) start picture "$build/bench/machine/bench_bare_reel" "$assets" ;;
      tick) start tick "$build/bench/machine/bench_bare_reel" "$assets" --sound ;;
    esac
    sleep "$settle"
    read -r c n < <(measure "$name")
    stop
    cpu[$name]="${cpu[$name]:-} $c"
    switches[$name]="${switches[$name]:-} $n"
    echo "round $round, $name: $c ms of processor time a second, $n context switches a second (load $(cut -d' ' -f1 /proc/loadavg))"
    if [ "$round" = "$rounds" ]; then
      echo "  its threads' context switches a second:"
      awk '{ printf "    %-18s %7.1f\n", $1, $2 }' "$work/$name.threads"
    fi
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
verdict() { [ -n "${ZANDAVO_BENCH_SMOKE:-}" ] && [ "$ZANDAVO_BENCH_SMOKE" != 0 ] && echo "smoke run, not judged" || echo "for the record"; }
# result <figure> <unit> <game> <floor>
result() {
  awk -v f="$1" -v u="$2" -v g="$3" -v b="$4" -v v="$(verdict)" -v a="${ZANDAVO_BENCH_AREA:-playing}" 'BEGIN {
    ratio = b > 0 ? sprintf("%.2fx", g / b) : "-"
    printf "RESULT %s | %s | game %.1f %s | floor %.1f %s | ratio %s | target - | %s\n", a, f, g, u, b, u, ratio, v }'
}
game_cpu=$(median <<<"${cpu[game]}") picture_cpu=$(median <<<"${cpu[picture]}") tick_cpu=$(median <<<"${cpu[tick]}")
game_sw=$(median <<<"${switches[game]}") picture_sw=$(median <<<"${switches[picture]}") tick_sw=$(median <<<"${switches[tick]}")
echo "medians of $rounds, ${span} s each, $QT_QPA_PLATFORM, SDL $SDL_AUDIODRIVER"
result "processor time while a reel turns, against a bare window with the tick" "ms/s" "$game_cpu" "$tick_cpu"
result "processor time while a reel turns, against the bare window's picture alone" "ms/s" "$game_cpu" "$picture_cpu"
result "context switches while a reel turns, all threads, against a bare window with the tick" "/s" "$game_sw" "$tick_sw"
result "context switches while a reel turns, all threads, against the picture alone" "/s" "$game_sw" "$picture_sw"
