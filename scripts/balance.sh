#!/usr/bin/env bash
# Regenerates docs/balance.md: the autoplay bot plays the campaign from a fresh install, once per seed;
# then every level on its own with the army a fresh install starts with, once per seed, first attempt
# only; then, level by level, it draws a straight stroke across each obstacle, every one of which must
# be washed away. The report sums it up per level and checks the difficulty curve, clause by clause.
#   scripts/balance.sh                 seeds 1 to 10, every level of the scene file, the build in build/
#   SEEDS="1 2 3" LEVELS=12 JOBS=6 BRIDGEFRONT=path/to/bridgefront scripts/balance.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${BRIDGEFRONT:-$root/build/bridgefront}"
content="$root/content/scene.json"
seeds="${SEEDS:-1 2 3 4 5 6 7 8 9 10}"
levels="${LEVELS:-$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["levels"]))' "$content")}"
jobs="${JOBS:-6}"
out="$root/docs/balance.md"

if [ ! -x "$binary" ]; then
  "$root/scripts/build.sh"
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# One line per run: "campaign SEED", "fresh LEVEL SEED" or "cross LEVEL". Every run has a data folder
# and an output file of its own, so they run side by side.
{
  for seed in $seeds; do echo "campaign $seed"; done
  for level in $(seq 1 "$levels"); do
    for seed in $seeds; do echo "fresh $level $seed"; done
    echo "cross $level"
  done
} > "$tmp/jobs.txt"

run_one() {
  local kind="$1" a="$2" b="${3:-}"
  case "$kind" in
  campaign)
    # A run that gives up still tells how far it got; its exit status does not stop the report.
    "$binary" --headless --autoplay --levels "$levels" --seed "$a" --content "$content" \
      --data-dir "$tmp/data-campaign-$a" > "$tmp/campaign-$a.txt" 2>/dev/null || true ;;
  fresh)
    # --level shows the level to a fresh install, where 10 coins buy nothing: army level 0 and the
    # bot's first plan, first attempt only.
    "$binary" --headless --autoplay --levels 1 --level "$((a - 1))" --seed "$b" --frames 20000 \
      --content "$content" --data-dir "$tmp/data-fresh-$a-$b" 2>/dev/null | head -n 1 > "$tmp/fresh-$a-$b.txt" || true ;;
  cross)
    # A straight stroke across each obstacle, drawn for real before the bot's own stroke.
    "$binary" --headless --autoplay --probe-crossings --levels 1 --level "$((a - 1))" --seed 1 --frames 20000 \
      --content "$content" --data-dir "$tmp/data-cross-$a" 2>/dev/null | head -n 1 > "$tmp/cross-$a.txt" || true ;;
  esac
}
export -f run_one
export binary content levels tmp
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ < "$tmp/jobs.txt"

python3 - "$tmp" "$content" "$levels" "$seeds" > "$out" <<'PY'
import json
import re
import sys

tmp, content, levels, seeds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()

ATTEMPT = re.compile(r"^level (\d+)(?: \(shows (\d+)\))?, attempt (\d+): (\w+), ([0-9.]+) s, (\d+) of (\d+) soldiers left, "
                     r"(\d+) coins, (\d+) of (\d+) unit-frames off the bridge, (\d+) of (\d+) battle frames framed, "
                     r"our towers (\d+) shots (\d+) landed, enemy towers (\d+) shots (\d+) landed")
CROSS = re.compile(r"(\d+) strokes? across water: (\d+) washed away, (\d+) held")


