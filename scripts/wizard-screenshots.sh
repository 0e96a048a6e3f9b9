#!/bin/bash
# Screenshots of every wizard page, light and dark, at 96, 120, 144 and 192
# DPI, in English, German and Russian, into <build>/screenshots (named
# scheme-dpi-language-step): the install pages of an interactive run of the
# sample (a Russian run has the add-ons page), the uninstall pages of its
# uninstaller. Uses the build's Wine prefix and its virtual display; the
# prefix's theme and DPI settings are put back after.
# Usage: scripts/wizard-screenshots.sh [BUILD_DIR]   (default build/windows)
# DPIS, SCHEMES and LANGS narrow the set ("DPIS=144 LANGS=de").
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/windows}")
prefix=$build/wine
exe=$build/src/app/YAVO-Setup.exe
out=$build/screenshots
wine_dir=$root/tests/wine
mkdir -p "$out"
"$wine_dir/wine-prefix" "$prefix" || exit 1
"$wine_dir/wine-display" start "$prefix" || exit 1
export DISPLAY=":$(cut -d' ' -f1 "$prefix.display")"
. "$wine_dir/wine-env" "$prefix"
DPIS=${DPIS:-96 120 144 192}
SCHEMES=${SCHEMES:-light dark}
LANGS=${LANGS:-en de ru}
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
dpi_key='HKCU\Control Panel\Desktop'

set_look() {  # scheme (light|dark), dpi
  local light=1; [ "$1" = dark ] && light=0
  wine reg add "$theme_key" /v AppsUseLightTheme /t REG_DWORD /d $light /f >/dev/null 2>&1
  wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
  wineserver -w
}
# The prefix as the tests expect it, however the script ends (a stopped
# run included): the uninstaller leaves the player's settings file, and the
# theme and DPI go back to the prefix's defaults.
put_back() {
  wineserver -k 2>/dev/null
  rm -rf "$prefix/drive_c/Program Files/YAVO"
  wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
  wine reg delete "$theme_key" /v AppsUseLightTheme /f >/dev/null 2>&1
  wineserver -w
}
trap put_back EXIT
trap 'exit 1' INT TERM
wizard() { xdotool search --onlyvisible --name "YAVO" 2>/dev/null | head -1; }
wait_wizard() {
  local i w
  for i in $(seq 300); do w=$(wizard); [ -n "$w" ] && { sleep "${1:-1.5}"; return 0; }; sleep 0.05; done
  echo "no wizard window"; return 1
}
shot() {  # name [window]
  import -window "${2:-$(wizard)}" "$out/$1.png" && echo "$out/$1.png"
}
language_dialog() {
  local i w
  for i in $(seq 300); do
    w=$(xdotool search --onlyvisible --name "Select Language" 2>/dev/null | head -1)
    [ -n "$w" ] && { sleep 1; echo "$w"; return 0; }
    sleep 0.05
  done
  echo "no language dialog" >&2; return 1
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.8; }
# Picks a language in the open language dialog (the list is sorted by
# display name: Deutsch, English, Russian) and accepts it.
choose_language() {  # en|de|ru
  local dialog
  dialog=$(language_dialog) || return 1
  xdotool windowactivate --sync "$dialog" 2>/dev/null; sleep 0.3
  case $1 in
    de) key Home ;;
    en) key Home Down ;;
    ru) key End ;;
  esac
  key Return
}

for dpi in $DPIS; do
  for scheme in $SCHEMES; do
    set_look "$scheme" "$dpi"
    for lang in $LANGS; do
      tag=$scheme-$dpi-$lang
      rm -rf "$prefix/drive_c/Program Files/YAVO"
      timeout 120 wine "$exe" >/dev/null 2>&1 &
      dialog=$(language_dialog) || continue
      shot "$tag-0-language" "$dialog"
      choose_language "$lang" || continue
      wait_wizard || continue
      xdotool windowactivate --sync "$(wizard)" 2>/dev/null; sleep 0.5
      shot "$tag-1-welcome"
      key Return; shot "$tag-2-license"
      key Tab space; shot "$tag-3-license-accepted"
      key Return; shot "$tag-3b-setup"
      # Russian runs show the add-ons page after the setup page.
      if [ "$lang" = ru ]; then key Return; shot "$tag-3c-addons"; fi
      key Return; shot "$tag-3d-integration"
      key Return; shot "$tag-4-ready"
      xdotool key Return; sleep 0.05; shot "$tag-5-install"
      sleep 6; shot "$tag-6-finish"
      key alt+s alt+r
      key Return
      wait
      timeout 120 wine "$prefix/drive_c/Program Files/YAVO/Uninstall.exe" >/dev/null 2>&1 &
      choose_language "$lang" || continue
      wait_wizard || continue
      xdotool windowactivate --sync "$(wizard)" 2>/dev/null; sleep 0.5
      shot "$tag-7-uninstall-options"
      xdotool key Return; sleep 0.05; shot "$tag-7-uninstall"
      sleep 6; shot "$tag-8-uninstall-finish"
      key Return
      wait
      # Nothing of this round stays for the next, nor for the tests that
      # share the prefix (the uninstall leaves the player's "YAVO.ini").
      wineserver -k 2>/dev/null
      rm -rf "$prefix/drive_c/Program Files/YAVO"
    done
  done
done
