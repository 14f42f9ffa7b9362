#!/usr/bin/env bash
# Takes the README's battle screenshots (docs/screenshots/battle/*.png): the battle, a won level and a
# lost one, on an early, a middle and the last level, at 540x960 and 360x640. The bot plays each from
# a fresh data folder under a private Xvfb display, seed 1, at a fixed frame time.
#
# A won level: the army at its highest level. A lost one: army level 4 with a coin short of the next
# upgrade, against a copy of the scene whose enemies take four times the hits, so that the bot loses,
# and the lost panel offers UPGRADE where a kill has made up the coin. Each case is played
# headless first with --record, which tells the frame at which the bridge was let go (the march) and
# the frame of the bot's tap on NEXT or RETRY (the panel done); the windowed run of the same game
# takes its picture at the frame wanted: 2.5 s into the march, or just before that tap.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" >/dev/null
bin="$root/build/bridgefront"
out="$root/docs/screenshots/battle"
mkdir -p "$out"
work="$(mktemp -d)"
# shellcheck source=private-display.sh
source "$root/scripts/private-display.sh"
cleanup() {
  stop_private_display
  rm -rf "$work"
}
trap cleanup EXIT
dt=0.0166667
levels=(0 11 23)         # early, middle, last (indices)
sizes=(540x960 360x640)

python3 - "$root/content/scene.json" "$work/tough.json" <<'EOF'
import json, sys
scene = json.load(open(sys.argv[1]))
def toughen(o):
    for c in o.get("components", []):
        if c.get("type") == "Enemy":
            c["healthCount"] = 4 * c.get("healthCount", 1)
    for child in o.get("objects", []):
        toughen(child)
for o in scene["levels"] + scene["templates"]:
    toughen(o)
json.dump(scene, open(sys.argv[2], "w"), indent=1)
EOF

data_for() {  # outcome level dir: the stored progress of a player at that level
  mkdir -p "$3"
  local army=3 coins=449
  [ "$1" = won ] && army=9 coins=10
  python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
db.executemany("INSERT INTO settings VALUES (?, ?)", [("level", int(sys.argv[2])), ("ArmyLevel", int(sys.argv[3])), ("CoinInHand", int(sys.argv[4]))])
db.commit()' "$3/settings.db" "$2" "$army" "$coins"
}

# One case: the headless game that finds the frames, then the windowed pictures.
shoot() {  # outcome level size
  local outcome=$1 level=$2 size=$3
  local w=${size%x*} h=${size#*x} name="level$((level + 1))-$size"
  local content="$root/content/scene.json"
  [ "$outcome" = lost ] && content="$work/tough.json"
  local case="$work/$outcome-$name"
  data_for "$outcome" "$level" "$case/headless"
  "$bin" --headless --autoplay --levels 2 --seed 1 --dt "$dt" --width "$w" --height "$h" \
    --content "$content" --data-dir "$case/headless" --frames 20000 --record "$case/run.jsonl" >"$case/bot.txt" 2>&1 || true
  local frames
  frames="$(python3 - "$case/run.jsonl" "$outcome" <<'EOF'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])][1:]
events = [(l["frame"], e) for l in lines for e in l.get("events", [])]
# The stroke: the first run of moves between a down and an up (the taps on UPGRADE and PLAY have
# none); it is let go at its up.
start, moves, release = None, 0, None
for frame, e in events:
    if e[0] == "down":
        start, moves = frame, 0
    elif e[0] == "move":
        moves += 1
    elif e[0] == "up" and start is not None:
        if moves >= 10:
            release = frame
            break
        start = None
tap = next(f for f, e in events if e[0] == "down" and f > release)
print(release + 150, tap - 3)
EOF
)"
  local battle=${frames% *} result=${frames#* }
  # The battle shown is the won game's.
  local shots=("$outcome:$result")
  [ "$outcome" = won ] && shots+=("battle:$battle")
  for shot in "${shots[@]}"; do
    local what=${shot%%:*} at=${shot#*:}
    local data="$case/window-$what"
    data_for "$outcome" "$level" "$data"
    "$bin" --autoplay --levels 2 --seed 1 --dt "$dt" --width "$w" --height "$h" \
      --content "$content" --data-dir "$data" --frames "$at" --screenshot "$out/$what-$name.png" >/dev/null 2>&1
  done
  echo "$name, hoped $outcome: $(grep -m1 -E ': (won|lost),' "$case/bot.txt" || echo 'no result') (pictures at frames $battle, $result)"
}
export -f shoot data_for
export root bin out work dt

jobs=()
for outcome in won lost; do
  for level in "${levels[@]}"; do
    for size in "${sizes[@]}"; do
      jobs+=("$outcome $level $size")
    done
  done
done
printf '%s\n' "${jobs[@]}" | xargs -P "${SHOT_JOBS:-6}" -L 1 bash -c 'shoot "$@"' _
ls "$out"/*.png
