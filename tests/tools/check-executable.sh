#!/bin/bash
# Checks the shipped executable: a 64-bit PE, its manifest embedded (and
# long-path aware), and an import table that names only DLLs Windows always
# loads from System32 (so a DLL planted beside the setup program is never
# picked up).
# Usage: check-executable.sh OBJDUMP EXE
set -euo pipefail
objdump=$1; exe=$2
allowed="kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll oleaut32.dll advapi32.dll comdlg32.dll shlwapi.dll msvcrt.dll"
headers=$("$objdump" -p "$exe")
grep -q 'Magic.*020b' <<<"$headers" || { echo "not a 64-bit PE (PE32+)"; exit 1; }
status=0
while read -r dll; do
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if ! grep -qw -- "$lower" <<<"$allowed"; then
    echo "imports a DLL that is not always loaded from System32: $dll"
    status=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
grep -q 'PerMonitorV2' "$exe" || { echo "manifest not embedded"; status=1; }
grep -q 'asInvoker' "$exe" || { echo "manifest without asInvoker"; status=1; }
# Without it, Windows refuses paths of 260 characters or more in the calls
# that are given no "\\?\" form.
grep -q '<longPathAware[^>]*>true</longPathAware>' "$exe" || { echo "manifest not long-path aware"; status=1; }
[ $status -eq 0 ] && echo "ok: $(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr '\n' ' ')"
exit $status
