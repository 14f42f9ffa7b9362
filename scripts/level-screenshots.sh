#!/usr/bin/env bash
# Regenerates the README's level screenshots (docs/screenshots/level-NN.png): four of the campaign's
# levels as a fresh install shows them with --level, the bot playing, caught in the battle; seed 1,
# fixed frame time, under a private Xvfb display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
out="$root/docs/screenshots"
mkdir -p "$out"

# shellcheck source=private-display.sh
source "$root/scripts/private-display.sh"
trap stop_private_display EXIT

shot() {  # level (1-based) frames
  local level=$1 frames=$2 data
  data="$(mktemp -d)"
  (cd "$root" && build/bridgefront --width 540 --height 960 --level "$((level - 1))" --autoplay \
    --frames "$frames" --dt 0.0166667 --seed 1 --data-dir "$data" \
    --screenshot "$out/level-$(printf %02d "$level").png" >/dev/null 2>&1)
  rm -rf "$data"
  echo "$out/level-$(printf %02d "$level").png"
}

# Frames: the opening, the shop and the stroke take about six seconds; the battle follows.
shot 8 470
shot 11 440
shot 13 500
shot 24 470
