#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds everything (warnings as errors), runs the licence and package checks (scripts/checks.sh),
# then every test, headless. Fails if either failed; the test summary comes last.
# A test that cannot run here shows as skipped (tests/support/skip.h, skip.sh). Under CI (CI=true),
# where this command has installed everything a test needs, a skipped test fails the run: the
# skipped tests are read from ctest's JUnit report and named, each with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh
status=0
bash scripts/checks.sh build || status=1
export QT_QPA_PLATFORM=offscreen
junit="$PWD/build/ctest-junit.xml"
rm -f "$junit"
ctest --test-dir build --output-on-failure -j2 --output-junit "$junit" || status=1
if [ "${CI:-}" = true ]; then
  if [ ! -s "$junit" ]; then
    echo "!! CI: ctest wrote no report ($junit), so skipped tests cannot be ruled out"
    status=1
  elif bash scripts/skipped_tests.sh "$junit"; then
    echo "!! CI: the tests above were skipped, but everything they need is installed here"
    status=1
  fi
fi
exit $status
