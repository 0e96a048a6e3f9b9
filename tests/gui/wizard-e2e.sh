#!/bin/bash
# The wizard driven with real keyboard input (xdotool) on the prefix's
# virtual display:
#   1. an interactive install of the sample with the keyboard alone: Enter on
#      the welcome page, Tab and Space on the licence's accept box, Enter on
#      the integration page, Enter to install and, after unchecking the finish page's programs with their
#      mnemonics, Enter to finish; the exit code is 0 and the player is there;
#   2. closing the window on the welcome page asks the "QM" question; Cancel
#      keeps the window, OK ends the run with 1602;
#   3. /AUTO with a window installs and closes itself with exit code 0.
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
focus_wizard() {
  local w
  w=$(xdotool search --onlyvisible --name "YAVO Setup" | head -1)
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.5
}

# 1. Interactive install.
rm -rf "$drive/Program Files/YAVO"
start
wait_windows 1 60 || fail "the wizard did not appear"
focus_wizard
key Return           # welcome -> licence (focus in the licence text)
key Tab space        # accept the licence
key Return           # licence -> integration
key Return           # integration -> ready to install
key Return           # install
sleep 6              # the run ends on the finish page
key alt+s alt+r      # no programs started after the run
key Return           # finish
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "interactive install ended with $code"
[ -f "$drive/Program Files/YAVO/YAVO.exe" ] || fail "the player was not installed"
[ -f "$drive/Program Files/YAVO/Uninstall.exe" ] || fail "the uninstaller was not installed"

# 2. Closing mid-wizard asks; Cancel keeps the window, OK leaves.
start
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

# 3. AUTO with a window closes itself after a clean run.
rm -rf "$drive/Apps/YAVO-Auto"
start '/AUTO=C:\Apps\YAVO-Auto'
code=$(wait_exit 60)
[ "$code" = 0 ] || fail "AUTO with a window ended with $code"
[ -f "$drive/Apps/YAVO-Auto/YAVO.exe" ] || fail "AUTO with a window installed nothing"

# The prefix is shared with the other end-to-end tests: uninstall what this
# script installed, so that no test after it finds an installed product.
for dest in 'C:\Program Files\YAVO' 'C:\Apps\YAVO-Auto'; do
  "$here/wine/wine-run" console "$prefix" "$dest\Uninstall.exe" /AUTO /SILENT >/dev/null 2>&1
done
# The uninstallers' temporary copies finish the removal after the started
# processes ended; wait until the registration is gone.
for ((i = 0; i < 300; i++)); do
  "$here/wine/wine-run" console "$prefix" reg query \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 >/dev/null 2>&1 || break
  sleep 0.1
done
[ "$i" -lt 300 ] || fail "the uninstall registration stayed after uninstalling"
[ -e "$drive/Program Files/YAVO/YAVO.exe" ] && fail "the interactive installation was not uninstalled"

[ $failures -eq 0 ] && echo "ok: wizard end to end"
exit $((failures > 0))
