#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Names the tests that ctest reports as skipped in its JUnit report (ctest --output-junit), each with
# the reason it printed ("zandavo-test-skipped: ...", tests/support/skip.h and skip.sh).
# Succeeds when at least one test was skipped, fails when none was: scripts/test.sh fails a CI run
# on success.
#   bash scripts/skipped_tests.sh build/ctest-junit.xml
set -euo pipefail
report=$1
# One test case a record: from "<testcase" to "</testcase>".
awk '
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = ($0 ~ /status="notrun"/); reason = ""
  }
  skipped && reason == "" && /zandavo-test-skipped: / {
    reason = $0; sub(/.*zandavo-test-skipped: /, "", reason)
  }
  skipped && /<skipped message="/ && how == "" {
    how = $0; sub(/.*<skipped message="/, "", how); sub(/".*/, "", how)
  }
  /<\/testcase>/ {
    if (skipped) {
      printf "skipped: %s: %s\n", name, reason != "" ? reason : how
      found = 1
    }
    skipped = 0; how = ""
  }
  END { exit found ? 0 : 1 }
' "$report"
