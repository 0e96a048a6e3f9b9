#!/bin/bash
# The main job: sets up this machine, builds the setup program for the sample
# product and runs it under Wine in the build's private prefix, showing what
# it decides and does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

build=$PWD/build/windows
tests/wine/wine-prefix "$build/wine"
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
setup=$build/src/app/YAVO-Setup.exe
driver=$build/tests/support/boxdriver.exe

run() {
  echo "=== YAVO-Setup.exe $*"
  wine "$driver" "$setup" "$@" || true
}

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); driver='$driver' setup='$setup'; \
  run /AUTO=D:\\\\Apps\\\\Player /RUN; \
  run /AUTO /UPDATE; \
  run /AUTO /UPDATE /SILENT; \
  run /AUTO /PORTABLE"
