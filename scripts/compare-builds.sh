#!/usr/bin/env bash
# Checks that two builds play the same game, for a change that must not alter behaviour: for each seed
# both let the bot play the campaign and must print the same lines and write the same analytics, and a
# recording made with the old build must replay on the new one to the same stored settings and analytics.
#   scripts/compare-builds.sh OLD_BINARY NEW_BINARY             seeds 1 2 3, twelve levels
#   SEEDS="1 2" LEVELS=4 scripts/compare-builds.sh old/bridgefront build/bridgefront
# Run from anywhere; the runs use this checkout's content/scene.json, the old build OLD_CONTENT's if
# set (for a change that adds to the content what the old build cannot read). The bot's share of
# battle frames framed is left out of its lines: it is what a camera change means to move.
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
    content="${OLD_CONTENT:-$root/content/scene.json}"
    if [ "$side" = new ]; then
      binary="$new"
      content="$root/content/scene.json"
    fi
    "$binary" --headless --autoplay --levels "$levels" --seed "$seed" --data-dir "$tmp/$side-$seed" \
      --content "$content" --record "$tmp/$side-$seed.replay" 2>/dev/null |
      sed -E 's/, [0-9]+ of [0-9]+ battle frames framed//' > "$tmp/$side-$seed.out" || true
  done
  same "bot lines" "$tmp/old-$seed.out" "$tmp/new-$seed.out"
  same "bot analytics" "$tmp/old-$seed/analytics.jsonl" "$tmp/new-$seed/analytics.jsonl"
  if [ -n "${OLD_CONTENT:-}" ]; then
    # A recording names its content, which differs here: compare the frames, and replay the new
    # build's own recording, which must end where its run ended.
    tail -n +2 "$tmp/old-$seed.replay" > "$tmp/old-$seed.frames"
    tail -n +2 "$tmp/new-$seed.replay" > "$tmp/new-$seed.frames"
    same "recorded frames" "$tmp/old-$seed.frames" "$tmp/new-$seed.frames"
    replayed="$tmp/new-$seed"
  else
    same "recording" "$tmp/old-$seed.replay" "$tmp/new-$seed.replay"
    replayed="$tmp/old-$seed"
  fi

  "$new" --replay "$replayed.replay" --data-dir "$tmp/replay-$seed" > /dev/null
  settings_of "$replayed" > "$tmp/recorded-$seed.settings"
  settings_of "$tmp/replay-$seed" > "$tmp/replay-$seed.settings"
  same "settings after the recording replayed on the new build" "$tmp/recorded-$seed.settings" "$tmp/replay-$seed.settings"
  same "analytics after the recording replayed on the new build" "$replayed/analytics.jsonl" \
    "$tmp/replay-$seed/analytics.jsonl"
done
exit $status
