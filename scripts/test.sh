#!/bin/bash
# Sets up this machine, builds both presets and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
jobs=$(nproc)
for preset in native windows; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done
status=0
for preset in native windows; do
  echo "=== $preset: tests"
  ctest --preset "$preset" -j"$jobs" || status=1
done

# Reproducible builds: the setup program built a second time from the same
# sources, in another folder and without the compiler cache, must be the
# same file byte for byte.
echo "=== windows: a second build of the setup program, elsewhere"
second=$(mktemp -d)
if CCACHE_DISABLE=1 cmake --preset windows -B "$second/build" -DYAVO_BUILD_TESTS=OFF >/dev/null &&
   CCACHE_DISABLE=1 cmake --build "$second/build" --target YAVO-Setup -j"$jobs" >"$second/build.log" 2>&1; then
  if cmp build/windows/src/app/YAVO-Setup.exe "$second/build/src/app/YAVO-Setup.exe"; then
    echo "ok: the second build gives the same YAVO-Setup.exe"
  else
    echo "FAILED: the second build gives another YAVO-Setup.exe"; status=1
  fi
else
  tail -30 "$second/build.log"; echo "FAILED: the second build did not complete"; status=1
fi
rm -rf "$second"
exit $status
