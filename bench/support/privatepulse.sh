#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command against a private PulseAudio server with one null sink (never a user's server), with
# SDL on its pulseaudio driver. Prints the sink's state every second and, at the end, the server's
# context switches per second over the run (all its threads).
#   bash bench/support/privatepulse.sh build/bench/startup/startup_bench
# With ZANDAVO_PULSE_LISTEN=1 a recorder listens to the sink's monitor at 20 ms latency all along, as a
# sound card would take samples: an idle null sink otherwise renders only every couple of seconds, and
# a stream opened then waits that long for its second buffer. The sink then never suspends.
set -euo pipefail
dir=$(mktemp -d)
mkdir -p "$dir/runtime/pulse"
chmod 700 "$dir/runtime"
export XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime/pulse" PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/runtime/pulse/native" PULSE_COOKIE="$dir/cookie" HOME="$dir"
export SDL_AUDIODRIVER=pulseaudio
# Without shared memory: PulseAudio 16.1 can abort when a player that handed it sounds in shared
# memory goes while a listener still records them ("Cannot send block reference with non-registered
# memfd ID", then an assertion in memblock_replace_import). The sounds go over the socket instead.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --disable-shm=yes \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/runtime/pulse/native" \
  -L "module-null-sink sink_name=zandavo_bench" -L "module-suspend-on-idle timeout=1" >"$dir/server.log" 2>&1 &
server=$!
watcher=
listener=
cleanup() {
  status=$?
  # A server that ended by itself, or a run that failed: what the server said, for the cause.
  if [ "$status" -ne 0 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "privatepulse.sh: the run ended with status $status; the sound server's last words:" >&2
    tail -n 20 "$dir/server.log" >&2 || true
  fi
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
  [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

listener=
if [ "${ZANDAVO_PULSE_LISTEN:-0}" = 1 ]; then
  # The null sink takes the listener's latency only when its idle sleep of up to two seconds ends:
  # until then a stream gets no samples taken, and the game gives its sounds up as a device that does
  # not answer. Suspending and resuming the sink once the listener is connected starts it at once;
  # the command starts once the first samples have reached the listener.
  parec -d zandavo_bench.monitor --raw --latency-msec=20 2>"$dir/listener.log" |
    { [ "$(head -c 4 | wc -c)" = 4 ] && touch "$dir/listening"; cat >/dev/null; } &
  listener=$!
  for _ in $(seq 200); do [ -n "$(pactl list short source-outputs 2>/dev/null)" ] && break; sleep 0.02; done
  pactl suspend-sink zandavo_bench 1 && pactl suspend-sink zandavo_bench 0
  for _ in $(seq 200); do [ -e "$dir/listening" ] && break; sleep 0.05; done
  [ -e "$dir/listening" ] || { echo "privatepulse.sh: the sink's monitor gives nothing (parec: $(cat "$dir/listener.log"))" >&2; exit 1; }
fi

# A thread that ends between the listing and the reading takes its count with it; it must not end
# the run (set -e with pipefail).
switches() { { cat /proc/"$server"/task/*/status 2>/dev/null || true; } | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
(while sleep 1; do echo "sink: $(pactl list short sinks | awk '{ print $NF }')"; done) >"$dir/states" &
watcher=$!
before=$(switches); start=$(date +%s.%N)
"$@"
after=$(switches); end=$(date +%s.%N)
sort "$dir/states" | uniq -c | sed 's/^/  seconds with /'
awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" \
  'BEGIN { printf "RESULT pulse | sound server context switches per second over the run | %.1f /s\n", (a - b) / (e - s) }'
