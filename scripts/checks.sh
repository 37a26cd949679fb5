#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The checks beside the test suite: every file's licence (reuse lint), the menu entry and the
# AppStream listing, the Debian package built by dpkg-buildpackage and checked by lintian (no
# errors, no warnings; its notes are printed and explained in the README), and how well the spoken
# balance is understood (assets/speech/check_speech.py: a speech recogniser must hear at least 95%
# of a sample of amounts exactly, and never a teen as a tens word or the reverse).
#
#   bash scripts/checks.sh [BUILD_DIR]      default build/; the package is built in BUILD_DIR/debian-package/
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

# The Debian package as the distribution builds it: dpkg-buildpackage on a copy of the working tree
# (the repository stays clean), with the distribution's flags; then lintian on the package and on its
# debug symbols package, where any error or warning fails. The copy lies at the same place under the
# build folder every time, so ccache, when installed, finds the objects of the last package build.
lint_package() {
  local top="$PWD/$build/debian-package" version
  version=$(dpkg-parsechangelog -l debian/changelog -S Version)
  grep -q "^project(zandavo VERSION $version " CMakeLists.txt ||
    { echo "debian/changelog is at $version, CMakeLists.txt's project() is not"; return 1; }
  rm -rf "$top" && mkdir -p "$top/zandavo"
  git ls-files -z --cached --others --exclude-standard |
    tar -c --null -T - --ignore-failed-read -f - 2>/dev/null | tar -x -C "$top/zandavo"
  (
    cd "$top/zandavo"
    if command -v ccache >/dev/null; then
      # debhelper gives the build a HOME of its own: name the cache itself.
      export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="${CCACHE_DIR:-$(ccache --get-config cache_dir)}"
    fi
    DEB_BUILD_OPTIONS="parallel=2 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b >"$top/build.log" 2>&1
  ) || { tail -n 40 "$top/build.log"; echo "dpkg-buildpackage failed: $top/build.log"; return 1; }
  local debs=("$top"/zandavo_"$version"_*.deb "$top"/zandavo-dbgsym_"$version"_*.deb)
  # Info tags are shown; the README lists those left with their reasons.
  lintian --fail-on error,warning --display-info --tag-display-limit 0 "${debs[@]}"
  echo "${debs[*]##*/}: built by dpkg-buildpackage, lintian found no errors or warnings"
}

check "reuse lint" lint_licences
check "desktop-file-validate" desktop-file-validate packaging/*.desktop
check "appstreamcli validate" appstreamcli validate --no-net packaging/*.metainfo.xml
check "lintian" lint_package
check "speech" python3 assets/speech/check_speech.py --build "$build"

[ ${#failed[@]} -eq 0 ] || { echo "!! checks that failed: ${failed[*]}"; exit 1; }
echo "== every check passed"
