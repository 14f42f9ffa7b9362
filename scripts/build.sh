#!/usr/bin/env bash
# Configures and builds Bridgefront into build/ (Release), or into $BUILD_DIR. Extra arguments go to
# CMake's configure, for example: CXX=clang++ BUILD_DIR=build-clang scripts/build.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs"
