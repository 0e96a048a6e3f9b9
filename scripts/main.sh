#!/bin/bash
# The main job: sets up this machine, builds the setup program for the sample
# product, installs the sample unattended under Wine in the build's private
# prefix and shows what was installed: the files, "Uninstall.ini" from the
# uninstaller's data package and the uninstall registration; then updates it
# with a backup, checks the backup archive with three ZIP readers, and
# uninstalls it with the installed uninstaller and shows what is left.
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

echo "=== A file the user added, then an unattended update"
echo "added by the user" >"$unix_dest/Notes.txt"
run "/AUTO=$dest" /UPDATE /SILENT
echo "=== Backup archives in $dest\\!Backup"
for archive in "$unix_dest/!Backup"/*.zip; do
  echo "$(basename "$archive")"
  unzip -t "$archive" | tail -1 || echo "unzip: errors"
  7z t "$archive" | grep -E "^(Everything is Ok|ERROR)" || echo "7z: errors"
  python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
print("zipfile: " + ("bad entry " + bad if bad else "%d entries OK" % len(z.namelist())))
for name in z.namelist(): print("  " + name)' "$archive" || echo "zipfile: errors"
done
echo "=== Notes.txt after the update (backed up, then deleted)"
[ -e "$unix_dest/Notes.txt" ] && echo "still there" || echo "(gone)"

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