def read(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def parse(line):
    m = ATTEMPT.match(line)
    if not m:
        return None
    g = m.groups()
    return {"level": int(g[0]), "attempt": int(g[2]), "result": g[3], "seconds": float(g[4]),
            "army": int(g[6]), "off": int(g[8]), "marching": int(g[9]), "framed": int(g[10]), "battle": int(g[11]),
            "ourShots": int(g[12]), "ourLanded": int(g[13]), "theirShots": int(g[14]), "theirLanded": int(g[15])}


scene = json.load(open(content))
towers = []  # per level: (ours, theirs)
for level in scene["levels"][:levels]:
    text = json.dumps(level)
    towers.append((len(re.findall(r'"prefab": "Player\w+Tower"', text)), len(re.findall(r'"prefab": "Enemy\w+Tower"', text))))

campaign = {s: [a for a in map(parse, read(f"{tmp}/campaign-{s}.txt")) if a] for s in seeds}
fresh = {}
for l in range(1, levels + 1):
    for s in seeds:
        lines = read(f"{tmp}/fresh-{l}-{s}.txt")
        fresh[l, s] = parse(lines[0]) if lines else None
cross = {}
for l in range(1, levels + 1):
    lines = read(f"{tmp}/cross-{l}.txt")
    m = CROSS.search(lines[0]) if lines else None
    cross[l] = tuple(map(int, m.groups())) if m else None

rows = []
for l in range(1, levels + 1):
    tries = [a for s in seeds for a in campaign[s] if a["level"] == l]
    won_at = {}
    for s in seeds:
        for a in campaign[s]:
            if a["level"] == l and a["result"] == "won":
                won_at[s] = a["attempt"]
    fresh_runs = [fresh[l, s] for s in seeds if fresh[l, s]]
    fresh_wins = sum(1 for a in fresh_runs if a["result"] == "won")
    rows.append({"level": l, "tries": tries, "wonAt": won_at, "fresh": fresh_runs, "freshWins": fresh_wins})


def per_attempt(tries, key):
    return sum(a[key] for a in tries) / len(tries) if tries else 0.0


n = len(seeds)
print("# Balance")
print()
print(f"Generated by `scripts/balance.sh` from `content/scene.json` (its levels written by `scripts/levels.py`), "
      f"{n} seeds ({', '.join(seeds)}):")
print()
print(f"- **the campaign**: the autoplay bot plays the first {levels} levels from a fresh install (10 coins, army level 0) "
      f"with `--headless --autoplay --levels {levels}`, once for each seed, buying an upgrade whenever it can afford one;")
print("- **the first attempt with army level 0**: each level on its own (`--level N` on a fresh install, where 10 coins "
      "buy nothing: 5 soldiers), once for each seed, first attempt only, with the bot's first plan;")
print("- **the crossings**: seed 1, each level on its own with `--probe-crossings`: before its own stroke the bot "
      "draws a straight stroke from island to island across each obstacle that one can reach.")
print()
print("| level | towers (ours, theirs) | attempts to win (per seed) | most | win rate of attempts | first attempt, army level 0 "
      "| mean battle s | army at the win | our towers: shots, landed per attempt | enemy towers: shots, landed per attempt "
      "| off the bridge | battle frames framed | a stroke across water holds |")
print("| ---: | :---: | :--- | ---: | ---: | ---: | ---: | :--- | ---: | ---: | ---: | ---: | :--- |")
for r in rows:
    l = r["level"]
    tries = r["tries"]
    wins = sum(1 for a in tries if a["result"] == "won")
    per_seed = " ".join(str(r["wonAt"].get(s, "-")) for s in seeds)
    most = max(r["wonAt"].values()) if r["wonAt"] else "-"
    rate = f"{wins} of {len(tries)} ({100 * wins / len(tries):.0f}%)" if tries else "-"
    first = f"{r['freshWins']} of {len(r['fresh'])} ({100 * r['freshWins'] / len(r['fresh']):.0f}%)" if r["fresh"] else "-"
    mean = f"{per_attempt(tries, 'seconds'):.1f}" if tries else "-"
    armies = sorted({a["army"] for a in tries if a["result"] == "won"})
    army = ", ".join(f"{a} soldiers" for a in armies) or "-"
    ours = f"{per_attempt(tries, 'ourShots'):.1f}, {per_attempt(tries, 'ourLanded'):.1f}" if tries else "-"
    theirs = f"{per_attempt(tries, 'theirShots'):.1f}, {per_attempt(tries, 'theirLanded'):.1f}" if tries else "-"
    marching = sum(a["marching"] for a in tries)
    off = f"{100 * sum(a['off'] for a in tries) / marching:.2f}%" if marching else "-"
    battle = sum(a["battle"] for a in tries)
    framed = f"{100 * sum(a['framed'] for a in tries) / battle:.1f}%" if battle else "-"
    c = cross[l]
    if c is None:
        held = "-"
    elif c[0] == 0:
        held = "no obstacle in line"
    elif c[2] > 0:
        held = f"YES: {c[2]} of {c[0]} held"
    elif c[1] == c[0]:
        held = f"no: {c[1]} of {c[0]} washed away"
    else:
        held = f"no, but only {c[1]} of {c[0]} washed away"
    t = towers[l - 1]
    print(f"| {l} | {t[0]}, {t[1]} | {per_seed} | {most} | {rate} | {first} | {mean} | {army} | {ours} | {theirs} | {off} | {framed} | {held} |")

print()
print("Win rate, battle seconds, shots and the share off the bridge count every attempt of the campaign at the level; "
      "a battle runs from the release of a drawing that holds to the win or the loss. \"-\" means the run did not "
      "win that level. A tower's shot is an arrow loosed or a fireball thrown; it landed when it cost a unit of the "
      "other side a health point (a fireball once, however many its blast caught). \"Off the bridge\" is the share "
      "of the marching unit-frames (a unit marches from its release until it dies or arrives) in which the unit "
      "stood out over the water more than 1 unit from the polyline through the bridge points; frames on an island "
      "do not count. \"Battle frames framed\" is the share of the frames of all battles, seen at 540x960 as drawn "
      "(camera blends included), in which every living unit that set out showed inside the screen from its feet to "
      "its head. The last column comes from the crossings run: each straight stroke must be washed away, and "
      "none may end in a march.")
print()

# The difficulty curve, clause by clause, as measured above.
checks = []
easy = [r for r in rows if r["level"] <= 3]
ok = all(r["fresh"] and r["freshWins"] == n for r in easy)
checks.append(("Levels 1 to 3 are won at the first attempt on every seed with army level 0",
               ok, "; ".join(f"level {r['level']}: {r['freshWins']} of {len(r['fresh'])}" for r in easy)))
blocks = []
start = 5
while start <= levels:
    block = [r for r in rows if start <= r["level"] <= min(start + 3, levels)]
    hardest = min(block, key=lambda r: (r["freshWins"] / len(r["fresh"]) if r["fresh"] else 1.0, r["level"]))
    rate = hardest["freshWins"] / len(hardest["fresh"]) if hardest["fresh"] else 1.0
    blocks.append((start, min(start + 3, levels), hardest["level"], hardest["freshWins"], len(hardest["fresh"]), rate <= 0.5))
    start += 4
checks.append(("In every block of four levels from level 5 on, at least one level's first-attempt win rate with army "
               "level 0 and the bot's first plan is at most 50%", all(b[5] for b in blocks),
               "; ".join(f"{b[0]}-{b[1]}: level {b[2]}, {b[3]} of {b[4]}" for b in blocks)))
worst = max(((max(r["wonAt"].values()) if len(r["wonAt"]) == n else 99), r["level"]) for r in rows)
unwon = [r["level"] for r in rows if len(r["wonAt"]) < n]
checks.append(("In the campaign no level needs more than 3 attempts on any seed",
               worst[0] <= 3 and not unwon,
               (f"levels not won on every seed: {', '.join(map(str, unwon))}" if unwon else
                f"most attempts: {worst[0]}, at level {worst[1]}")))
armed = [r for r in rows if towers[r["level"] - 1][1] > 0]
few = [r for r in armed if per_attempt(r["tries"], "theirShots") < 3.0]
least = min(armed, key=lambda r: per_attempt(r["tries"], "theirShots")) if armed else None
checks.append(("On every level with enemy towers they fire at least 3 shots per attempt on average",
               not few, (f"fewest: level {least['level']}, {per_attempt(least['tries'], 'theirShots'):.1f} per attempt"
                         if least else "no level has enemy towers") +
               (f"; below 3: levels {', '.join(str(r['level']) for r in few)}" if few else "")))
held = [l for l, c in cross.items() if c and c[2] > 0]
checks.append(("No stroke over an obstacle holds", not held and all(cross.values()),
               f"{sum(c[0] for c in cross.values() if c)} strokes across water, "
               f"{sum(c[1] for c in cross.values() if c)} washed away, {sum(c[2] for c in cross.values() if c)} held"))

print("## The difficulty curve")
print()
for text, passed, detail in checks:
    print(f"- **{'pass' if passed else 'FAIL'}**: {text} ({detail}).")
print()
first = seeds[0]
print(f"## The campaign with seed {first}")
print()
print("```")
for line in read(f"{tmp}/campaign-{first}.txt"):
    print(line)
print("```")
PY
grep -E '^- \*\*(pass|FAIL)' "$out" | sed 's/\*\*//g'
echo "wrote $out"
