#!/usr/bin/env bash
# Installs what is missing, checks the layers, builds, and runs the test suites:
#   1. build/       Release with assertions kept on: the whole suite. Tests that open a window run under
#                   a private Xvfb display started here when there is no display to use.
#   2. build-web/   the browser build (scripts/web.sh), compiled beside build/, then its tests in
#                   headless Chromium (tests/web/), which also compare it with build/'s game.
#   3. build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer: the suite without the window tests
#                   (Mesa's software GL would need leak suppressions of its own).
#   4. build-fuzz/  the loaders' libFuzzer targets (clang, ASan, UBSan), about 20 s each, the three at once
#                   (scripts/fuzz.sh); any crash, hang or sanitizer report fails the run.
# SANITIZE=0 scripts/test.sh skips the sanitizer pass, WEB=0 the browser build and its tests, FUZZ=0
# the fuzz targets.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-layers.sh"

xvfb_pid=""
web_pid=""
web_log=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$web_pid" ]; then
    kill "$web_pid" 2>/dev/null || true
  fi
  if [ -n "$web_log" ]; then
    rm -f "$web_log"
  fi
}
trap cleanup EXIT

# The browser build compiles while the native one does: from a clean tree most of its time is SDL's
# configure step, which runs on one core.
if [ "${WEB:-1}" != "0" ]; then
  web_log="$(mktemp)"
  "$root/scripts/web.sh" > "$web_log" 2>&1 &
  web_pid=$!
fi
"$root/scripts/build.sh" -DBF_ASSERTS=ON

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

if [ -n "$web_pid" ]; then
  if ! wait "$web_pid"; then
    web_pid=""
    cat "$web_log" >&2
    echo "scripts/test.sh: the browser build failed" >&2
    exit 1
  fi
  web_pid=""
  tail -n 1 "$web_log"
  BF_DESKTOP_BINARY="$root/build/bridgefront" "$root/scripts/web.sh" test
fi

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
