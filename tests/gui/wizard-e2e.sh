#!/bin/bash
# The wizard driven with real keyboard input (xdotool) on the prefix's
# virtual display:
#   1. an interactive install of the sample with the keyboard alone: Enter in
#      the language dialog (English), Enter on the welcome page, Tab and Space
#      on the licence's accept box, Enter on the destination and integration
#      pages, Enter to install and, after unchecking the finish page's programs with their
#      mnemonics, Enter to finish; the exit code is 0 and the player is there;
#   2. the installed Uninstall.exe removes the product with the keyboard
#      alone: Enter on each page until the finish page's Enter closes it;
#   3. closing the window on the welcome page asks the "QM" question; Cancel
#      keeps the window, OK ends the run with 1602;
#   4. /AUTO with a window installs and closes itself with exit code 0;
#   5. a German portable install: Up and Enter in the language dialog choose
#      "Deutsch", Tab and Space on the destination page choose the portable
#      mode, which moves the destination out of Program Files to the default
#      portable folder; the installation is portable and speaks German.
# Usage: wizard-e2e.sh PREFIX SETUP_EXE
set -uo pipefail
prefix=$(realpath -m "$1"); exe=$2
here=$(cd "$(dirname "$0")/.." && pwd)
state=$prefix.display
[ -f "$state" ] || { echo "no display for $prefix"; exit 1; }
export DISPLAY=":$(cut -d' ' -f1 "$state")"
drive=$prefix/drive_c
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the setup program in the background; its exit code goes to $out.
start() {
  out=$(mktemp)
  ( "$here/wine/wine-run" gui "$prefix" "$exe" "$@" >/dev/null 2>&1; echo $? >"$out" ) &
}
# Waits (up to $2 seconds) until $1 windows named like the wizard exist.
wait_windows() {
  local want=$1 limit=$(( $2 * 10 )) i count
  for ((i = 0; i < limit; i++)); do
    count=$(xdotool search --onlyvisible --name "YAVO Setup" 2>/dev/null | wc -l)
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
key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
# Waits for the language dialog, activates it and presses the keys given.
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
focus_wizard() {
  local w
  w=$(xdotool search --onlyvisible --name "YAVO Setup" | head -1)
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.5
}

# Waits (up to $1 seconds) until the uninstall registration is gone; the
# uninstallers' temporary copies finish the removal after the started
# process ended.
wait_unregistered() {
  local limit=$(( $1 * 10 )) i
  for ((i = 0; i < limit; i++)); do
    "$here/wine/wine-run" console "$prefix" reg query \
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Uninstalls the installations in the given folders (under C:\) silently,
# one after the other: they register under the product's one name.
remove_installations() {
  local dest
  for dest in "$@"; do
    [ -e "$drive/${dest//\\//}/Uninstall.exe" ] || continue
    "$here/wine/wine-run" console "$prefix" "C:\\$dest\\Uninstall.exe" /AUTO /SILENT >/dev/null 2>&1
    wait_unregistered 30 || fail "the uninstall registration stayed after uninstalling C:\\$dest"
  done
}

# 1. Interactive install.
rm -rf "$drive/Program Files/YAVO"
start
choose_language Return
wait_windows 1 60 || fail "the wizard did not appear"
focus_wizard
key Return           # welcome -> licence (focus in the licence text)
key Tab space        # accept the licence
key Return           # licence -> destination (focus in its edit)
key Return           # destination -> integration
key Return           # integration -> ready to install
key Return           # install
sleep 6              # the run ends on the finish page
key alt+s alt+r      # no programs started after the run
key Return           # finish
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "interactive install ended with $code"
[ -f "$drive/Program Files/YAVO/YAVO.exe" ] || fail "the player was not installed"
[ -f "$drive/Program Files/YAVO/Uninstall.exe" ] || fail "the uninstaller was not installed"

# 2. Interactive uninstall with the keyboard alone. The uninstaller starts
# its copy in the temporary folder, whose window is the one to drive; Enter
# moves through whatever pages come before the work and, once the run has
# ended, closes the finish page.
( "$here/wine/wine-run" gui "$prefix" "$drive/Program Files/YAVO/Uninstall.exe" >/dev/null 2>&1 ) &
choose_language Return
if wait_windows 1 60; then
  for ((round = 0; round < 20; round++)); do
    wait_windows 1 1 || break
    focus_wizard
    key Return
    sleep 1
  done
  wait_windows 0 20 || fail "the uninstaller's wizard stayed open"
else
  fail "the uninstaller's wizard did not appear"
fi
wait
wait_unregistered 30 || fail "the uninstall registration stayed after the interactive uninstall"
[ -e "$drive/Program Files/YAVO/YAVO.exe" ] && fail "the interactive uninstall left the player"
[ -e "$drive/Program Files/YAVO/Uninstall.exe" ] && fail "the interactive uninstall left the uninstaller"

# 3. Closing mid-wizard asks; Cancel keeps the window, OK leaves.
start
choose_language Return
wait_windows 1 60 || fail "the wizard did not appear (close test)"
focus_wizard
key alt+F4
wait_windows 2 10 || fail "closing asked no question"
key Escape
wait_windows 1 10 || fail "Cancel did not close the question"
[ -s "$out" ] && fail "Cancel ended the program"
focus_wizard
key alt+F4
wait_windows 2 10 || fail "closing asked no question the second time"
key shift+Tab Return
code=$(wait_exit 20)
# 1602 (cancelled by the user); Wine hands Linux the low 8 bits.
[ "$code" = $((1602 & 255)) ] || fail "leaving through the question ended with $code"

# 4. AUTO with a window closes itself after a clean run.
rm -rf "$drive/Apps/YAVO-Auto"
start '/AUTO=C:\Apps\YAVO-Auto'
code=$(wait_exit 60)
[ "$code" = 0 ] || fail "AUTO with a window ended with $code"
[ -f "$drive/Apps/YAVO-Auto/YAVO.exe" ] || fail "AUTO with a window installed nothing"

# 5. German, portable, chosen on the destination page.
user=$(ls "$drive/users" | grep -v -i -e '^public$' | head -1)
portable="$drive/users/$user/Desktop/YAVO"
# With nothing installed the page offers a fresh installation: the automatic
# installation goes first, and what an uninstallation leaves ("YAVO.ini")
# would make the default folder an update again.
remove_installations 'Apps\YAVO-Auto' 'Program Files\YAVO'
rm -rf "$portable" "$drive/Program Files/YAVO" "$drive/Apps/YAVO-Auto"
start
choose_language Up Return
wait_windows 1 60 || fail "the wizard did not appear (German)"
focus_wizard
key Return           # welcome -> licence
key Tab space        # accept the licence
key Return           # licence -> destination (focus in its edit)
key Tab Tab space    # past the browse button to the portable mode
key Return           # destination -> ready to install
key Return           # install
sleep 6
key alt+s alt+l      # "starten", "Liesmich": no programs after the run
key Return
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "the German portable install ended with $code"
[ -f "$portable/YAVO.exe" ] || fail "the portable installation is not in the default portable folder"
grep -q -a -i 'UserMode=0' "$portable/YAVO.ini" 2>/dev/null || \
  iconv -f UTF-16 -t UTF-8 "$portable/YAVO.ini" 2>/dev/null | grep -q -i 'UserMode=0' || \
  fail "the installation is not portable"
{ grep -a -q 'German.lng' "$portable/YAVO.ini" || iconv -f UTF-16 -t UTF-8 "$portable/YAVO.ini" | grep -q 'German.lng'; } 2>/dev/null || \
  fail "the installation does not speak German"
[ -e "$drive/Program Files/YAVO/YAVO.exe" ] && fail "the portable run installed into Program Files"

# The prefix is shared with the other end-to-end tests: uninstall what else
# this script installed, so that no test after it finds an installed product.
# (The installations register under the product's one name, so each is
# removed before the next is made.)
# What a failed step above left is removed the same way.
remove_installations 'Apps\YAVO-Auto' 'Program Files\YAVO' "users\\$user\\Desktop\\YAVO"
[ -e "$drive/Apps/YAVO-Auto/YAVO.exe" ] && fail "the automatic installation was not uninstalled"
for ((i = 0; i < 100; i++)); do [ -e "$portable/YAVO.exe" ] || break; sleep 0.1; done
[ -e "$portable/YAVO.exe" ] && fail "the portable installation was not uninstalled"
# The uninstallation keeps the user's configuration (YAVO.ini), which would
# make the next test's default destination an installation to update.
rm -rf "$drive/Program Files/YAVO" "$drive/Apps/YAVO-Auto" "$portable"

[ $failures -eq 0 ] && echo "ok: wizard end to end"
exit $((failures > 0))
