#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds everything (warnings as errors), runs the licence and package checks (scripts/checks.sh),
# then every test, headless. Fails if either failed; the test summary comes last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh
status=0
bash scripts/checks.sh build || status=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 || status=1
exit $status
