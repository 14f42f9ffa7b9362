#!/usr/bin/env python3
"""Side-by-side speed figures of Bridgefront and the Godot 3 peer build of the benchmark scene.

Run through scripts/perf-compare.sh, which checks the prerequisites first. The machine is shared and
noisy, so the two programs are alternated run by run (the order flips every pair) and the ratios are
taken per pair before the median: a slow moment then hits both sides of one pair alike.
"""
import argparse
import atexit
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GNU_TIME = "/usr/bin/time"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--pairs", type=int, default=int(os.environ.get("PAIRS", "5")),
                   help="alternating runs of ours and the peer's (default 5)")
    p.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
    p.add_argument("--peer", default=os.environ.get("PEER_DIR", os.path.join(ROOT, "..", "shared", "peers", "godot3")))
    p.add_argument("--window-runs", type=int, default=None, help="windowed first-frame runs (default: --pairs)")
    p.add_argument("--bench-render-runs", type=int, default=3)
    p.add_argument("--no-window", action="store_true", help="skip the Xvfb figures")
    p.add_argument("--scale", action="store_true",
                   help="also run the 2,000-unit scene once per pair, taking turns with a 60-unit one for "
                        "the per-unit ratio (about half a minute each)")
    p.add_argument("--markdown", help="also write the summary tables to this file")
    p.add_argument("--json", help="write every run's raw figures to this file")
    p.add_argument("--keep", action="store_true", help="keep the temporary folders (their paths are printed)")
    a = p.parse_args()
    if a.pairs < 1:
        p.error("--pairs must be at least 1")
    if a.window_runs is None:
        a.window_runs = a.pairs
    return a


def fs_type(path):
    out = subprocess.run(["stat", "-f", "-c", "%T", path], capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else "unknown"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=3):
    if v is None:
        return "n/a"
    return f"{v:.{digits}f}"


