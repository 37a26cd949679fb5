#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the theme test three times on one virtual X server with a window manager: under Qt's default
# look, under GTK's Adwaita-dark (through Qt's gtk3 platform theme, which needs a display and so
# the X server) and under a qt6ct dark colour scheme from a private configuration folder. The dark
# runs compare the main window's pictures with the default run's. Nothing of the user's desktop
# settings is read: the runs get a fresh home, configuration and runtime folder.
set -euo pipefail
test_binary=$1
shift
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb-run)
command -v openbox >/dev/null || missing+=(openbox)
plugins=$(pkg-config --variable=libdir Qt6Core 2>/dev/null || echo /usr/lib/x86_64-linux-gnu)/qt6/plugins/platformthemes
[ -e "$plugins/libqgtk3.so" ] || missing+=(qt6-gtk-platformtheme)
[ -e "$plugins/libqt6ct.so" ] || missing+=(qt6ct)
schemes=/usr/share/qt6ct/colors
[ -e "$schemes/darker.conf" ] || missing+=(qt6ct)
if [ ${#missing[@]} -ne 0 ]; then
  # shellcheck source=tests/support/skip.sh
  . "$(dirname "$0")/../support/skip.sh"
  zandavo_skip "missing for the theme test: ${missing[*]} (bash scripts/setup.sh test installs them)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config/qt6ct" "$work/runtime" "$work/default" "$work/adwaita-dark" "$work/qt6ct-dark"
chmod 700 "$work/runtime"
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=$schemes/darker.conf
custom_palette=true
style=Fusion
CONF

export test_binary work
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID QT_STYLE_OVERRIDE GTK_THEME \
  QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash "$(dirname "$0")/../support/under_wm.sh" bash -c '
  set -euo pipefail
  export ZANDAVO_THEME_WM=1
  status=0
  echo "== default look"
  ZANDAVO_THEME_SHOTS="$work/default" "$test_binary" "$@" || status=1
  echo "== Adwaita-dark through the gtk3 platform theme"
  ZANDAVO_THEME_SHOTS="$work/adwaita-dark" ZANDAVO_THEME_REFERENCE="$work/default" ZANDAVO_THEME_DARK=1 \
    QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark "$test_binary" "$@" || status=1
  echo "== qt6ct with the darker colour scheme"
  ZANDAVO_THEME_SHOTS="$work/qt6ct-dark" ZANDAVO_THEME_REFERENCE="$work/default" ZANDAVO_THEME_DARK=1 \
    QT_QPA_PLATFORMTHEME=qt6ct "$test_binary" "$@" || status=1
  exit $status
' bash "$@"
