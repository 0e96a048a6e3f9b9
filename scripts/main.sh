#!/bin/bash
# The main job: sets up this machine, builds the setup program for the sample
# product, installs the sample unattended under Wine in the build's private
# prefix and shows what was installed: the files, "Uninstall.ini" from the
# uninstaller's data package and the uninstall registration; then uninstalls
# it with the installed uninstaller and shows what is left.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

build=$PWD/build/windows
tests/wine/wine-prefix "$build/wine"
. tests/wine/wine-env "$(realpath -m "$build/wine")"
setup=$build/src/app/YAVO-Setup.exe
driver=$build/tests/support/boxdriver.exe
ipk=$build/host-tools/tools/ipk/ipk
dest='C:\Apps\YAVO'
unix_dest=$WINEPREFIX/drive_c/Apps/YAVO

# Runs the setup program on a virtual display; the driver prints every
# message box (and answers it with OK) and the exit code.
run_program() {
  local program=$1
  shift
  echo "=== $(basename "$program") $*"
  xvfb-run -a -s "-screen 0 1280x1024x24" wine "$driver" "$program" "$@" 2> >(grep -v "X connection" >&2) || true
}
run() { run_program "$setup" "$@"; }

run /AUTO /UPDATE
run '/AUTO=C:\Windows'
run '/AUTO=C:\Program' 'Files\YAVO' /SILENT
run "/AUTO=$dest" /SILENT

echo "=== Files in $dest"
(cd "$unix_dest" && find . -type f | sort | sed 's|^\./||')

echo "=== Uninstall.ini (from Uninstall.dat)"
tmp=$(mktemp -d)
"$ipk" extract "$unix_dest/Uninstall.dat" "$tmp"
iconv -f UTF-16 -t UTF-8 "$tmp/Uninstall.ini" | tr -d '\r'
rm -rf "$tmp"

echo "=== Uninstall registration"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 2>/dev/null | tr -d '\r' | sed '/^$/d'

run_program "$dest\\Uninstall.exe" /AUTO /SILENT
# The uninstaller's copy ends the started process first and then deletes the
# installed uninstaller and the emptied folder: give it a moment.
sleep 2
echo "=== Left in $dest after the uninstallation"
if [ -d "$unix_dest" ]; then
  (cd "$unix_dest" && find . | sort | sed 's|^\./||')
else
  echo "(the folder is gone)"
fi
echo "=== Uninstall registration after the uninstallation"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\YAVO' /reg:64 2>/dev/null | tr -d '\r' | sed '/^$/d' ||
  echo "(none)"