class Workspace:
    """Temporary folders on a real disk and on tmpfs, removed at exit unless kept."""

    def __init__(self, keep):
        self.keep = keep
        self.folders = []
        self.processes = []
        candidates = [os.environ.get("TMPDIR"), "/tmp", os.path.join(os.path.dirname(ROOT))]
        disk_parent = next((c for c in candidates if c and os.path.isdir(c) and fs_type(c) != "tmpfs"), None)
        if disk_parent is None:
            sys.exit("perf-compare: found no folder on a real disk for the data folders")
        self.disk = self.make(disk_parent, "bf-perf-disk-")
        shm_parent = next((c for c in ["/dev/shm", os.environ.get("XDG_RUNTIME_DIR")]
                           if c and os.path.isdir(c) and fs_type(c) == "tmpfs"), None)
        self.tmpfs = self.make(shm_parent, "bf-perf-tmpfs-") if shm_parent else None
        atexit.register(self.clean)
        # A signal must still clean up: turn it into an ordinary exit.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, lambda *_: sys.exit(130))

    def make(self, parent, prefix):
        folder = tempfile.mkdtemp(prefix=prefix, dir=parent)
        self.folders.append(folder)
        return folder

    def clean(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        for folder in self.folders:
            if self.keep:
                print(f"perf-compare: kept {folder}")
            else:
                shutil.rmtree(folder, ignore_errors=True)


def gnu_time_fields(path):
    text = open(path).read()

    def field(key):
        m = re.search(r"^\s*" + re.escape(key) + r": (.*)$", text, re.M)
        return m.group(1).strip() if m else None

    return {"user_s": float(field("User time (seconds)")), "sys_s": float(field("System time (seconds)")),
            "maxrss_kb": int(field("Maximum resident set size (kbytes)"))}


def timed(cmd, log_prefix, env=None, cwd=ROOT):
    """Runs cmd under GNU time the way the peer's harness does: wall clock from before the launch to
    after the exit, seen from here, plus GNU time's CPU and peak RSS."""
    time_file = log_prefix + ".time"
    full = [GNU_TIME, "-v", "-o", time_file] + cmd
    t0 = time.time()
    # The launch on CLOCK_MONOTONIC too, the clock of the program's own start trace.
    launch_ms = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0
    p = subprocess.run(full, capture_output=True, text=True, env=env, cwd=cwd)
    t1 = time.time()
    with open(log_prefix + ".log", "w") as f:
        f.write(" ".join(cmd) + "\n--- stdout\n" + p.stdout + "--- stderr\n" + p.stderr)
    r = {"rc": p.returncode, "wall_ms": (t1 - t0) * 1000.0, "launch_mono_ms": launch_ms, "stdout": p.stdout,
         "stderr": p.stderr}
    if os.path.exists(time_file):
        r.update(gnu_time_fields(time_file))
        r["cpu_s"] = r["user_s"] + r["sys_s"]
    return r


def level_count(content_path):
    scene = json.load(open(content_path))

    def walk(obj):
        for c in obj.get("components", []):
            if c.get("type") == "GameManager" and isinstance(c.get("levels"), list):
                return len(c["levels"])
        for child in obj.get("children", []):
            n = walk(child)
            if n is not None:
                return n
        return None

    for obj in scene.get("objects", []):
        n = walk(obj)
        if n is not None:
            return n
    sys.exit(f"perf-compare: {content_path}: no GameManager with a levels list")


class Ours:
    def __init__(self, args, ws):
        self.bin = os.path.join(args.build, "bridgefront")
        self.bench = os.path.join(args.build, "bench_physics_nav")
        self.content = os.path.join(ROOT, "content", "scene.json")
        self.ws = ws
        self.levels = level_count(self.content)
        self.logs = ws.make(ws.disk, "logs-")
        self.count = 0
        self.campaign_frames = None
        self.campaign_stdout = None

    def fresh(self, where):
        self.count += 1
        return os.path.join(where, f"data-{self.count}")

    def log(self, name):
        return os.path.join(self.logs, f"{self.count:03d}-{name}")

    def scene_frame(self, agents=60):
        self.count += 1
        r = timed([self.bench, f"--benchmark_filter=^RunScene/{agents}/", "--benchmark_format=json"],
                  self.log(f"bench{agents}"))
        if r["rc"] != 0:
            sys.exit(f"perf-compare: bench_physics_nav failed, see {self.log(f'bench{agents}')}.log")
        data = json.loads(r["stdout"][r["stdout"].index("{"):])
        b = data["benchmarks"][0]
        keys = ["mean_ms", "p99_ms", "physics_ms", "crowd_ms", "glue_ms", "agent_contacts", "arrivals", "retargets"]
        return {"name": b["name"], **{k: b.get(k) for k in keys}}

    def scale_frames(self, agents=2000):
        """The large scene's frame and its per-unit ratio to the 60-unit scene's, the two scenes taking
        turns in one process (RunScaleRatio), so both means meet the same moments of a shared machine.
        A build without that benchmark runs the large scene alone; its ratio then comes from the pair's
        60-unit run."""
        self.count += 1
        r = timed([self.bench, f"--benchmark_filter=^RunScaleRatio/{agents}/", "--benchmark_format=json"],
                  self.log(f"scale{agents}"))
        if r["rc"] == 0 and "{" in r["stdout"]:
            found = json.loads(r["stdout"][r["stdout"].index("{"):]).get("benchmarks", [])
            if found:
                b = found[0]
                return {"name": b["name"], "mean_ms": b.get("large_mean_ms"), "small_mean_ms": b.get("small_mean_ms"),
                        "per_unit_ratio": b.get("per_unit_ratio")}
        return self.scene_frame(agents)

    def cold_start(self, frames=1):
        data = self.fresh(self.ws.disk)
        r = timed([self.bin, "--headless", "--frames", str(frames), "--seed", "1", "--content", self.content,
                   "--data-dir", data], self.log(f"start{frames}"))
        return {"wall_ms": r["wall_ms"], "maxrss_kb": r.get("maxrss_kb"), "rc": r["rc"]}

    def campaign_cmd(self, data):
        return [self.bin, "--headless", "--autoplay", "--levels", str(self.levels), "--seed", "1",
                "--content", self.content, "--data-dir", data]

    def record_campaign(self):
        """One unmeasured campaign, recorded, for its frame count (the replay's end frame); it also warms
        the page cache for the measured runs."""
        where = self.ws.tmpfs or self.ws.disk
        data = self.fresh(where)
        record = os.path.join(where, "campaign.replay")
        r = timed(self.campaign_cmd(data) + ["--record", record], self.log("campaign-recorded"))
        if r["rc"] != 0:
            sys.exit(f"perf-compare: the recorded campaign failed (exit {r['rc']}), see {self.log('campaign-recorded')}.log")
        end = None
        for line in open(record):
            m = re.match(r'\s*\{"end":\s*(\d+)\s*\}', line)
            if m:
                end = int(m.group(1))
        if end is None:
            sys.exit(f"perf-compare: {record} has no end frame")
        self.campaign_frames = end
        self.campaign_stdout = r["stdout"]
        return end

    def campaign(self, where, tag):
        data = self.fresh(where)
        r = timed(self.campaign_cmd(data), self.log(f"campaign-{tag}"))
        same = r["stdout"] == self.campaign_stdout
        return {"wall_ms": r["wall_ms"], "cpu_s": r["cpu_s"], "maxrss_kb": r["maxrss_kb"], "rc": r["rc"],
                "same_as_recorded": same, "summary": r["stdout"].strip().splitlines()[-1] if r["stdout"] else "",
                "cpu_ms_per_frame": r["cpu_s"] * 1000.0 / self.campaign_frames,
                "wall_ms_per_frame": r["wall_ms"] / self.campaign_frames}

    def window_first(self, env):
        data = self.fresh(self.ws.disk)
        r = timed([self.bin, "--frames", "1", "--seed", "1", "--content", self.content, "--data-dir", data],
                  self.log("window1"), env=dict(env, BF_START_TRACE="1"))
        # The trace gives the first present on CLOCK_MONOTONIC, to be set against the launch seen
        # from here; the program's own figure (from its start time in /proc, to 10 ms) goes beside it.
        # A build without the trace leaves both out.
        present = re.search(r"^start: first frame presented at ([\d.]+) ms$", r["stderr"], re.M)
        own = re.search(r"^start: launch to first frame presented ([\d.]+) ms$", r["stderr"], re.M)
        return {"wall_ms": r["wall_ms"], "cpu_s": r.get("cpu_s"), "maxrss_kb": r.get("maxrss_kb"), "rc": r["rc"],
                "first_present_ms": float(present.group(1)) - r["launch_mono_ms"] if present else None,
                "own_first_present_ms": float(own.group(1)) if own else None}

    def bench_render(self, env):
        data = self.fresh(self.ws.disk)
        r = timed([self.bin, "--bench-render", "--seed", "1", "--content", self.content, "--data-dir", data],
                  self.log("bench-render"), env=env)
        out = {"rc": r["rc"], "wall_ms": r["wall_ms"], "cpu_s": r.get("cpu_s"),
               "lines": [l for l in r["stdout"].splitlines() if l.startswith("bench-render")]}
        for key, pattern in [("bare", r"bare frame\s+median ([\d.]+) ms, p99 ([\d.]+) ms"),
                             ("battle", r"battle frame median ([\d.]+) ms, p99 ([\d.]+) ms")]:
            m = re.search(pattern, r["stdout"])
            if m:
                out[key + "_median_ms"], out[key + "_p99_ms"] = float(m.group(1)), float(m.group(2))
        m = re.search(r"battle / bare = ([\d.]+)", r["stdout"])
        out["ratio"] = float(m.group(1)) if m else None
        m = re.search(r"level index (\d+)", r["stdout"])
        out["level_index"] = int(m.group(1)) if m else None
        # Later builds may print draw calls and the game's own CPU share; keep whatever appears.
        m = re.search(r"draw calls\D*([\d.]+)", r["stdout"])
        out["draw_calls"] = float(m.group(1)) if m else None
        m = re.search(r"game CPU per battle frame median ([\d.]+) ms \(drawing ([\d.]+) ms", r["stdout"])
        out["game_cpu_ms"], out["drawing_cpu_ms"] = (float(m.group(1)), float(m.group(2))) if m else (None, None)
        m = re.search(r"driver CPU on this thread ([\d.]+) ms, (\d+)% of the frame", r["stdout"])
        out["driver_cpu_ms"], out["driver_share"] = (float(m.group(1)), float(m.group(2))) if m else (None, None)
        m = re.search(r"shadow map redrawn in (\d+)%", r["stdout"])
        out["shadow_redrawn_share"] = float(m.group(1)) if m else None
        return out


class Peer:
    """The peer's own harness, one run of each mode per call, in a private copy of its project (Godot
    writes into the project folder)."""

    def __init__(self, args, ws):
        self.copy = ws.make(ws.disk, "godot3-peer-")
        shutil.copytree(args.peer, self.copy, dirs_exist_ok=True)
        self.ws = ws
        self.count = 0

    def run(self, modes):
        self.count += 1
        res = os.path.join(self.copy, f"results-{self.count:03d}")
        env = dict(os.environ, PEER_RESULTS=res)
        p = subprocess.run([sys.executable, os.path.join(self.copy, "run_bench.py"), "1", ",".join(modes)],
                           capture_output=True, text=True, env=env, cwd=self.copy)
        path = os.path.join(res, "results.json")
        if p.returncode != 0 or not os.path.exists(path):
            sys.exit(f"perf-compare: the peer's run_bench.py failed (exit {p.returncode}):\n{p.stderr[-2000:]}")
        data = json.load(open(path))
        for mode in modes:
            if data[mode][0]["rc"] != 0:
                sys.exit(f"perf-compare: the peer's {mode} run exited with {data[mode][0]['rc']}, logs in {res}")
        return {mode: data[mode][0] for mode in modes}


def start_xvfb(ws):
    if not shutil.which("Xvfb"):
        print("perf-compare: Xvfb is not installed (apt-get install -y xvfb): skipping the window figures")
        return None
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ws.processes.append(proc)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    if not display:
        print("perf-compare: Xvfb did not start: skipping the window figures")
        return None
    env = dict(os.environ, DISPLAY=":" + display, LIBGL_ALWAYS_SOFTWARE="1")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def ratio(a, b):
    return a / b if a is not None and b else None


def main():
    args = parse_args()
    ws = Workspace(args.keep)
    ours = Ours(args, ws)
    peer = Peer(args, ws)
    print(f"perf-compare: {args.pairs} pairs; data folders on {ws.disk} ({fs_type(ws.disk)}) and "
          f"{ws.tmpfs or 'no tmpfs'}{' (tmpfs)' if ws.tmpfs else ''}; campaign of {ours.levels} levels, seed 1")

    # Warm-up, unmeasured: page cache, the peer's first start in its fresh copy, our campaign's frame count.
    peer.run(["first"])
    ours.cold_start()
    frames = ours.record_campaign()
    print(f"campaign: {frames} frames (the recorded replay's end); {ours.campaign_stdout.strip().splitlines()[-1]}")

    pairs = []
    for i in range(args.pairs):
        pair = {}

        def run_ours():
            pair["frame"] = ours.scene_frame()
            pair["start"] = ours.cold_start()
            pair["start0"] = ours.cold_start(frames=0)
            # The two folders alternate too, so that neither always runs right after the peer.
            kinds = [("disk", ws.disk), ("tmpfs", ws.tmpfs)]
            if i % 2:
                kinds.reverse()
            for tag, where in kinds:
                if where:
                    pair["campaign_" + tag] = ours.campaign(where, tag)
            if args.scale:
                pair["frame2000"] = ours.scale_frames(2000)

        def run_peer():
            pair["peer"] = peer.run(["full", "first"])

        for step in ([run_ours, run_peer] if i % 2 == 0 else [run_peer, run_ours]):
            step()
        p_full, p_first = pair["peer"]["full"], pair["peer"]["first"]
        disk = pair.get("campaign_disk", {})
        tmpfs = pair.get("campaign_tmpfs", {})
        pair["ratio_frame"] = ratio(pair["frame"]["mean_ms"], p_full["frame_mean_us"] / 1000.0)
        pair["ratio_start"] = ratio(pair["start"]["wall_ms"], p_first.get("launch_to_first_frame_ms"))
        pair["ratio_start_exit"] = ratio(pair["start"]["wall_ms"], p_first["harness_wall_ms"])
        pair["ratio_rss"] = ratio(disk.get("maxrss_kb"), p_full["maxrss_kb"])
        pairs.append(pair)
        print(f"pair {i + 1} ({'ours first' if i % 2 == 0 else 'peer first'}):")
        print(f"  scene frame   ours {pair['frame']['mean_ms']:.3f} ms  peer {p_full['frame_mean_us'] / 1000:.3f} ms"
              f"  ratio {fmt(pair['ratio_frame'])}")
        print(f"  cold start    ours {pair['start']['wall_ms']:.1f} ms to exit ({pair['start0']['wall_ms']:.1f} with no frame)"
              f"  peer {fmt(p_first.get('launch_to_first_frame_ms'), 1)} ms to first frame, {p_first['harness_wall_ms']:.1f} to exit"
              f"  ratio {fmt(pair['ratio_start'])} ({fmt(pair['ratio_start_exit'])} exit to exit)")
        print(f"  peak RSS      ours {fmt(disk.get('maxrss_kb', 0) / 1024, 1)} MiB  peer {p_full['maxrss_kb'] / 1024:.1f} MiB"
              f"  ratio {fmt(pair['ratio_rss'])}")
        for tag, c in (("disk", disk), ("tmpfs", tmpfs)):
            if c:
                note = "" if c["same_as_recorded"] else "  (output differs from the recorded campaign!)"
                print(f"  campaign {tag:5s} {c['cpu_ms_per_frame']:.4f} ms CPU/frame, {c['wall_ms_per_frame']:.4f} ms wall/frame,"
                      f" {c['maxrss_kb'] / 1024:.1f} MiB{note}")
        if "frame2000" in pair:
            f2 = pair["frame2000"]
            small = f2.get("small_mean_ms") or pair["frame"]["mean_ms"]
            print(f"  2,000 units   {f2['mean_ms']:.3f} ms, {f2['mean_ms'] / 2000 * 1000:.3f} us/unit "
                  f"vs {small / 60 * 1000:.3f} at 60{' (taking turns)' if 'per_unit_ratio' in f2 else ''}")

    window, renders = [], []
    if not args.no_window and (args.window_runs > 0 or args.bench_render_runs > 0):
        env = start_xvfb(ws)
        if env:
            for i in range(args.window_runs):
                w = ours.window_first(env)
                window.append(w)
                shown = "n/a" if w["first_present_ms"] is None else f"{w['first_present_ms']:.1f} ms"
                own = "n/a" if w["own_first_present_ms"] is None else f"{w['own_first_present_ms']:.0f} ms"
                print(f"window {i + 1}: launch to first presented frame {shown} (its own count {own}), "
                      f"launch to exit {w['wall_ms']:.1f} ms (rc {w['rc']})")
            for i in range(args.bench_render_runs):
                b = ours.bench_render(env)
                renders.append(b)
                print(f"bench-render {i + 1}: " + " | ".join(l.removeprefix("bench-render: ") for l in b["lines"]))

    tables = summarise(args, ours, pairs, window, renders)
    print()
    print(tables)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(tables + "\n")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"campaign_frames": frames, "levels": ours.levels, "pairs": pairs, "window": window,
                       "bench_render": renders}, f, indent=1, default=str)


