#!/bin/bash
# The product's pages driven with real keyboard input (xdotool) on the
# prefix's virtual display:
#   1. a Russian interactive install (LANG=ru_RU.UTF-8) passes the add-ons
#      page with its extensions box unticked: the add-ons stand-in is started
#      with the switches of the ticked boxes only;
#   2. an English interactive install with the desktop shortcut unticked on
#      the integration page: the start menu links are made, the desktop link
#      is not;
#   3. an interactive uninstall of it with both boxes of the uninstall options
#      page ticked removes the whole installation folder, the player's own
#      settings file included.
# Usage: product-pages-e2e.sh PREFIX SETUP_EXE LOCALES
set -uo pipefail
prefix=$(realpath -m "$1"); exe=$2; locales=$(realpath -m "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
state=$prefix.display
[ -f "$state" ] || { echo "no display for $prefix"; exit 1; }
export DISPLAY=":$(cut -d' ' -f1 "$state")"
drive=$prefix/drive_c
dest="$drive/Program Files/YAVO"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program in the background; its exit code goes to $out.
start() {
  out=$(mktemp)
  ( "$here/wine/wine-run" gui "$prefix" "$@" >/dev/null 2>&1; echo $? >"$out" ) &
}
# Waits (up to $2 seconds) until $1 visible windows have "YAVO" in their name.
wait_windows() {
  local want=$1 limit=$(( $2 * 10 )) i count
  for ((i = 0; i < limit; i++)); do
    count=$(xdotool search --onlyvisible --name "YAVO" 2>/dev/null | wc -l)
    [ "$count" -eq "$want" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits (up to $1 seconds) for the program to end; prints its exit code.
wait_exit() {
  local limit=$(( $1 * 10 )) i
  for ((i = 0; i < limit; i++)); do
    [ -s "$out" ] && { cat "$out"; return 0; }
    sleep 0.1
  done
  echo timeout
}
# Waits (up to $2 seconds) until the file exists (or, with "gone", does not).
wait_file() {
  local limit=$(( $2 * 10 )) i
  for ((i = 0; i < limit; i++)); do
    if [ "${3:-}" = gone ]; then [ -e "$1" ] || return 0; else [ -e "$1" ] && return 0; fi
    sleep 0.1
  done
  return 1
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
focus_wizard() {
  local w
  w=$(xdotool search --onlyvisible --name "YAVO" | head -1)
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.5
}
# Takes the language dialog's choice with the given keys.
choose_language() {
  local w="" i
  for ((i = 0; i < 600; i++)); do
    w=$(xdotool search --onlyvisible --name "Select Language" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { fail "the language dialog did not appear"; return; }
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.5
  key "$@"
}
desktop_link="$drive/users/Public/Desktop/YAVO.lnk"
menu_folder="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/YAVO"
menu_link="$menu_folder/YAVO.lnk"
# Uninstalls the sample silently and waits until the uninstaller's temporary
# copy has finished: registration, uninstaller and shortcuts gone (else it
# could remove the next install's shortcuts).
uninstall_silently() {
  [ -f "$dest/Uninstall.exe" ] || return 0
  "$here/wine/wine-run" console "$prefix" 'C:\Program Files\YAVO\Uninstall.exe' /AUTO /SILENT >/dev/null 2>&1
  local i
  for ((i = 0; i < 300; i++)); do
    if ! "$here/wine/wine-run" console "$prefix" reg query \
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 >/dev/null 2>&1; then
      wait_file "$dest/Uninstall.exe" 30 gone && wait_file "$menu_folder" 30 gone || break
      # What the uninstall leaves ("YAVO.ini") would make the next run an
      # update.
      rm -rf "$dest"
      return 0
    fi
    sleep 0.1
  done
  fail "the silent uninstall did not finish"
}

# 1. Russian, through the add-ons page.
uninstall_silently
rm -rf "$dest"
log="$drive/addons-standin.log"
rm -f "$log"
LANG=ru_RU.UTF-8 LOCPATH=$locales YAVO_STANDIN_LOG='C:\addons-standin.log' start "$exe"
choose_language Return   # Russian, the interface language
wait_windows 1 60 || fail "the Russian wizard did not appear"
focus_wizard
key Return           # welcome -> licence
key Tab space        # accept the licence
key Return           # licence -> destination
key Return           # destination -> add-ons
key Tab Tab space    # the second box (shell extensions) unticked
key Return           # add-ons -> integration
key Return           # integration -> ready to install
key Return           # install
sleep 6
key Tab space alt+r  # no programs started after the run
key Return           # finish
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "the Russian install ended with $code"
wait_file "$log" 20 || fail "the add-ons installer was not started"
# Other stand-ins started by the run record into the same file.
record=$(tr -d '\r' <"$log" 2>/dev/null | grep '^YAVOAddons.exe: ')
case "$record" in
  "YAVOAddons.exe: "*'YAVOAddons.exe" /SILENT /NOEXTENSIONS /VIEWER /SHORTCUTS ') ;;
  *) fail "the add-ons installer was started as: $record" ;;
esac
[ -f "$dest/Lang/Russian.ini" ] || fail "the Russian install lacks the Russian files"
rm -f "$log"
uninstall_silently

# 2. English, desktop shortcut unticked on the integration page.
start "$exe"
choose_language Return
wait_windows 1 60 || fail "the wizard did not appear"
focus_wizard
key Return           # welcome -> licence
key Tab space        # accept the licence
key Return           # licence -> destination
key Return           # destination -> integration
key alt+d            # no desktop shortcut
key Return           # integration -> ready to install
key Return           # install
sleep 6
key alt+s alt+r      # no programs started after the run
key Return           # finish
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "the English install ended with $code"
[ -f "$menu_link" ] || fail "the start menu shortcut was not made"
[ -e "$desktop_link" ] && fail "a desktop shortcut was made though it was unticked"

# 3. Interactive uninstall removing backups and content.
printf '[System]\r\nVersion=5109\r\n' >"$dest/YAVO.ini"   # the player's own settings
start 'C:\Program Files\YAVO\Uninstall.exe'
choose_language Return
wait_windows 1 60 || fail "the uninstall wizard did not appear"
focus_wizard
key alt+r alt+s      # remove the backups and the users' content
key Return           # uninstall
sleep 6
key Return           # finish
wait_file "$dest" 60 gone || fail "the installation folder stayed after uninstalling with its content"
wait_file "$menu_folder" 30 gone || fail "the shortcuts stayed after uninstalling"
uninstall_silently

# 4. German: on the integration page each Alt letter reaches one control;
# Alt+W is Next ("Weiter"), not a box.
start "$exe"
choose_language Up Return
wait_windows 1 60 || fail "the wizard did not appear (German)"
focus_wizard
key Return           # welcome -> licence
key Tab space        # accept the licence
key Return           # licence -> destination
key Return           # destination -> integration
key alt+d            # no desktop shortcut ("Desktop")
key alt+w            # integration -> ready to install ("Weiter")
key Return           # install
sleep 6
key alt+s alt+l      # "starten", "Liesmich": no programs after the run
key Return           # finish
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "the German install ended with $code"
[ -f "$menu_link" ] || fail "the German install made no start menu shortcut"
[ -e "$desktop_link" ] && fail "the German install made a desktop shortcut though it was unticked"
uninstall_silently

[ $failures -eq 0 ] && echo "ok: product pages end to end"
exit $((failures > 0))
