#!/bin/sh
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The launcher as installed: it makes the game directory and its data link, repairs a link that
# points elsewhere, refuses a real data folder in the way, and shows every failure to start on the
# desktop (a stand-in notify-send records it), or in the game's own box when nothing else is
# installed (on a private Xvfb), as well as on standard error. Its log keeps every start's lines: a
# second start leaves the running game's alone.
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
log="$game_dir/zandavo.log"
run --version
expect "the failed start's log is kept by the next start" 'grep -q "could not connect to display" "$log" && [ "$(grep -c "^== .* started zandavo" "$log")" -ge 2 ]'

mv "$recordings" "$recordings.kept"
run --version
expect "missing recordings stop the start" '[ "$(status)" = 1 ] && grep -q "recordings .* are missing" "$NOTIFIED"'
mv "$recordings.kept" "$recordings"
rm -f "$NOTIFIED"

# A running game (offscreen, its sound module missing so that it writes a line as it starts), then
# a second start, which brings it to the front and leaves.
rm -f "$NOTIFIED"
ZANDAVO_SOUND_MODULE="$work/no-such-module.so" QT_QPA_PLATFORM=offscreen setsid "$launcher" >/dev/null 2>"$work/first.err" &
first=$!
i=0
until grep -q "sounds are silent" "$log" 2>/dev/null || [ $i -ge 600 ]; do sleep 0.1; i=$((i + 1)); done
expect "the running game writes into the log" 'grep -q "sounds are silent" "$log"'
QT_QPA_PLATFORM=offscreen run
expect "a second start ends at once, the running game shown" '[ "$(status)" = 0 ] && [ ! -e "$NOTIFIED" ]'
expect "... and leaves the running game's lines in the log" 'grep -q "sounds are silent" "$log"'
kill -TERM "-$first" 2>/dev/null
wait "$first" 2>/dev/null

# A start that failed and said why itself (exit status 1), as the game does when another game holds
# the roster file and does not answer: its words reach standard error, nothing more is shown.
program="$work/usr/lib/games/zandavo/zandavo"
mv "$program" "$program.real"
printf '#!/bin/sh\necho "zandavo: Zandavo is already running with this roster file." >&2\nexit 1\n' >"$program"
chmod +x "$program"
run
expect "a start that said why fails with its words" '[ "$(status)" = 1 ] && grep -q "already running" "$work/err"'
expect "... and is not shown a second time" '[ ! -e "$NOTIFIED" ]'
mv "$program.real" "$program"

mv "$program" "$program.kept"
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

# Nothing else to show a box with: the game's own box says why, on a private X server, and is closed
# as a player would, with Enter.
for tool in notify-send zenity kdialog xmessage; do printf '#!/bin/sh\nexit 1\n' >"$work/bin/$tool"; chmod +x "$work/bin/$tool"; done
mv "$program.kept" "$program"
mkdir -p "$game_dir" && rm -f "$game_dir/data" && mkdir "$game_dir/data"
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  # shellcheck disable=SC2016
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '
    unset WAYLAND_DISPLAY
    QT_QPA_PLATFORM=xcb "$1" 2>"$2/err" & launcher=$!
    i=0
    until box=$(xdotool search --onlyvisible --name "^Zandavo\$" 2>/dev/null | head -n 1) && [ -n "$box" ] || [ $i -ge 600 ]; do
      sleep 0.1; i=$((i + 1))
    done
    [ -n "$box" ] && echo shown >"$2/box"
    ps -o args= -p $(xdotool getwindowpid "$box" 2>/dev/null || echo 1) >"$2/box-args" 2>/dev/null
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool windowfocus --sync "$box" key Return
    wait $launcher; echo $? >"$2/status"' sh "$launcher" "$work"
  expect "with no other tool the game's own box says why" '[ -f "$work/box" ] && grep -q -- "--show-start-failure.*in the way" "$work/box-args"'
  expect "... and Enter closes it, the start failed" '[ "$(status)" = 1 ] && grep -q "in the way" "$work/err"'
else
  bad "xvfb-run and xdotool are needed for the game's box (bash scripts/setup.sh test installs them)"
fi
rmdir "$game_dir/data"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
