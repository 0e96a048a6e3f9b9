#!/bin/bash
# Side-by-side benchmark of the setup program against an NSIS installer of the
# same product-like tree, under Wine.
#   bench/run.sh [ROUNDS]      (default 3)
# The work folder is $YAVO_BENCH_WORK, or build/bench when that is not set; a
# tree (tree/stamp) and an NSIS installer (nsis-setup.exe) found there are
# reused. Makes the tree (Wine's 64-bit DLLs and programs, every third file by
# name, plus the system's licence texts, about 200 MB), builds
# YAVO-Setup-bench.exe in its own build folder (work/build, configured like the
# windows preset; the host ipk packs the tree at the build's level) and an
# NSIS installer (solid LZMA, amd64-unicode) with makensis, then
# installs each silently in a private prefix with a persistent wineserver,
# alternating, and prints sizes, wall times, peak memory and the ratios, and
# the time to the first visible window of each interactive installer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
work=${YAVO_BENCH_WORK:-$root/build/bench}
work=$(realpath -m "$work")
build=$work/build
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

"$root/scripts/bootstrap.sh"
mkdir -p "$work"

# --- The tree: product/ and the setup files (setup/) -----------------------
tree=$work/tree
if [ ! -f "$tree/stamp" ]; then
  rm -rf "$tree"
  mkdir -p "$tree/product/lib" "$tree/product/licenses" "$tree/setup"
  LC_ALL=C ls "$wine_dlls" | awk 'NR % 3 == 0' | while read -r f; do
    case "$f" in
      *.dll) cp "$wine_dlls/$f" "$tree/product/lib/" ;;
      *) cp "$wine_dlls/$f" "$tree/product/" ;;
    esac
  done
  cp /usr/share/common-licenses/* "$tree/product/licenses/" 2>/dev/null || true
  find "$tree/product/licenses" -type l -delete
  cp "$root"/sample/setup/*.lng "$root"/sample/setup/*.rtf "$root"/sample/setup/*.png "$tree/setup/"
  python3 "$root/bench/make_script.py" "$tree/product" >"$tree/setup/Install.xml"
  touch "$tree/stamp"
fi

# --- YAVO-Setup-bench.exe -----------------------------------------------------
# A build folder of its own, so the windows build is never reconfigured.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DYAVO_BUILD_TESTS=OFF -DYAVO_BENCH_DIR="$tree" >"$work/configure.log" 2>&1 || { tail -30 "$work/configure.log"; exit 1; }
cmake --build "$build" --target bench_setup -j2 >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
yavo=$build/bench/YAVO-Setup-bench.exe

# --- The NSIS installer -------------------------------------------------------
nsis=$work/nsis-setup.exe
if [ ! -f "$nsis" ] || [ "$tree/stamp" -nt "$nsis" ]; then
  sed "s|@PRODUCT@|$tree/product|; s|@OUTPUT@|$nsis|" "$root/bench/nsis-setup.nsi.in" >"$work/nsis-setup.nsi"
  makensis -V2 "$work/nsis-setup.nsi" >"$work/makensis.log" 2>&1 || { cat "$work/makensis.log"; exit 1; }
fi

# --- The prefix, its display and a persistent wineserver ----------------------
prefix=$work/wine
"$root/tests/wine/wine-prefix" "$prefix"
"$root/tests/wine/wine-display" start "$prefix"
# The persistent wineserver ends first (with the prefix's environment), then
# the display it draws on.
stop_prefix() {
  (. "$root/tests/wine/wine-env" "$prefix" && wineserver -k) 2>/dev/null || true
  "$root/tests/wine/wine-display" stop "$prefix"
}
trap stop_prefix EXIT
. "$root/tests/wine/wine-env" "$prefix"
export DISPLAY=":$(cut -d' ' -f1 "$prefix.display")"
wineserver -p

python3 "$root/bench/sidebyside.py" --rounds "$rounds" --prefix "$prefix" --tree "$tree/product" \
  --yavo "$yavo" --nsis "$nsis"
