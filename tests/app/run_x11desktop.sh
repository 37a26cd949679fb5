#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on an X11 desktop as a player has it: the real program on a virtual X server with a
# window manager (openbox), driven by real keys and clicks (xdotool), read back from the window
# manager's own properties. Checks that
# - the about box (File, Info) belongs to the game's window (transient for it) and lies over it;
# - a message box ("not possible") belongs to the game's window and is centred over it, stays open
#   under the keys pressed by accident (Alt, F10) and closes with Escape;
# - a second start brings the game forward when another window covers it and has the focus.
#   run_x11desktop.sh GAME [ASSETS_DATA]
# Exit status 77 (skipped) when the X server or the window manager is missing.
set -euo pipefail
game=$1
data=${2:-$(dirname "$0")/../../assets/data}
for tool in xvfb-run openbox xdotool xprop xwininfo xmessage; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (bash scripts/setup.sh test)"; exit 77; }
done
if [ -z "${ZANDAVO_X11DESKTOP_INNER:-}" ]; then
  export ZANDAVO_X11DESKTOP_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$(dirname "$0")/../support/under_wm.sh" \
    bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game/data" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
for f in "$data"/*.wav; do ln -s "$(realpath "$f")" "$work/game/data/"; done
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# Waits (up to a generous deadline: the machine may be busy) until the command succeeds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for $what"
  return 1
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
same_window() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
# The window's frame on the screen: its client area and the frame's extents round it. "x y w h".
frame_of() {
  local info x y w h l r t b
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
  h=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<<"$info")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '= [1-9]\|, [1-9]'; }
stable_frame() {
  local a b
  a=$(frame_of "$1"); sleep 0.3; b=$(frame_of "$1")
  [ "$a" = "$b" ]
}

cd "$work/game"
"$game" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
wait_for "the game's window" window_named "Zandavo 3.0" || { cat "$work/game.log"; exit 1; }
main=$(window_named "Zandavo 3.0")
wait_for "the game's frame" framed "$main"
wait_for "the game maximised" sh -c "xprop -id $main _NET_WM_STATE | grep -q MAXIMIZED_VERT"
wait_for "the game at rest" stable_frame "$main"
read -r mx my mw mh < <(frame_of "$main")
echo "game's frame: $mx,$my ${mw}x$mh"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true

# The about box: File, Info from the keyboard.
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Return
if wait_for "the about box" window_named "Info"; then
  info=$(window_named "Info")
  wait_for "the about box's frame" framed "$info" || true
  wait_for "the about box at rest" stable_frame "$info" || true
  read -r ix iy iw ih < <(frame_of "$info")
  echo "about box's frame: $ix,$iy ${iw}x$ih"
  if same_window "$(transient_for "$info")" "$main"; then pass "the about box belongs to the game's window"; else fail "the about box is not transient for the game's window"; fi
  if [ "$ix" -ge "$mx" ] && [ "$iy" -ge "$my" ] && [ $((ix + iw)) -le $((mx + mw)) ] && [ $((iy + ih)) -le $((my + mh)) ]; then
    pass "the about box lies over the game"
  else
    fail "the about box lies outside the game's frame"
  fi
  # Enter closes it (its OK has the focus).
  xdotool windowactivate --sync "$info" >/dev/null 2>&1 || true
  xdotool key Return
  wait_for "the about box to close" sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Info\$')\" ]" || fail "Enter did not close the about box"
else
  fail "File, Info showed no about box"
fi

# A message box: "change name" with no stored player says "not possible". The button lies at
# 296, 238 (201 x 41) in the player panel at 8, 128 of the client area.
cx=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p')
cy=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p')
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
# The client area starts below the menu bar, whose height depends on the font: the button's middle
# is tried a little lower down each time until the box comes.
box=""
for bar in 12 24 36; do
  xdotool mousemove --sync $((cx + 8 + 296 + 100)) $((cy + bar + 128 + 238 + 20)) click 1
  for _ in $(seq 50); do
    box=$(window_named "Zandavo")
    [ -n "$box" ] && break 2
    sleep 0.1
  done
done
if [ -n "$box" ]; then
  wait_for "the box's frame" framed "$box" || true
  wait_for "the box at rest" stable_frame "$box" || true
  read -r bx by bw bh < <(frame_of "$box")
  echo "message box's frame: $bx,$by ${bw}x$bh"
  if same_window "$(transient_for "$box")" "$main"; then pass "the message box belongs to the game's window"; else fail "the message box is not transient for the game's window"; fi
  dx=$(((bx + bw / 2) - (mx + mw / 2))); dy=$(((by + bh / 2) - (my + mh / 2)))
  echo "message box's centre off the game's centre by $dx, $dy"
  if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]; then pass "the message box is centred over the game"; else fail "the message box is not centred over the game ($dx, $dy)"; fi
  # Keys pressed by accident leave the box open; Escape closes it.
  xdotool key alt
  xdotool key F10
  sleep 0.5
  if [ -n "$(window_named Zandavo)" ]; then pass "Alt and F10 leave the box open"; else fail "Alt or F10 closed the box"; fi
  xdotool key Escape
  wait_for "the box to close" sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Zandavo\$')\" ]" && pass "Escape closes the box" || fail "Escape did not close the box"
else
  fail "\"change name\" showed no message box"
fi

# A second start while another window covers the game and has the focus.
xmessage -geometry 1200x900+20+20 -name cover "another program's window" &
pids+=("$!")
wait_for "the covering window" sh -c "xdotool search --onlyvisible --classname '^cover\$' | grep -q ."
cover=$(xdotool search --onlyvisible --classname '^cover$' | head -n 1)
# The player works in it: a click gives it the focus.
wait_for "the covering window at rest" stable_frame "$cover" || true
xdotool mousemove --sync 400 400 click 1
wait_for "the covering window to have the focus" sh -c "[ \$((\$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'))) -eq \$(($cover)) ]" \
  || fail "the covering window never had the focus"
status=0
"$game" >"$work/second.log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then pass "the second start ended with status 0"; else fail "the second start ended with status $status"; cat "$work/second.log"; fi
if wait_for "the game to be the active window" sh -c "[ \$((\$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'))) -eq \$(($main)) ]"; then
  pass "the second start made the game the active window"
else
  fail "the game stayed behind (active window $(active_window))"
fi
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //;s/,//g' | tr ' ' '\n' | tail -n 1)
if same_window "$top" "$main"; then pass "the game lies on top"; else fail "the game is not on top of the stacking order"; fi

kill "$game_pid" 2>/dev/null || true
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
