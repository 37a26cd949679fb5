#!/bin/sh
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The launcher as installed: it makes the game directory and its data link, repairs a link that
# points elsewhere, refuses a real data folder in the way, and shows every failure to start on the
# desktop (a stand-in notify-send records it) as well as on standard error.
#
#   sh tst_launcher.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zandavo-launcher.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
ok() { passes=$((passes + 1)); echo "PASS: $1"; }
bad() { failures=$((failures + 1)); echo "FAIL: $1"; }
expect() { if eval "$2"; then ok "$1"; else bad "$1"; fi; }

cmake --install "$build" --prefix "$work/usr" >/dev/null || { echo "FAIL: install"; exit 1; }
launcher="$work/usr/games/zandavo"
recordings="$work/usr/share/games/zandavo/data" # what the data link must name
mkdir -p "$work/bin" "$work/home"
cat >"$work/bin/notify-send" <<'FAKE'
#!/bin/sh
printf '%s\n' "$*" >>"$NOTIFIED"
FAKE
chmod +x "$work/bin/notify-send"
export NOTIFIED="$work/notified" XDG_DATA_HOME="$work/home" PATH="$work/bin:$PATH"
game_dir="$work/home/zandavo"

# Standard error goes to a file, as from a menu: not a terminal.
run() { "$launcher" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status"; }
status() { cat "$work/status"; }

run --version
expect "first start answers --version" '[ "$(status)" = 0 ] && grep -qx "Zandavo 3.0" "$work/out"'
expect "first start links data to the recordings" '[ "$(readlink "$game_dir/data")" = "$recordings" ]'
expect "the recordings are there" '[ -f "$game_dir/data/Wechsel.wav" ]'
expect "a good start shows nothing on the desktop" '[ ! -e "$NOTIFIED" ]'

ln -sfn "$work/an-install-that-is-gone" "$game_dir/data"
run --version
expect "a link pointing elsewhere is repaired" '[ "$(readlink "$game_dir/data")" = "$recordings" ] && [ "$(status)" = 0 ]'

run --bogus
expect "an unknown option gives the usage and status 2" '[ "$(status)" = 2 ] && grep -q "Usage: zandavo" "$work/err"'

rm "$game_dir/data"
mkdir "$game_dir/data"
run --version
expect "a data folder in the way stops the start" '[ "$(status)" = 1 ] && grep -q "in the way" "$work/err"'
expect "... and is left alone" '[ -d "$game_dir/data" ] && [ ! -L "$game_dir/data" ]'
expect "... and is shown on the desktop" 'grep -q "Zandavo cannot start.*in the way" "$NOTIFIED"'
rmdir "$game_dir/data"
rm -f "$NOTIFIED"

# No display to open: the game itself fails, and says why.
(unset DISPLAY WAYLAND_DISPLAY; QT_QPA_PLATFORM=xcb run)
expect "a game that cannot open its window fails the start" '[ "$(status)" = 1 ]'
expect "... and is shown on the desktop with the reason" 'grep -q "Zandavo cannot start.*ended with status.*display" "$NOTIFIED"'

rm -f "$work/usr/lib/games/zandavo/zandavo"
run
expect "a missing program is shown on the desktop" '[ "$(status)" = 1 ] && grep -q "is missing" "$NOTIFIED"'

# A notification that cannot be shown (no notification service) falls back to a message box.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/notify-send"
cat >"$work/bin/zenity" <<'FAKE'
#!/bin/sh
printf 'zenity %s\n' "$*" >>"$NOTIFIED"
FAKE
chmod +x "$work/bin/zenity"
rm -f "$NOTIFIED"
run
expect "without notifications a message box says it" 'grep -q "zenity --error.*is missing" "$NOTIFIED"'

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
