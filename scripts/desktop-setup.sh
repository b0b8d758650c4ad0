#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Runs a command in one of the desktop set-ups the program is checked in: the fonts, colour scheme
# and scale that a user's desktop hands to Qt programs.
#
#   scripts/desktop-setup.sh NAME COMMAND [ARGS...]
#   scripts/desktop-setup.sh --list
#
# The set-ups are the table below, the one list of them: CMake runs the tests in each (--list),
# the pictures are drawn in each, and tests/tst_looks.cpp checks each against its line, which the
# command gets in its environment (LUNAR_DESKTOP_SETUP and the LUNAR_DESKTOP_* variables). Columns:
#   NAME      the set-up's name
#   THEME     Qt's platform theme: none (Qt's own default font, fontconfig's Sans pinned to FONT's
#             family, and Qt's light palette) or gtk3 (GTK's settings below, as on a GNOME desktop)
#   FONT      the desktop's font: its family and size in points
#   SCHEME    the colour scheme: light (no theme), Adwaita or Adwaita-dark
#   SCALE     the scale of the screen (QT_SCALE_FACTOR)
#   TEXT      the desktop's text in pixels at 96 dots an inch, whose row of the table of desktop
#             text sizes in tests/calendar_facts.json gives the character heights the windows' texts take
#   DESIGNED  yes where every text fits the About dialog's designed 336 x 240, which it then keeps
#   (and what the set-up stands for)
#
# Every set-up gets a private HOME for the command, so the settings of the machine's own user
# change nothing; it is removed afterwards. The packages are in scripts/packages/test.txt.
set -euo pipefail

# NAME       | THEME | FONT          | SCHEME       | SCALE | TEXT | DESIGNED | what it stands for
read -r -d '' table <<'SETUPS' || true
qt           | none  | DejaVu Sans 9 | light        | 1     | 12   | no       | Qt's own defaults, no desktop
gnome        | gtk3  | Cantarell 11  | Adwaita      | 1     | 15   | no       | a GNOME desktop
gnome-dark   | gtk3  | Cantarell 11  | Adwaita-dark | 1     | 15   | no       | a GNOME desktop, dark
cantarell-9  | gtk3  | Cantarell 9   | Adwaita      | 1     | 12   | yes      | the size the About dialog was designed for
noto-10      | gtk3  | Noto Sans 10  | Adwaita      | 1     | 13   | no       | KDE's default font
large-text   | gtk3  | Cantarell 22  | Adwaita      | 1     | 29   | no       | GNOME's text at 200 %, as a low-vision user sets it
scale-150    | none  | DejaVu Sans 9 | light        | 1.5   | 12   | no       | Qt's defaults on a screen at 150 %
scale-200    | none  | DejaVu Sans 9 | light        | 2     | 12   | no       | Qt's defaults on a screen at 200 %
SETUPS

trim() { local value=$1; value=${value#"${value%%[![:space:]]*}"}; printf '%s' "${value%"${value##*[![:space:]]}"}"; }
setups=()
while IFS= read -r line; do
    setups+=("$(trim "${line%%|*}")")
done <<<"$table"

usage() { echo "usage: $0 NAME COMMAND [ARGS...] (NAME: ${setups[*]})" >&2; exit 2; }
[[ ${1:-} == --list ]] && { printf '%s\n' "${setups[@]}"; exit 0; }
(($# >= 2)) || usage
name=$1
shift
found=""
while IFS='|' read -r setup theme font scheme scale text designed _; do
    [[ $(trim "$setup") == "$name" ]] && { found=yes; break; }
done <<<"$table"
[[ -n $found ]] || usage
theme=$(trim "$theme") font=$(trim "$font") scheme=$(trim "$scheme") scale=$(trim "$scale")
text=$(trim "$text") designed=$(trim "$designed")

home=$(mktemp -d "${TMPDIR:-/tmp}/desktop-setup.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
mkdir -p "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS GTK_THEME

# Qt without a platform theme asks fontconfig for "Sans Serif"; the set-up pins that to a family
# (DejaVu Sans is what a Debian desktop gives unless more fonts are installed: Noto would win).
qt_default_fonts() { # FAMILY
    cat >"$home/fonts.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="first" name="family" ignore-blanks="true"><string>Sans Serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>$1</string></edit>
  </match>
  <match target="pattern">
    <test qual="first" name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>$1</string></edit>
  </match>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
</fontconfig>
XML
    export FONTCONFIG_FILE=$home/fonts.conf
}

# GTK's settings, read by Qt's gtk3 platform theme. GTK's own accessibility bridge, loaded beside
# Qt's into the same process, makes calls over the accessibility bus hang: it stays out.
gtk() { # FONT THEME
    mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    {
        echo '[Settings]'
        echo "gtk-font-name=$1"
        echo "gtk-theme-name=$2"
        [[ $2 == *-dark ]] && echo 'gtk-application-prefer-dark-theme=1'
    } >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    export QT_QPA_PLATFORMTHEME=gtk3 NO_AT_BRIDGE=1
}

case $theme in
    none) qt_default_fonts "${font% *}" ;;
    gtk3) gtk "$font" "$scheme" ;;
esac
[[ $scale == 1 ]] || export QT_SCALE_FACTOR=$scale
export LUNAR_DESKTOP_SETUP=$name LUNAR_DESKTOP_FONT=$font LUNAR_DESKTOP_SCHEME=$scheme LUNAR_DESKTOP_SCALE=$scale \
    LUNAR_DESKTOP_TEXT_PIXELS=$text LUNAR_DESKTOP_DESIGNED=$designed
"$@"
