#!/usr/bin/env python3
"""Measures how long a scene file near the loader's bounds takes to check and to start.

    scripts/big-scene.py [--megabytes 50] [--binary build/bridgefront]

Makes a scene from content/scene.json with its levels repeated until the file is about the size asked
for (each copy a level of its own, listed in the controller's levels, kept within the bounds on
levels and objects), then times `--validate-content` and a headless start of two frames, with the
largest resident memory of each. Loading is linear in the file: twice the size, about twice the time.
"""
import argparse
import copy
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Within Level::kMaxLevels (2000) and ContentLimits::kMaxObjects (250,000 built objects: a level of
# the real file builds about 140).
MAX_LEVELS = 1650


def make_scene(megabytes, path):
    with open(os.path.join(ROOT, "content", "scene.json")) as f:
        doc = json.load(f)
    controller = next(c for o in doc["objects"] if o["name"] == "GameManager"
                      for c in o["components"] if c.get("type") == "GameManager")
    base = list(doc["levels"])
    # Indented, as a level designer's tools write it: bytes per object like the real file's.
    one_level = sum(len(json.dumps({"levels": [level]}, indent=3)) for level in base) / len(base)
    copies = min(MAX_LEVELS - len(base), int(megabytes * 1e6 / one_level))
    for n in range(copies):
        level = copy.deepcopy(base[n % len(base)])
        level["name"] = f"Copy{n:05d}"
        doc["levels"].append(level)
        controller["levels"].append("/" + level["name"])
    with open(path, "w") as f:
        json.dump(doc, f, indent=3)
    return len(doc["levels"])


def run(command):
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(child.pid, 0)
    output = child.stdout.read().decode(errors="replace")
    child.stdout.close()
    return time.monotonic() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status), output


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--megabytes", type=float, default=50.0)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bridgefront"))
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="bridgefront-big-")
    scene = os.path.join(folder, "scene.json")
    levels = make_scene(args.megabytes, scene)
    size = os.path.getsize(scene) / 1e6
    seconds, rss, status, output = run([args.binary, "--validate-content", scene])
    print(f"{size:.1f} MB, {levels} levels: --validate-content {seconds:.2f} s, {rss:.0f} MiB at most, "
          f"exit {status}: {output.splitlines()[0] if output else ''}")
    if status != 0:
        return 1
    seconds, rss, status, _ = run([args.binary, "--headless", "--frames", "2", "--content", scene, "--data-dir",
                                   os.path.join(folder, "data")])
    print(f"{size:.1f} MB, {levels} levels: headless start and 2 frames {seconds:.2f} s, {rss:.0f} MiB at most, "
          f"exit {status}")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
