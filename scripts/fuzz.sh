#!/usr/bin/env bash
# Fuzzes the three loaders of outside input (the scene file, a recording, the stored settings) with
# libFuzzer, each target built by clang with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/, from the seed corpus in tests/fuzz/corpus/ (real files of the game).
#   scripts/fuzz.sh            about 20 s per target, the three at once: what scripts/test.sh runs
#   scripts/fuzz.sh 1800       a campaign of 30 minutes per target
# Fails on any crash, hang (10 s for one input), memory blow-up or sanitizer report; what made it fail
# is kept in build-fuzz/artifacts/. The inputs found worth keeping stay in build-fuzz/corpus/ and seed
# the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(SceneFile Replay SettingsFile)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBF_ASSERTS=ON -DBF_FUZZ=ON \
  -DBF_BUILD_TESTS=OFF -DBF_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# A scene file may be large; the rest are small. Longer inputs than these only slow the search.
declare -A max_len=([SceneFile]=300000 [Replay]=8192 [SettingsFile]=65536)
declare -A seeds=([SceneFile]=scene [Replay]=replay [SettingsFile]=settings)

mkdir -p "$build/artifacts"
pids=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/${seeds[$t]}"
  mkdir -p "$corpus"
  log="$build/fuzz_$t.log"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "./fuzz_$t" "$corpus" "$root/tests/fuzz/corpus/${seeds[$t]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len="${max_len[$t]}" -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    >"$log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -E '^stat::number_of_executed_units' "$build/fuzz_$t.log" | awk '{print $2}')"
    cov="$(grep -oE 'cov: [0-9]+' "$build/fuzz_$t.log" | tail -1)"
    echo "fuzz $t: ${runs:-?} inputs in ${seconds} s, $cov, nothing found"
  else
    status=1
    echo "fuzz $t: FAILED, see $build/fuzz_$t.log and $build/artifacts/" >&2
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$build/fuzz_$t.log" | head -20 >&2 || true
  fi
done
exit "$status"
