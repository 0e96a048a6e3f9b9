#!/bin/bash
# Sets up this machine, builds both presets and runs every test.
#
# The Windows tests spend much of their time waiting for Wine (windows to
# come and go, processes to end) rather than computing, so the work that only
# needs the processors runs beside them: once the windows preset is built and
# its tests have started, the native preset is built and tested, and then the
# setup program is built a second time for the reproducibility check. Each
# phase's output goes to a file and is printed, with its time, when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
jobs=$(nproc)
logs=$(mktemp -d)
started=$SECONDS

# phase NAME COMMAND...: runs the command with its output in the phase's log;
# prints the log and the time it took; returns the command's status.
phase() {
  local name=$1 begin=$SECONDS status=0
  shift
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  cat "$logs/$name.log"
  echo "=== $name: $((SECONDS - begin)) s (status $status, $((SECONDS - started)) s since the start)"
  return $status
}

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
}

# Reproducible builds: the setup program built a second time from the same
# sources, in another folder and without the compiler cache, must be the
# same file byte for byte.
second_build() {
  local second status=0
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
  return $status
}

# What runs beside the Windows tests, one after the other, at a lower
# priority, so that the programs under test still answer in time.
beside_windows_tests() {
  local status=0
  renice -n 10 -p $BASHPID >/dev/null
  phase native-build build_preset native || return 1
  phase native-tests ctest --preset native -j"$jobs" || status=1
  phase second-build second_build || status=1
  return $status
}

phase windows-build build_preset windows
status=0
phase windows-tests ctest --preset windows -j"$jobs" &
windows_tests=$!
( beside_windows_tests ) || status=1
wait $windows_tests || status=1
rm -rf "$logs"
echo "=== all: $((SECONDS - started)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
