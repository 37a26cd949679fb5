#!/usr/bin/env bash
# The roster fuzzer (fuzz/roster_fuzz.cpp: any bytes as the roster file through start-up, the list,
# a name check and a removal with its journal) under libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang in build-fuzz/.
#
#   bash scripts/fuzz.sh [RUNS]        default 1000000 executions, a few minutes
#
# It works on a copy of fuzz/corpus, so the committed seeds stay as small as they are; the inputs it
# found are left in build-fuzz/corpus-found/. A finding stops the run with a non-zero status and a
# crash-*/leak-* file in build-fuzz/ to replay: build-fuzz/roster_fuzz build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}

bash scripts/setup.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
  else
    echo "Missing clang or libFuzzer; install them with: sudo apt-get install clang libclang-rt-dev" >&2
    exit 1
  fi
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C build-fuzz roster_fuzz

rm -rf build-fuzz/corpus-found
mkdir -p build-fuzz/corpus-found
cp fuzz/corpus/* build-fuzz/corpus-found/
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build-fuzz/roster_fuzz -runs="$runs" -max_len=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
  build-fuzz/corpus-found
