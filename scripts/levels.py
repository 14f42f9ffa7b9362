#!/usr/bin/env python3
"""Writes the campaign's levels into content/scene.json: the `levels` section and the controller's
`levels` list. Everything else in the file is left as it is, and the output is the same for the same
table, so a designer edits LEVELS below, runs

    scripts/levels.py            # rewrites content/scene.json
    scripts/levels.py --check    # exit status 1 when the file is not what the table makes

and then checks the result with `build/bridgefront --validate-content` and the bot (README, "Checking a
level").

A level is a map of the shallows between the islands, one character per 1x1 unit cell, the enemy's
side at the top as on the screen: "." shallows (drawable, walkable), "#" a rock in the water, " " or
"~" open water. Row 0 covers z 7..8, the last row z -8..-7; column 0 covers x -7..-6. Water inside
the map is an obstacle: a drawing whose finger or plank crosses it is washed away. The shallows must
reach 2.5 units under each island's rim, with no water between rim and shallows.

Towers stand on the islands' front halves, where the armies meet, so that they shoot: a tower's
`at` is local to its island, x across (to the right on the screen) and z towards the other island; its reach (the template's
`range`: archers 8.5, wizards 9.0 from the shooter atop the tower) is shown on the water by its ring. Enemies are listed by health, front rank first.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENE = ROOT / "content" / "scene.json"

MAP_LEFT = -7.0  # x of column 0's left edge
MAP_TOP = 8.0    # z of row 0's far edge

# Where the enemies stand on their island, front rank first (local x, z; the island faces -z).
ENEMY_SLOTS = [
    (0.0, -1.6), (-1.2, -1.5), (1.2, -1.5),
    (-0.6, -0.5), (0.6, -0.5), (-1.8, -0.4), (1.8, -0.4),
    (0.0, 0.6), (-1.2, 0.6), (1.2, 0.6), (-2.4, 0.7), (2.4, 0.7),
    (-0.6, 1.7), (0.6, 1.7), (-1.8, 1.7), (1.8, 1.7),
    (0.0, 2.8), (-1.2, 2.8), (1.2, 2.8), (-2.4, 2.2), (2.4, 2.2),
]
SPAWNS = [(-1.2, 1.2), (0.0, 1.2), (1.2, 1.2), (-0.6, 0.0), (0.6, 0.0), (-1.8, 0.0), (1.8, 0.0),
          (-1.2, -1.2), (0.0, -1.2), (1.2, -1.2)]
SEA_ROCKS = [(-8.5, 3.0, 1.0), (8.2, -4.0, 1.2), (-9.0, -12.0, 1.4), (9.0, 13.0, 1.1)]

# Tower placements on the front of an island of radius 4.5, clear of the enemy ranks and close enough
# to the middle of the water that the armies fight within their reach: left, middle and right, in the
# island's frame (x to the right on the screen, z towards the other island).
LEFT, MIDDLE, RIGHT = (-1.8, 2.8), (0.0, 3.2), (1.8, 2.8)


OUTPOST_RADIUS = 1.4  # the islet under a tower that stands in the water


def tower(kind, at):
    """A tower on its side's island; `at` in the island's frame."""
    return {"kind": kind, "at": at}


def outpost(kind, x, z):
    """A tower on an islet of its own in the water, at world x, z: beside a lane, over a channel."""
    return {"kind": kind, "outpost": (x, z)}


F = ".............."  # a full row of shallows
E = "~............~"  # one with open water at both sides, for towers to stand in


def rows(*parts):
    """A map from (count, row) pairs and single rows, top (the enemy's side) first."""
    out = []
    for part in parts:
        if isinstance(part, tuple):
            out += [part[1]] * part[0]
        else:
            out.append(part)
    assert len(out) == 16 and all(len(r) == 14 for r in out), out
    return out


# One entry per level, in play order: `idea` says what the level introduces or combines; `budget` is
# the drawLength; `coins` what an enemy drops per point of health; `islands` the islands' x (player,
# enemy) when they are not facing each other, and then `framing` turns the battle camera along the
# bridge (a FramingOverride: atan of the islands' offset over their 20 units apart).
LEVELS = [
    # 1-3: the drawing itself, with a tower of ours beside the water to help; won by the starting army.
    dict(idea="a plain crossing", budget=24, coins=7,
         ours=[outpost("Archer", -6.0, -2.0)], theirs=[], enemies=[1, 1, 1],
         map=rows((16, "~~~........~~~"))),
    dict(idea="going round a reef", budget=23, coins=8,
         ours=[outpost("Archer", 6.8, -1.0)], theirs=[], enemies=[1, 1, 1, 1],
         map=rows((5, "~~..........~~"), "~~....##....~~", "~~...####...~~", "~~...####...~~", "~~...####...~~",
                  "~~....##....~~", (6, "~~..........~~"))),
    dict(idea="a long reef with one way round", budget=25, coins=9,
         ours=[outpost("Archer", -4.5, 2.0)], theirs=[], enemies=[1, 1, 1, 1],
         map=rows((4, F), "~~~~~~~~~~....", (3, "##########...."), (8, F))),
    # 4-8: lanes, the budget and tougher enemies, one at a time.
    dict(idea="choosing between lanes: one is a dead end", budget=26, coins=10,
         ours=[outpost("Archer", 0.0, -2.0)], theirs=[], enemies=[1, 1, 1, 1, 1],
         map=rows((3, F), (3, "....~~~~~~...."), "####~~~~~~....", (5, "....~~~~~~...."), (4, F))),
    dict(idea="a budget that forbids the lazy curve", budget=25, coins=10,
         ours=[outpost("Archer", -8.5, -1.5)], theirs=[], enemies=[1, 1, 1, 1, 1, 1],
         map=rows((5, "~............."), "~########.....", (3, "~............."), "~....#########", (6, "~............."))),
    dict(idea="tougher enemies: health 2", budget=24, coins=9,
         ours=[outpost("Archer", -6.5, -1.0)], theirs=[], enemies=[2, 1, 1, 1, 2, 1, 1],
         map=rows((16, "~~~........~~~"))),
    dict(idea="a brute of health 3, two lanes", budget=26, coins=9,
         ours=[outpost("Archer", 0.0, -2.5)], theirs=[], enemies=[3, 2, 2, 1, 1, 1, 1, 1, 1],
         map=rows((3, F), (10, "....~~~~~~...."), (3, F))),
    dict(idea="an enemy archer covering a lane", budget=27, coins=11,
         ours=[outpost("Archer", -1.0, -2.5)], theirs=[outpost("Archer", 1.0, 1.0)], enemies=[2, 1, 1, 1, 1, 2, 1, 1, 1],
         map=rows((3, F), (10, "....~~~~~~...."), (3, F))),
    # 9-12: the enemy's towers, and ours as the answer.
    dict(idea="an archer beside the only way", budget=25, coins=10,
         ours=[outpost("Archer", -5.5, 1.5)], theirs=[outpost("Archer", 5.5, 1.5)], enemies=[2, 2, 1, 1, 1, 1, 2, 1],
         map=rows((4, F), (5, "~~~~......~~~~"), (7, F))),
    dict(idea="our own towers as support", budget=26, coins=9,
         ours=[outpost("Archer", -1.2, -3.2), outpost("Wizard", 1.2, -0.3)], theirs=[outpost("Archer", -1.0, 3.0)],
         enemies=[2, 2, 2, 1, 1, 1, 1, 1, 2, 1],
         map=rows((3, F), (10, "....~~~~~~...."), (3, F))),
    dict(idea="a wizard whose blasts punish a crowded bridge", budget=25, coins=13,
         ours=[outpost("Archer", 7.0, -1.5)], theirs=[outpost("Wizard", -1.0, 0.0), outpost("Archer", 7.0, 2.5)],
         enemies=[2, 1, 1, 1, 1, 1, 1],
         map=rows((5, "~~..........~~"), (6, "~~~~~~~~....~~"), (5, "~~..........~~"))),
    dict(idea="wizard and archer on two lanes", budget=27, coins=11,
         ours=[outpost("Archer", -8.8, -1.0), outpost("Archer", 8.8, -1.0)],
         theirs=[outpost("Wizard", 0.0, -1.0), outpost("Archer", 0.0, 3.0)],
         enemies=[2, 1, 1, 1, 1, 1, 1],
         map=rows((3, F), (10, "...~~~~~~~~..."), (3, F))),
    # 13-16: combinations with a tighter budget.
    dict(idea="a diagonal crossing past an archer", budget=26, coins=12, islands=(-3.0, 3.0),
         framing=dict(yawDegrees=16.7, pitchDegrees=0, distanceScale=1.0),
         ours=[outpost("Wizard", 6.0, -4.0)], theirs=[outpost("Archer", -6.0, 4.0)], enemies=[2, 1, 1, 1, 1, 1, 2],
         map=rows((3, "~~~..........."), (2, "~~~~.........."), "~~~~~.........", "~~~~....##....",
                  "~~~....####..~", "~~....####...~", "~....####...~~", "....##.....~~~", "..........~~~~",
                  (2, "...........~~~"), (2, F))),
    dict(idea="two archers, our two towers", budget=26, coins=11,
         ours=[outpost("Archer", -1.2, -2.0), outpost("Archer", 8.8, -1.0)],
         theirs=[outpost("Archer", 1.2, 1.2), outpost("Archer", -8.8, 1.0)],
         enemies=[2, 2, 2, 2, 1, 1, 1, 1, 2],
         map=rows((3, F), (10, "....~~~~~~...."), (3, F))),
    dict(idea="a brute of health 4", budget=25, coins=14,
         ours=[outpost("Wizard", -8.8, -3.0)], theirs=[outpost("Archer", 5.5, 1.0), outpost("Archer", -5.5, 1.0)], enemies=[4, 2, 1, 1, 1, 1, 1, 2],
         map=rows((4, F), "..............", (2, "~~~~......~~~~"), (2, "~~~~......~~~~"), (7, F))),
    dict(idea="a wizard over the one narrow way", budget=25, coins=16,
         ours=[outpost("Archer", -4.5, -0.3)], theirs=[outpost("Wizard", 4.5, 0.0), outpost("Archer", -4.5, 2.3)],
         enemies=[2, 1, 1, 1, 1],
         map=rows((4, F), (6, "~~~~~....~~~~~"), (6, F))),
    # 17-20: everything together.
    dict(idea="three lanes, two covered", budget=27, coins=12,
         ours=[outpost("Wizard", -3.0, -2.5)], theirs=[outpost("Archer", -3.0, 1.0), outpost("Archer", 3.0, 1.0)],
         enemies=[3, 2, 2, 2, 1, 1, 1, 1, 1, 2],
         map=rows((3, F), (10, "..~~~~..~~~~.."), (3, F))),
    dict(idea="the zigzag under a wizard", budget=27, coins=15,
         ours=[outpost("Archer", 8.0, -4.0), outpost("Wizard", 8.0, 1.0)],
         theirs=[outpost("Wizard", -8.0, 0.5), outpost("Archer", -8.0, -3.5)],
         enemies=[3, 1, 1, 1, 1, 2],
         map=rows((4, E), "~########....~", (3, E), "~....########~", (7, E))),
    dict(idea="brutes behind a reef field", budget=26, coins=13,
         ours=[outpost("Archer", -8.0, -3.0), outpost("Archer", 8.0, -3.0)],
         theirs=[outpost("Wizard", -8.0, 1.0), outpost("Archer", 8.0, 1.0)],
         enemies=[4, 2, 2, 1, 1, 1, 1, 1, 2],
         map=rows((4, E), "~.##......##.~", "~.##..##..##.~", "~.....##.....~", (2, E),
                  "~..##....##..~", "~..##....##..~", (5, E))),
    dict(idea="the long way round two archers", budget=28, coins=12, islands=(2.0, -2.0),
         framing=dict(yawDegrees=-11.3, pitchDegrees=0, distanceScale=1.0),
         ours=[outpost("Wizard", 0.0, -3.0)], theirs=[outpost("Archer", -0.5, 1.5), outpost("Archer", 8.8, 0.0)],
         enemies=[3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 2],
         map=rows((3, F), (10, "....~~~~~~...."), (3, F))),
    # 21-24: the hardest, each asking for a better line or a bigger army.
    dict(idea="a crowded bridge between two wizards", budget=26, coins=14,
         ours=[outpost("Archer", -5.5, -1.5), outpost("Archer", 5.5, -1.5)],
         theirs=[outpost("Wizard", -5.5, 2.0), outpost("Wizard", 5.5, 2.0)],
         enemies=[3, 2, 1, 1, 1, 1, 1, 2],
         map=rows((3, F), (9, "~~~~......~~~~"), (4, F))),
    dict(idea="a tight budget through a reef field", budget=24, coins=16,
         ours=[outpost("Wizard", -8.8, -3.0), outpost("Archer", 8.8, -4.0)], theirs=[outpost("Archer", -1.0, 2.0)],
         enemies=[3, 2, 1, 1, 1, 1, 1],
         map=rows((4, F), (4, "....####......"), (2, F), "..###.....###.", "..###.....###.", (4, F))),
    dict(idea="archer and wizard over a winding way", budget=27, coins=15,
         ours=[outpost("Archer", -8.8, -4.0), outpost("Wizard", 8.8, -4.0)],
         theirs=[outpost("Archer", -8.8, 0.5), outpost("Wizard", 8.8, 0.0)],
         enemies=[4, 3, 2, 2, 1, 1, 1, 1, 1, 1],
         map=rows((4, F), "##########....", (3, F), "....##########", (7, F))),
    dict(idea="the last stand: three towers each, brutes and lanes", budget=27, coins=15,
         ours=[outpost("Archer", -8.8, -3.0), outpost("Wizard", 0.0, -3.0), outpost("Archer", 8.8, -3.0)],
         theirs=[outpost("Archer", -8.8, 1.0), outpost("Wizard", 0.0, 1.5), outpost("Archer", 8.8, 1.0)],
         enemies=[4, 3, 2, 1, 1, 1, 1, 1, 1, 2],
         map=rows((3, F), (10, "...~~~~~~~~..."), (3, F))),
]


def cell_rows(level):
    rows = level["map"]
    width = max(len(r) for r in rows)
    return [r.ljust(width) for r in rows]


def shallow_boxes(rows):
    """The shallows as few boxes: runs of '.' per row, merged down while the runs match."""
    runs = []  # (row, start, end)
    for r, line in enumerate(rows):
        c = 0
        while c < len(line):
            if line[c] == ".":
                start = c
                while c < len(line) and line[c] == ".":
                    c += 1
                runs.append((r, start, c))
            else:
                c += 1
    boxes = []  # [row0, row1, start, end]
    open_boxes = {}
    for r, start, end in runs:
        key = (start, end)
        box = open_boxes.get(key)
        if box and box[1] == r:
            box[1] = r + 1
        else:
            box = [r, r + 1, start, end]
            boxes.append(box)
            open_boxes[key] = box
    out = []
    for r0, r1, c0, c1 in boxes:
        cx = MAP_LEFT + (c0 + c1) / 2.0
        cz = MAP_TOP - (r0 + r1) / 2.0
        out.append((cx, cz, float(c1 - c0), float(r1 - r0)))
    return out


def num(v):
    v = round(v, 4)
    return float(v) if v != int(v) else float(int(v))


def island(name, tag, position, seed, grass, sand=None):
    mesh = {"type": "MeshFilter", "shape": "island", "radius": 4.5, "height": 2.2, "segments": 20, "seed": seed,
            "grassColor": grass}
    if sand:
        mesh["sandColor"] = sand
    return {"name": name, "tag": tag, "layer": "Island", "position": [num(position[0]), 0.0, num(position[1])],
            "components": [mesh, {"type": "Renderer", "material": "white"},
                           {"type": "CylinderCollider", "radius": 4.5, "height": 2.2, "center": [0, -1.1, 0],
                            "walkable": True}]}


def tree(name, at, height, kind, seed, leaf=None):
    mesh = {"type": "MeshFilter", "shape": "tree", "height": height, "radius": round(height * 0.275, 4),
            "kind": kind, "seed": seed}
    if leaf:
        mesh["leafColor"] = leaf
    return {"name": name, "position": [at[0], 0.0, at[1]], "components": [mesh, {"type": "Renderer", "material": "white"}]}


def tower_object(name, side, t):
    prefab = ("Player" if side == "ours" else "Enemy") + t["kind"] + "Tower"
    x, z = t["at"]
    o = {"name": name}
    if side == "ours":
        o["position"] = [x, 0.0, z]
    else:
        o["position"] = [num(x), 0.0, num(-z)]
        o["rotation"] = [0.0, 180.0, 0.0]
    o["prefab"] = prefab
    return o


def build_level(index, level):
    n = index + 1
    seed = 100 + index * 10
    px, ex = level.get("islands", (0.0, 0.0))
    player = island("PlayerIsland", "PlayerIsland", (px, -10.0), seed, "#7cc95a")
    spawn_names = [f"PlayerIsland/Spawn{i}" for i in range(len(SPAWNS))]
    player["components"].append({"type": "PlayerIsland", "soldierSpawnPos": spawn_names})
    player["objects"] = [{"name": f"Spawn{i}", "position": [x, 0.0, z]} for i, (x, z) in enumerate(SPAWNS)]
    player["objects"] += [tree("Tree0", (-3.0, -1.6), 2.2, "round", seed + 1),
                          tree("Tree1", (2.9, -2.2), 1.8, "pine", seed + 2),
                          tree("Tree2", (-2.2, -3.0), 1.6, "pine", seed + 3)]
    player["objects"] += [tower_object(f"Tower{i}", "ours", t) for i, t in enumerate(level["ours"]) if "at" in t]

    enemy = island("EnemyIsland", "EnemyIsland", (ex, 10.0), seed + 5, "#b5c95a", "#ecd9a8")
    enemy["objects"] = [tree("Tree0", (3.2, 2.4), 2.0, "pine", seed + 6, "#8fb84a"),
                        tree("Tree1", (-3.0, 2.6), 2.3, "round", seed + 7, "#8fb84a"),
                        tree("Tree2", (1.6, 3.6), 1.5, "round", seed + 8, "#8fb84a")]
    enemy["objects"] += [tower_object(f"Tower{i}", "theirs", t) for i, t in enumerate(level["theirs"]) if "at" in t]
    healths = level["enemies"]
    if len(healths) > len(ENEMY_SLOTS):
        sys.exit(f"level {n}: {len(healths)} enemies, but the island has {len(ENEMY_SLOTS)} places")
    for i, health in enumerate(healths):
        x, z = ENEMY_SLOTS[i]
        # Coins grow with the health an enemy takes to kill.
        coins = min(100, level["coins"] * health)
        o = {"name": f"Enemy{i}", "position": [x, 0.0, z], "rotation": [0.0, 180.0, 0.0]}
        if health >= 3:
            o["scale"] = 1.4
            o["prefab"] = "EnemyBrute"
        else:
            o["prefab"] = "Enemy"
        o["components"] = [{"type": "Enemy", "healthCount": health, "coinsToGenerate": coins}]
        enemy["objects"].append(o)

    rows = cell_rows(level)
    shallows = []
    for i, (cx, cz, w, d) in enumerate(shallow_boxes(rows)):
        shallows.append({"name": f"Shallows{i}", "tag": "DrawArea", "layer": "DrawArea",
                         "position": [num(cx), -0.5, num(cz)],
                         "components": [
                             {"type": "MeshFilter", "shape": "plane", "size": [w, d], "offset": [0, 0.16, 0]},
                             {"type": "Renderer", "material": "shallows", "castsShadow": False},
                             {"type": "BoxCollider", "size": [w, 0.4, d], "walkable": True}]})
    rocks = []
    outpost_spots = [t["outpost"] for side in ("ours", "theirs") for t in level[side] if "outpost" in t]
    k = 0
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            near_outpost = any((MAP_LEFT + c + 0.5 - x) ** 2 + (MAP_TOP - r - 0.5 - z) ** 2 < OUTPOST_RADIUS ** 2
                               for x, z in outpost_spots)
            if ch == "#" and not near_outpost:
                # A little jitter and size by a fixed hash of the cell, so a reef does not look laid out.
                h = (r * 73 + c * 151 + index * 31) % 97
                x = MAP_LEFT + c + 0.5 + (h % 7 - 3) * 0.05
                z = MAP_TOP - r - 0.5 + (h % 5 - 2) * 0.05
                rocks.append({"name": f"Rock{k}", "position": [num(x), -1.2, num(z)],
                              "components": [{"type": "MeshFilter", "shape": "rock",
                                              "radius": round(0.7 + (h % 4) * 0.1, 2), "seed": seed + 20 + k},
                                             {"type": "Renderer", "material": "white"}]})
                k += 1
    for i, (x, z, radius) in enumerate(SEA_ROCKS):
        rocks.append({"name": f"SeaRock{i}", "position": [x, -1.3, z],
                      "components": [{"type": "MeshFilter", "shape": "rock", "radius": radius, "seed": seed + 60 + i,
                                      "rockColor": "#8c8f96"},
                                     {"type": "Renderer", "material": "white"}]})
    outposts = []
    for side in ("ours", "theirs"):
        for t in level[side]:
            if "outpost" not in t:
                continue
            x, z = t["outpost"]
            check_in_water(n, rows, x, z)
            # The islet is only seen: the tower's own collider is what the units and the rays meet.
            islet = {"name": f"Outpost{len(outposts)}", "position": [num(x), 0.0, num(z)],
                     "components": [{"type": "MeshFilter", "shape": "island", "radius": OUTPOST_RADIUS, "height": 1.6,
                                     "segments": 12, "seed": seed + 70 + len(outposts),
                                     "grassColor": "#7cc95a" if side == "ours" else "#b5c95a"},
                                    {"type": "Renderer", "material": "white"}],
                     "objects": [{"name": "Tower", "position": [0.0, 0.0, 0.0], "prefab":
                                  ("Player" if side == "ours" else "Enemy") + t["kind"] + "Tower"}]}
            if side == "theirs":
                islet["objects"][0]["rotation"] = [0.0, 180.0, 0.0]
            outposts.append(islet)
    objects = [player, enemy, {"name": "DrawArea", "objects": shallows}, {"name": "Rocks", "objects": rocks}]
    if outposts:
        objects.append({"name": "Outposts", "objects": outposts})
    components = [{"type": "Level", "drawLength": level["budget"]}]
    if "framing" in level:
        components.append(dict({"type": "FramingOverride"}, **level["framing"]))
    return {"name": f"Level{n:02d}", "active": False, "components": components, "objects": objects}


def check_in_water(n, rows, x, z):
    """An outpost's islet must stand in open water: a bridge laid over it would run through the tower."""
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch != ".":
                continue
            cx = min(max(x, MAP_LEFT + c), MAP_LEFT + c + 1)
            cz = min(max(z, MAP_TOP - r - 1), MAP_TOP - r)
            if (cx - x) ** 2 + (cz - z) ** 2 < (OUTPOST_RADIUS + 0.3) ** 2:
                sys.exit(f"level {n}: the outpost at ({x}, {z}) stands on the shallows at row {r}, column {c}")


def build(scene):
    old = {l.get("name"): l for l in scene.get("levels", [])}
    levels = []
    for i, level in enumerate(LEVELS):
        built = build_level(i, level)
        # Fields other tools add to a level's Level component (a camera's framing, say) are kept.
        previous = old.get(built["name"])
        if previous:
            for c in previous.get("components", []):
                if c.get("type") == "Level":
                    for key, value in c.items():
                        built["components"][0].setdefault(key, value)
        levels.append(built)
    scene["levels"] = levels
    for o in scene["objects"]:
        if o.get("name") == "GameManager":
            for c in o["components"]:
                if c.get("type") == "GameManager":
                    c["levels"] = ["/" + l["name"] for l in levels]
    return scene


def dump(scene):
    return json.dumps(scene, indent=1, separators=(",", ": "), ensure_ascii=False) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="only compare the scene file with the table")
    parser.add_argument("--scene", default=str(SCENE))
    args = parser.parse_args()
    path = Path(args.scene)
    text = path.read_text(encoding="utf-8")
    out = dump(build(json.loads(text)))
    if args.check:
        if out != text:
            print(f"{path}: the levels differ from scripts/levels.py; run it to rewrite them", file=sys.stderr)
            return 1
        return 0
    path.write_text(out, encoding="utf-8")
    print(f"wrote {len(LEVELS)} levels into {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
