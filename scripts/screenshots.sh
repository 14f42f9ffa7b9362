#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/*.png) from the real scene: a fresh data
# folder, seed 1, fixed frame time, the bot playing level 1 under a private Xvfb display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
out="$root/docs/screenshots"
mkdir -p "$out"

# shellcheck source=private-display.sh
source "$root/scripts/private-display.sh"
trap stop_private_display EXIT

shot() {  # name frames [flags...]
  local name=$1 frames=$2
  shift 2
  local data
  data="$(mktemp -d)"
  (cd "$root" && build/bridgefront --frames "$frames" --dt 0.0166667 --seed 1 --data-dir "$data" \
    --screenshot "$out/$name.png" "$@" >/dev/null 2>&1)
  rm -rf "$data"
  echo "$out/$name.png"
}

shot start 165
shot drawing 215 --autoplay
shot battle 380 --autoplay
shot win 620 --autoplay
