# shellcheck shell=sh
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# For the tests run by a shell script: a test that cannot run here at all says so on the line ctest
# reads as skipped (the same as support/skip.h prints), and ends with status 77, which ctest also
# takes as skipped. Under CI (CI=true) scripts/test.sh fails a run with a skipped test.
#   . tests/support/skip.sh; zandavo_skip "openbox is missing (bash scripts/setup.sh test installs it)"
# POSIX sh: the launcher's test sources it too.

zandavo_skip() {
  echo "zandavo-test-skipped: $*"
  exit 77
}
