#!/usr/bin/env python3
"""Kills a headless campaign of the bot at random moments and checks what a player keeps.

    scripts/kill-test.py [KILLS] [--binary build/bridgefront] [--seed N]

Each round starts the game on one data folder (`--headless --autoplay`, going on from the stored
progress), kills it with SIGKILL after a random time (every fifth round instead lets a short start
end by itself, as a player's quit does), and checks the folder as the next
start would find it: settings.db passes `PRAGMA integrity_check`, the stored level and army level never go
backwards, and every line of analytics.jsonl but a last one cut short by the kill is a whole record
(the next start mends such a line; that is checked too). Not part of the test suite: it takes a few
minutes. Prints one line per round and a summary; exit status 1 on any fault.
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def stored(folder):
    path = os.path.join(folder, "settings.db")
    if not os.path.exists(path):
        return "ok", {}
    # A copy is checked, so that the next round meets the files exactly as the game left them: closing
    # a connection here would fold the write-ahead log into the file, which the game leaves to the next
    # start. Read-write, as the next start opens it: a kill in the middle of a save leaves a hot
    # journal or log that only a writer recovers.
    with tempfile.TemporaryDirectory(prefix="bridgefront-check-") as scratch:
        copy = os.path.join(scratch, "settings.db")
        for suffix in ("", "-wal", "-journal"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, copy + suffix)
        db = sqlite3.connect(copy)
        try:
            check = db.execute("PRAGMA integrity_check").fetchone()[0]
            values = dict(db.execute("SELECT key, value FROM settings").fetchall())
        finally:
            db.close()
    return check, values


def analytics_faults(folder, allow_torn_end):
    path = os.path.join(folder, "analytics.jsonl")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    last = lines.pop()  # after the final newline: empty unless the file ends in a fragment
    faults = []
    if last and not allow_torn_end:
        faults.append(f"analytics.jsonl ends in a torn line of {len(last)} bytes")
    for n, line in enumerate(lines, 1):
        try:
            json.loads(line)
        except ValueError:
            faults.append(f"analytics.jsonl line {n} is not a whole record")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kills", nargs="?", type=int, default=90)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bridgefront"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-seconds", type=float, default=2.5, help="longest a round runs before its kill")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    folder = tempfile.mkdtemp(prefix="bridgefront-kill-")
    progress = {"level": 0, "ArmyLevel": 0}
    faults = []
    for round_ in range(1, args.kills + 1):
        if round_ % 5 == 0:
            # Now and then a start that ends by itself, so that kills also meet the files a clean
            # close leaves.
            subprocess.run([args.binary, "--headless", "--frames", "30", "--data-dir", folder],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            delay = None
        else:
            delay = rng.uniform(0.02, args.max_seconds)
            game = subprocess.Popen(
                [args.binary, "--headless", "--autoplay", "--levels", "1000", "--seed", str(round_), "--data-dir",
                 folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(delay)
            game.send_signal(signal.SIGKILL)
            game.wait()
        check, values = stored(folder)
        problems = []
        if check != "ok":
            problems.append(f"integrity_check: {check}")
        for key in progress:
            if values.get(key, 0) < progress[key]:
                problems.append(f"{key} went back from {progress[key]} to {values.get(key, 0)}")
            progress[key] = max(progress[key], values.get(key, 0))
        problems += analytics_faults(folder, allow_torn_end=True)
        how = "ended by itself" if delay is None else f"killed after {delay:4.2f} s"
        print(f"round {round_:3}: {how}; level {values.get('level', '-')}, "
              f"army {values.get('ArmyLevel', '-')}, coins {values.get('CoinInHand', '-')}"
              + ("" if not problems else "; " + "; ".join(problems)), flush=True)
        faults += [f"round {round_}: {p}" for p in problems]
    # One last start, not killed: it mends whatever the last kill cut short and plays on.
    subprocess.run([args.binary, "--headless", "--frames", "60", "--data-dir", folder],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    check, values = stored(folder)
    if check != "ok":
        faults.append(f"after the last start: integrity_check: {check}")
    faults += [f"after the last start: {p}" for p in analytics_faults(folder, allow_torn_end=False)]
    moved = [name for name in os.listdir(folder) if ".bad-" in name]
    if moved:
        faults.append(f"settings moved aside as damaged: {', '.join(moved)}")
    print(f"{args.kills} kills: settings.db {check}, level {values.get('level', 0)}, army level "
          f"{values.get('ArmyLevel', 0)}, {len(faults)} faults (data folder {folder})")
    for fault in faults:
        print("FAULT " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
