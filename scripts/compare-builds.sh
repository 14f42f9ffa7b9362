#!/usr/bin/env bash
# Checks that two builds play the same game, for a change that must not alter behaviour: for each seed
# both let the bot play the campaign and must print the same lines and write the same analytics, and a
# recording made with the old build must replay on the new one to the same stored settings and analytics.
#   scripts/compare-builds.sh OLD_BINARY NEW_BINARY             seeds 1 2 3, twelve levels
#   SEEDS="1 2" LEVELS=4 scripts/compare-builds.sh old/bridgefront build/bridgefront
# Run from anywhere; the runs use this checkout's content/scene.json.
set -euo pipefail
if [ $# -ne 2 ]; then
  sed -n '2,6p' "$0" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
seeds="${SEEDS:-1 2 3}"
levels="${LEVELS:-12}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$root"

settings_of() {  # data folder -> the settings as text
  if command -v sqlite3 >/dev/null; then
    sqlite3 "$1/settings.db" .dump
  else
    od -An -tx1 "$1/settings.db"
  fi
}

same() {  # what, file a, file b
  if cmp -s "$2" "$3"; then
    echo "  same $1"
  else
    echo "  DIFFERENT $1:"
    diff "$2" "$3" | head -n 20 | sed 's/^/    /'
    status=1
  fi
}

status=0
for seed in $seeds; do
  echo "seed $seed"
  for side in old new; do
    binary="$old"
    [ "$side" = new ] && binary="$new"
    "$binary" --headless --autoplay --levels "$levels" --seed "$seed" --data-dir "$tmp/$side-$seed" \
      --record "$tmp/$side-$seed.replay" > "$tmp/$side-$seed.out" 2>/dev/null || true
  done
  same "bot lines" "$tmp/old-$seed.out" "$tmp/new-$seed.out"
  same "bot analytics" "$tmp/old-$seed/analytics.jsonl" "$tmp/new-$seed/analytics.jsonl"
  same "recording" "$tmp/old-$seed.replay" "$tmp/new-$seed.replay"

  "$new" --replay "$tmp/old-$seed.replay" --data-dir "$tmp/replay-$seed" > /dev/null
  settings_of "$tmp/old-$seed" > "$tmp/old-$seed.settings"
  settings_of "$tmp/replay-$seed" > "$tmp/replay-$seed.settings"
  same "settings after the old recording replayed on the new build" "$tmp/old-$seed.settings" "$tmp/replay-$seed.settings"
  same "analytics after the old recording replayed on the new build" "$tmp/old-$seed/analytics.jsonl" \
    "$tmp/replay-$seed/analytics.jsonl"
done
exit $status
