#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The whole test suite once under AddressSanitizer and UndefinedBehaviorSanitizer, built in
# build-asan/ with -DZANDAVO_SANITIZE=ON. Any report fails the test that made it: UBSan stops at
# its first finding, ASan at any bad access, and LeakSanitizer checks every test at its exit.
#
#   bash scripts/sanitize.sh [ctest arguments, e.g. -R tst_crash]
#
# The build takes a while (every file twice as slow to compile); the suite about three times its
# usual time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDAVO_SANITIZE=ON >/dev/null
ninja -C build-asan

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j2 "$@"
