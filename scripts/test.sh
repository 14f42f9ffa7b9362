#!/usr/bin/env bash
# Installs what is missing, checks the layers, builds, and runs the test suites:
#   1. build/       Release with assertions kept on: the whole suite. Tests that open a window run under
#                   a private Xvfb display started here when there is no display to use.
#   2. build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer: the suite without the window tests
#                   (Mesa's software GL would need leak suppressions of its own).
#   3. build-fuzz/  the loaders' libFuzzer targets (clang, ASan, UBSan), about 20 s each, the three at once
#                   (scripts/fuzz.sh); any crash, hang or sanitizer report fails the run.
# SANITIZE=0 scripts/test.sh skips the second pass, FUZZ=0 the third.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-layers.sh"
"$root/scripts/build.sh" -DBF_ASSERTS=ON

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 110); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
  done
fi
# Mesa's software renderer: the same pixels on every machine, no GPU needed.
export LIBGL_ALWAYS_SOFTWARE=1

(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

if [ "${SANITIZE:-1}" != "0" ]; then
  # Assertions are on (no NDEBUG in a debug build); -O1 with line tables compiles in about half the
  # time of -O2 and still names every line of a report. The benchmarks measure nothing here.
  BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DBF_SANITIZE=ON -DBF_BUILD_BENCH=OFF
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" --timeout 900 -LE window)
fi

if [ "${FUZZ:-1}" != "0" ]; then
  "$root/scripts/fuzz.sh" 20
fi
