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
window_name=YAVO
source "$(dirname "$0")/gui-lib.sh"
dest="$drive/Program Files/YAVO"
desktop_link="$drive/users/Public/Desktop/YAVO.lnk"
menu_folder="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/YAVO"
menu_link="$menu_folder/YAVO.lnk"
# Uninstalls the sample silently and waits until the uninstaller's temporary
# copy has finished: registration, uninstaller and shortcuts gone (else it
# could remove the next install's shortcuts).
uninstall_silently() {
  [ -f "$dest/Uninstall.exe" ] || return 0
  "$here/wine/wine-run" console "$prefix" 'C:\Program Files\YAVO\Uninstall.exe' /AUTO /SILENT >/dev/null 2>&1
  if wait_unregistered 30 && wait_file "$dest/Uninstall.exe" 30 gone && wait_file "$menu_folder" 30 gone; then
    # What the uninstall leaves ("YAVO.ini") would make the next run an
    # update.
    rm -rf "$dest"
    return 0
  fi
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

finish "product pages end to end"
