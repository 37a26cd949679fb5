#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The fuzzers under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, built with clang in
# build-fuzz/:
#   roster   fuzz/roster_fuzz.cpp: any bytes as the roster file through start-up, the list, a name
#            check and a removal with its journal; seeds in fuzz/corpus
#   journal  fuzz/journal_fuzz.cpp: any roster file with any journal beside it through start-up
#            recovery, then a save and a removal; seeds in fuzz/journal_corpus (real journals)
#
#   bash scripts/fuzz.sh [RUNS] [roster|journal|all]   default 1000000 executions each, all
#
# Each works on a copy of its seeds, so the committed ones stay as small as they are; the inputs
# found are left in build-fuzz/<name>-found/. A finding stops the run with a non-zero status and a
# crash-*/leak-* file in build-fuzz/ to replay: build-fuzz/<name>_fuzz build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
which=${2:-all}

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

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz() { # name seeds max_len
  ninja -C build-fuzz "$1_fuzz"
  rm -rf "build-fuzz/$1-found"
  mkdir -p "build-fuzz/$1-found"
  cp "$2"/* "build-fuzz/$1-found/"
  "build-fuzz/$1_fuzz" -runs="$runs" -max_len="$3" -print_final_stats=1 -artifact_prefix=build-fuzz/ \
    "build-fuzz/$1-found"
}
case "$which" in
  roster) fuzz roster fuzz/corpus 4096 ;;
  journal) fuzz journal fuzz/journal_corpus 8192 ;;
  all) fuzz roster fuzz/corpus 4096; fuzz journal fuzz/journal_corpus 8192 ;;
  *) echo "usage: bash scripts/fuzz.sh [RUNS] [roster|journal|all]" >&2; exit 2 ;;
esac
