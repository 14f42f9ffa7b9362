#!/usr/bin/env bash
# Speed figures of Bridgefront side by side with the Godot 3 peer build of the benchmark scene
# (../shared/peers/godot3), alternating the two run by run, and the game's own figures (headless
# campaign CPU per frame on tmpfs and on disk, the window's first frame under Xvfb, --bench-render).
#   scripts/perf-compare.sh                      5 pairs, the build in build/, a few minutes
#   scripts/perf-compare.sh --pairs 9 --markdown out.md --json raw.json
#   PEER_DIR=path/to/godot3 BUILD_DIR=path/to/build scripts/perf-compare.sh --no-window
# scripts/perf-compare.sh --help lists every option.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
peer="${PEER_DIR:-$root/../shared/peers/godot3}"
for arg in "$@"; do
  case "$arg" in -h | --help) exec python3 "$root/scripts/perf-compare.py" --help ;; esac
done
# Options that name the build or the peer override the environment.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --build) build="${args[i + 1]:-}" ;;
    --build=*) build="${args[i]#--build=}" ;;
    --peer) peer="${args[i + 1]:-}" ;;
    --peer=*) peer="${args[i]#--peer=}" ;;
  esac
done

missing=0
need() { # what, hint
  echo "perf-compare: $1 is missing: $2" >&2
  missing=1
}
command -v python3 > /dev/null || need "python3" "apt-get install -y python3"
[ -x /usr/bin/time ] || need "GNU time (/usr/bin/time)" "apt-get install -y time"
command -v godot3-server > /dev/null || need "godot3-server" "apt-get install -y godot3-server"
[ -f "$peer/run_bench.py" ] && [ -d "$peer/bench" ] ||
  need "the peer project ($peer/run_bench.py)" "set PEER_DIR or --peer to the godot3 peer folder"
for binary in bridgefront bench_physics_nav; do
  [ -x "$build/$binary" ] || need "$build/$binary" "run scripts/build.sh (or set BUILD_DIR / --build)"
done
[ -f "$root/content/scene.json" ] || need "$root/content/scene.json" "run from a Bridgefront checkout"
[ "$missing" = 0 ] || exit 2

exec python3 "$root/scripts/perf-compare.py" --build "$build" --peer "$peer" "$@"
