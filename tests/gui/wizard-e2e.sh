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
source "$(dirname "$0")/gui-lib.sh"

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
start "$exe"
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
start "$exe"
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
start "$exe" '/AUTO=C:\Apps\YAVO-Auto'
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
start "$exe"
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

finish "wizard end to end"