def summarise(args, ours, pairs, window, renders):
    def col(get):
        return median([get(p) for p in pairs])

    def pcol(mode, key, scale=1.0):
        return col(lambda p: p["peer"][mode].get(key, None) and p["peer"][mode][key] * scale)

    rows = []
    rows.append("| figure | Bridgefront | Godot 3 peer | ratio (median of pairs) | target |")
    rows.append("| --- | --- | --- | --- | --- |")
    rows.append(f"| mean frame of the 60-unit scene (`bench_physics_nav` RunScene/60 vs peer `full`) "
                f"| {fmt(col(lambda p: p['frame']['mean_ms']))} ms | {fmt(pcol('full', 'frame_mean_us', 1e-3))} ms "
                f"| {fmt(col(lambda p: p['ratio_frame']))} | ≤ 0.25 |")
    rows.append(f"| cold start, headless: ours launch to exit of `--frames 1`, peer launch to first frame "
                f"| {fmt(col(lambda p: p['start']['wall_ms']), 1)} ms | {fmt(pcol('first', 'launch_to_first_frame_ms'), 1)} ms "
                f"| {fmt(col(lambda p: p['ratio_start']))} | ≤ 0.3 |")
    rows.append(f"| cold start, headless, launch to exit on both sides "
                f"| {fmt(col(lambda p: p['start']['wall_ms']), 1)} ms | {fmt(pcol('first', 'harness_wall_ms'), 1)} ms "
                f"| {fmt(col(lambda p: p['ratio_start_exit']))} | |")
    rows.append(f"| peak RSS: {ours.levels}-level autoplay campaign (disk folder) vs peer `full` "
                f"| {fmt(col(lambda p: p.get('campaign_disk', {}).get('maxrss_kb', 0) / 1024), 1)} MiB "
                f"| {fmt(pcol('full', 'maxrss_kb', 1 / 1024), 1)} MiB | {fmt(col(lambda p: p['ratio_rss']))} | ≤ 0.35 |")

    rows.append("")
    rows.append("| figure (Bridgefront alone) | median | range | target |")
    rows.append("| --- | --- | --- | --- |")

    def line(name, values, digits, unit, target=""):
        values = [v for v in values if v is not None]
        if not values:
            rows.append(f"| {name} | n/a | | {target} |")
            return
        rows.append(f"| {name} | {fmt(median(values), digits)}{unit} | {fmt(min(values), digits)} – "
                    f"{fmt(max(values), digits)} | {target} |")

    cpu = {tag: [p[f"campaign_{tag}"]["cpu_ms_per_frame"] for p in pairs if f"campaign_{tag}" in p]
           for tag in ("tmpfs", "disk")}
    wall = {tag: [p[f"campaign_{tag}"]["wall_ms_per_frame"] for p in pairs if f"campaign_{tag}" in p]
            for tag in ("tmpfs", "disk")}
    n = ours.campaign_frames
    line(f"headless campaign CPU per frame, tmpfs ({n} frames)", cpu["tmpfs"], 4, " ms", "≤ 0.12 ms")
    line(f"headless campaign CPU per frame, disk folder", cpu["disk"], 4, " ms", "within 10% of tmpfs")
    line("headless campaign wall per frame, tmpfs", wall["tmpfs"], 4, " ms")
    line("headless campaign wall per frame, disk folder", wall["disk"], 4, " ms")
    line("campaign disk / tmpfs, CPU (per pair)",
         [p["campaign_disk"]["cpu_s"] / p["campaign_tmpfs"]["cpu_s"] for p in pairs
          if "campaign_disk" in p and "campaign_tmpfs" in p], 3, "", "≤ 1.10")
    line("campaign disk / tmpfs, wall (per pair)",
         [p["campaign_disk"]["wall_ms"] / p["campaign_tmpfs"]["wall_ms"] for p in pairs
          if "campaign_disk" in p and "campaign_tmpfs" in p], 3, "")
    line("headless launch to exit with no frame (`--frames 0`)", [p["start0"]["wall_ms"] for p in pairs], 1, " ms")
    if any("frame2000" in p for p in pairs):
        line("2,000-unit frame per unit / 60-unit frame per unit",
             [p["frame2000"].get("per_unit_ratio") or p["frame2000"]["mean_ms"] / 2000 / (p["frame"]["mean_ms"] / 60)
              for p in pairs if "frame2000" in p],
             3, "", "≤ 1.15")
    line("window (Xvfb, software GL) launch to first presented frame of `--frames 1`",
         [w.get("first_present_ms") for w in window], 1, " ms", "≤ 150 ms")
    line("the same, as the program counts it from its start time in /proc (10 ms steps)",
         [w.get("own_first_present_ms") for w in window], 0, " ms")
    line("window (Xvfb, software GL) launch to exit of `--frames 1`, upper bound of the first presented frame",
         [w["wall_ms"] for w in window], 1, " ms")
    line("`--bench-render` bare frame, median", [r.get("bare_median_ms") for r in renders], 3, " ms")
    line("`--bench-render` battle frame, median", [r.get("battle_median_ms") for r in renders], 3, " ms")
    line("`--bench-render` battle / bare", [r.get("ratio") for r in renders], 2, "", "≤ 8")
    line("`--bench-render` draw calls per battle frame", [r.get("draw_calls") for r in renders], 0, "", "≤ 80")
    line("`--bench-render` game's own CPU per battle frame (the game's frame, the scene described, the renderer's sorting and batching)",
         [r.get("game_cpu_ms") for r in renders], 3, " ms", "≤ 0.4 ms")
    line("`--bench-render` of which drawing (scene described, renderer's own work)", [r.get("drawing_cpu_ms") for r in renders], 3, " ms")
    line("`--bench-render` driver CPU on the main thread (GL calls and swap)", [r.get("driver_cpu_ms") for r in renders], 3, " ms")
    line("`--bench-render` shadow map redrawn, share of battle frames", [r.get("shadow_redrawn_share") for r in renders], 0, "%")
    rows.append("")
    rows.append("| pair | order | scene frame, ours / peer | ratio | cold start, ours to exit / peer to first frame | ratio "
                "| peak RSS, ours / peer | ratio | campaign CPU per frame, tmpfs / disk |")
    rows.append("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    for i, p in enumerate(pairs):
        full, first = p["peer"]["full"], p["peer"]["first"]
        tmpfs = p.get("campaign_tmpfs", {}).get("cpu_ms_per_frame")
        disk = p.get("campaign_disk", {}).get("cpu_ms_per_frame")
        rows.append(f"| {i + 1} | {'ours first' if i % 2 == 0 else 'peer first'} "
                    f"| {p['frame']['mean_ms']:.3f} / {full['frame_mean_us'] / 1000:.3f} ms | {fmt(p['ratio_frame'])} "
                    f"| {p['start']['wall_ms']:.1f} / {fmt(first.get('launch_to_first_frame_ms'), 1)} ms | {fmt(p['ratio_start'])} "
                    f"| {fmt(p.get('campaign_disk', {}).get('maxrss_kb', 0) / 1024, 1)} / {full['maxrss_kb'] / 1024:.1f} MiB "
                    f"| {fmt(p['ratio_rss'])} | {fmt(tmpfs, 4)} / {fmt(disk, 4)} ms |")
    return "\n".join(rows)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
