#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The checks beside the test suite: every file's licence (reuse lint), the menu entry and the
# AppStream listing, and the Debian package built from a build folder as a distribution would
# check it (lintian: no errors; its warnings are printed and explained in the README).
#
#   bash scripts/checks.sh [BUILD_DIR]      default build/, already built
#
# Runs every check and fails at the end if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bash scripts/setup.sh test package

failed=()
check() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@"; then
    echo "!! $name failed"
    failed+=("$name")
  fi
}

lint_licences() {
  reuse lint -q || { reuse lint | sed -n '/^# MISSING/,$p' | head -40; return 1; }
}

lint_package() {
  rm -f "$build"/zandavo_*.deb "$build"/zandavo-dbgsym_*.ddeb
  (cd "$build" && cpack -G DEB >/dev/null)
  local deb
  deb=$(ls "$build"/zandavo_*.deb)
  # Errors fail; warnings are shown, and the README lists those left with their reasons.
  lintian --fail-on error --display-info --tag-display-limit 0 "$deb"
  echo "$deb: lintian found no errors"
}

check "reuse lint" lint_licences
check "desktop-file-validate" desktop-file-validate packaging/*.desktop
check "appstreamcli validate" appstreamcli validate --no-net packaging/*.metainfo.xml
check "lintian" lint_package

[ ${#failed[@]} -eq 0 ] || { echo "!! checks that failed: ${failed[*]}"; exit 1; }
echo "== every check passed"
