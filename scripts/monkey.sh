#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The random player (tests/monkey/monkey.py) for as long as asked, on the normal build (build/) or on
# the address-sanitizer build (build-asan/, configured as scripts/sanitize.sh does), one run per seed,
# each on a virtual X server of its own with openbox and a private accessibility bus.
#
#   bash scripts/monkey.sh [--asan] [--events N | --seconds S] [--seeds "S1 S2 ..." | --runs K]
#                          [--replays] [-- monkey.py arguments, e.g. --no-alt --verbose]
#
# --events N / --seconds S: the length of each run (default 2000 events).
# --seeds: the seeds to run; --runs K: K runs with fresh random seeds (default 1).
# --replays: replays every file in tests/monkey/replays/ instead of random play.
# --no-build: plays the game as built (for runs side by side while a build goes on).
# The output of each run goes to monkey-runs/<build>-<seed>.log; the last lines sum the runs up: events,
# seconds, events per second and how often each screen was reached. A failing run prints its seed,
# its shortest failing sequence and writes it to monkey-runs/failures/seed-<seed>.replay; moved into
# tests/monkey/replays/ it becomes a regression test that ctest replays. Exits 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
asan=0
length=(--events 2000)
seeds=()
runs=1
replays=0
build_it=1
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --asan) asan=1 ;;
    --events) length=(--events "$2"); shift ;;
    --seconds) length=(--seconds "$2"); shift ;;
    --seeds) read -r -a seeds <<<"$2"; shift ;;
    --runs) runs=$2; shift ;;
    --replays) replays=1 ;;
    --no-build) build_it=0 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "monkey.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/setup.sh test
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ $asan -eq 1 ]; then
  build=build-asan
  [ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DZANDAVO_SANITIZE=address >/dev/null
  # The game and the two modules it loads; the rest of the suite is scripts/sanitize.sh's business.
  [ $build_it -eq 0 ] || ninja -C build-asan zandavo zandavo_sound_sdl zandavo_print
  supp="$PWD/scripts/sanitizers"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  build=build
  if [ $build_it -eq 1 ]; then
    [ -f build/build.ninja ] || bash scripts/build.sh
    ninja -C build zandavo zandavo_sound_sdl zandavo_print
  fi
fi
mkdir -p monkey-runs/failures
if [ ${#seeds[@]} -eq 0 ]; then
  for _ in $(seq "$runs"); do seeds+=("$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"); done
fi
status=0
logs=()
if [ $replays -eq 1 ]; then
  args=()
  for f in tests/monkey/replays/*.replay; do [ -e "$f" ] && args+=(--replay "$f"); done
  [ ${#args[@]} -eq 0 ] && { echo "monkey.sh: no replays in tests/monkey/replays/"; exit 0; }
  bash tests/monkey/run_monkey.sh "$PWD/$build/zandavo" "$PWD" "${args[@]}" "${extra[@]}" || status=1
  exit $status
fi
for seed in "${seeds[@]}"; do
  log=monkey-runs/$build-$seed.log
  logs+=("$log")
  echo "monkey.sh: $build, seed $seed, ${length[*]} -> $log"
  if ! bash tests/monkey/run_monkey.sh "$PWD/$build/zandavo" "$PWD" --seed "$seed" "${length[@]}" \
      --keep monkey-runs/failures "${extra[@]}" >"$log" 2>&1; then
    status=1
    grep -E '^monkey: (FAILED|replay written)' "$log" || tail -5 "$log"
  fi
  grep -E '^monkey: passed' "$log" || true
done
# The sum of the runs that passed.
/usr/bin/python3 - "${logs[@]}" <<'PY'
import json, sys
total = {"events": 0, "seconds": 0.0, "rounds": 0, "roster": 0}
counts = {}
seeds = []
for path in sys.argv[1:]:
    for line in open(path, errors="replace"):
        if line.startswith("MONKEY-COUNTS "):
            r = json.loads(line[len("MONKEY-COUNTS "):])
            seeds.append("%d (%d events)" % (r["seed"], r["events"]))
            for k in ("events", "seconds", "rounds", "roster"):
                total[k] += r[k]
            for k, v in r["counts"].items():
                counts[k] = counts.get(k, 0) + v
if seeds:
    print("monkey.sh: passed runs: " + ", ".join(seeds))
    print("monkey.sh: %d events in %.0f s, %.1f events/s; %d rounds checked against the rules, %d roster checks"
          % (total["events"], total["seconds"], total["events"] / max(total["seconds"], 1), total["rounds"], total["roster"]))
    print("monkey.sh: screens reached: " + ", ".join("%s %d" % kv for kv in counts.items()))
PY
exit $status
