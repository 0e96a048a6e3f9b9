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
exit $status
