#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The tests under the sanitizers. A red run is a finding in the game's own code: reports from the
# system libraries under it are suppressed by name in scripts/sanitizers/ (each entry says why).
#
#   bash scripts/sanitize.sh [address|thread|all] [ctest arguments, e.g. -R tst_crash]
#
# address (the default): the whole suite built with -DZANDAVO_SANITIZE=address in build-asan/:
#   AddressSanitizer (with use-after-return detection), LeakSanitizer at every test's exit and
#   UndefinedBehaviorSanitizer stopping at its first finding. Then the core's tests (label core,
#   no window and no sound under them) once more with strict_string_checks, which libxkbcommon
#   under the window does not pass.
# thread: ThreadSanitizer, -DZANDAVO_SANITIZE=thread in build-tsan/, on the code with threads of
#   its own: the sound tests and the window tests that play through the real SDL output, on SDL's
#   dummy driver and on a private PulseAudio server (the tests that need one start their own).
#   Only those targets are built.
# all: both, one after the other; fails if either did.
#
# The address build takes a while (at -O1, without full debug information, still slower to compile
# than the usual build); the suite about three times its usual time. The thread build is a tenth of it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=address
case "${1:-}" in
  address|thread|all) mode=$1; shift ;;
esac
bash scripts/setup.sh test
supp="$PWD/scripts/sanitizers"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export QT_QPA_PLATFORM=offscreen

run_address() {
  # -O1 with line tables only: all a report needs (file and line of each frame), and far less work
  # for the compiler than the usual -O2 -g.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DZANDAVO_SANITIZE=address >/dev/null
  ninja -C build-asan
  local asan=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ASAN_OPTIONS=$asan ctest --test-dir build-asan --output-on-failure -j2 "$@"
  ASAN_OPTIONS=$asan:strict_string_checks=1 ctest --test-dir build-asan --output-on-failure -j2 -L core "$@"
}

# The tests whose code runs on more than one thread: SDL's audio callback, the sound loader, the
# deferred start of the output.
thread_tests=(tst_sdlsoundoutput tst_sdlsounddisk tst_deferredsound tst_pulsesound
  tst_brokensounds tst_realtimeround tst_spokenbalance)

run_thread() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DZANDAVO_SANITIZE=thread >/dev/null
  ninja -C build-tsan "${thread_tests[@]}" zandavo_sound_sdl
  # A report fails the test at its exit (exit code 66), after every report of the run is printed.
  # die_after_fork=0: QProcess (the private PulseAudio server, the recorder) forks and execs at once.
  export TSAN_OPTIONS="suppressions=$supp/tsan.supp:print_suppressions=0:second_deadlock_stack=1:history_size=4:die_after_fork=0"
  # First the canary: a race in our own code run by Qt's thread pool and event loop must still be
  # reported through the suppressions, or a green run would mean nothing.
  local canary=build-tsan/tsan_canary
  # shellcheck disable=SC2046 # pkg-config's flags are words
  g++ -std=c++20 -g -O1 -fPIC -fsanitize=thread "$supp/canary.cpp" $(pkg-config --cflags --libs Qt6Core) -o "$canary"
  local said
  said=$("$canary" 2>&1 || true)
  if grep -q 'WARNING: ThreadSanitizer: data race' <<<"$said"; then
    echo "sanitize.sh: the canary's race was reported: the suppressions leave our code seen"
  else
    echo "sanitize.sh: the canary's race was not reported: scripts/sanitizers/tsan.supp hides our own code" >&2
    return 1
  fi
  local regex
  regex="^($(IFS='|'; echo "${thread_tests[*]}"))\$"
  ctest --test-dir build-tsan --output-on-failure -j2 -R "$regex" "$@"
}

case $mode in
  address) run_address "$@" ;;
  thread) run_thread "$@" ;;
  all)
    status=0
    run_address "$@" || status=1
    run_thread "$@" || status=1
    exit $status
    ;;
esac
