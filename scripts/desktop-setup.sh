#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Runs a command in one of the desktop set-ups the program is checked in: the fonts, colour scheme
# and scale that a user's desktop hands to Qt programs.
#
#   scripts/desktop-setup.sh NAME COMMAND [ARGS...]
#   scripts/desktop-setup.sh --list
#
#   qt           no platform theme: Qt's own default font, DejaVu Sans 9 pt, on a light scheme
#   gnome        Qt's gtk3 platform theme with Cantarell 11 and Adwaita, as on a GNOME desktop
#   gnome-dark   the same in Adwaita-dark
#   cantarell-9  the gtk3 theme with Cantarell 9, the size the About dialog was designed for
#   noto-10      the gtk3 theme with Noto Sans 10, KDE's default font
#   large-text   the gtk3 theme with Cantarell 22: GNOME's text at 200 %, as a low-vision user sets it
#   scale-150    as qt, at 150 % (QT_SCALE_FACTOR=1.5)
#   scale-200    as qt, at 200 %
#
# Every set-up gets a private HOME for the command, so the settings of the machine's own user
# change nothing; it is removed afterwards. The packages are in scripts/packages/test.txt.
set -euo pipefail

setups=(qt gnome gnome-dark cantarell-9 noto-10 large-text scale-150 scale-200)
usage() { echo "usage: $0 NAME COMMAND [ARGS...] (NAME: ${setups[*]})" >&2; exit 2; }
[[ ${1:-} == --list ]] && { printf '%s\n' "${setups[@]}"; exit 0; }
(($# >= 2)) || usage
name=$1
shift

home=$(mktemp -d "${TMPDIR:-/tmp}/desktop-setup.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
mkdir -p "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS GTK_THEME

# Qt without a platform theme asks fontconfig for "Sans Serif"; the set-up pins that to DejaVu
# Sans, which is what a Debian desktop gives unless more fonts are installed (Noto would win).
qt_default_fonts() {
    cat >"$home/fonts.conf" <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="first" name="family" ignore-blanks="true"><string>Sans Serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test qual="first" name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Sans</string></edit>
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

case $name in
    qt) qt_default_fonts ;;
    gnome) gtk 'Cantarell 11' Adwaita ;;
    gnome-dark) gtk 'Cantarell 11' Adwaita-dark ;;
    cantarell-9) gtk 'Cantarell 9' Adwaita ;;
    noto-10) gtk 'Noto Sans 10' Adwaita ;;
    large-text) gtk 'Cantarell 22' Adwaita ;;
    scale-150) qt_default_fonts; export QT_SCALE_FACTOR=1.5 ;;
    scale-200) qt_default_fonts; export QT_SCALE_FACTOR=2 ;;
    *) usage ;;
esac
export LUNAR_DESKTOP_SETUP=$name
"$@"
