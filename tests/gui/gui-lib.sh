# Helpers shared by the scripts that drive the setup program's windows with
# real keyboard input (xdotool) on the prefix's virtual display. A script sets
# prefix (the Wine prefix, an absolute path) and sources this file; it may set
# window_name, the name its wizard's windows are found by (default
# "YAVO Setup"). Sets here (the tests folder), drive (the prefix's C:) and
# DISPLAY, and counts failures in failures.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
state=$prefix.display
[ -f "$state" ] || { echo "no display for $prefix"; exit 1; }
export DISPLAY=":$(cut -d' ' -f1 "$state")"
drive=$prefix/drive_c
window_name=${window_name:-YAVO Setup}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program with its arguments in the background; its exit code goes
# to the file $out.
start() {
  out=$(mktemp)
  ( "$here/wine/wine-run" gui "$prefix" "$@" >/dev/null 2>&1; echo $? >"$out" ) &
}
# Waits (up to $2 seconds) until $1 visible windows are named like the wizard.
wait_windows() {
  local want=$1 limit=$(( $2 * 10 )) i count
  for ((i = 0; i < limit; i++)); do
    count=$(xdotool search --onlyvisible --name "$window_name" 2>/dev/null | wc -l)
    [ "$count" -eq "$want" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits (up to $1 seconds) for the program start began to end; prints its
# exit code, or "timeout".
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
# Waits (up to $1 seconds) until the product's uninstall registration is
# gone; the uninstallers' temporary copies finish the removal after the
# started process ended.
wait_unregistered() {
  local limit=$(( $1 * 10 )) i
  for ((i = 0; i < limit; i++)); do
    "$here/wine/wine-run" console "$prefix" reg query \
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# Presses the keys and gives the window time to answer.
key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
# Activates the window and gives it time to take the focus.
activate() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.5
}
# Waits for the language dialog, activates it and presses the keys given.
choose_language() {
  local w="" i
  for ((i = 0; i < 600; i++)); do
    w=$(xdotool search --onlyvisible --name "Select Language" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { fail "the language dialog did not appear"; return; }
  activate "$w"
  key "$@"
}
# Activates the wizard's window.
focus_wizard() { activate "$(xdotool search --onlyvisible --name "$window_name" | head -1)"; }
# Ends the script: "ok: <what it tried>" and exit code 0 when nothing failed.
finish() {
  [ $failures -eq 0 ] && echo "ok: $1"
  exit $((failures > 0))
}
