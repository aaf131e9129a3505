#!/usr/bin/env python3
"""One core's simulation speed and a simulated match's heap, before and after.

Runs two mtd_sim binaries in turn (old, new, old, new, ...) pinned to one
core, each playing the same matches on one thread, and prints each run's
simulated seconds per second of processor time, the medians, and new / old.
Both must give the same run digest: a run whose digest differs from the
first old run's is reported and the program ends with 1.

With --heap, each binary also plays one match (`mtd_sim --single`) under
valgrind's massif, and the heap's peak (with malloc's own bytes) is printed.

  bench/sim/one_core.py --old BIN --new BIN [--cpu N] [--rounds R] [--matches M]
                        [--heap] [--data DIR]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

PER_CORE = re.compile(r"per core: [\d.]+ matches per second, (\d+) simulated seconds per second")
DIGEST = re.compile(r"run digest ([0-9a-f]{16})")


def run(binary, cpu, matches, data):
    cmd = ["taskset", "-c", str(cpu), binary, "--matches", str(matches), "--threads", "1", "--quiet"]
    if data:
        cmd += ["--data", data]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    speed = PER_CORE.search(out)
    digest = DIGEST.search(out)
    if not speed or not digest:
        sys.exit(f"{binary}: no totals in its output")
    return int(speed.group(1)), digest.group(1)


def heap_peak(binary, data):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "massif.out")
        cmd = ["valgrind", "--tool=massif", f"--massif-out-file={out}", binary, "--single"]
        if data:
            cmd += ["--data", data]
        subprocess.run(cmd, check=True, capture_output=True)
        peak = 0
        with open(out) as f:
            heap = extra = 0
            for line in f:
                if line.startswith("mem_heap_B="):
                    heap = int(line.split("=")[1])
                elif line.startswith("mem_heap_extra_B="):
                    extra = int(line.split("=")[1])
                    peak = max(peak, heap + extra)
        return peak


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--old", required=True)
    p.add_argument("--new", required=True)
    p.add_argument("--cpu", type=int, default=0)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--matches", type=int, default=1000)
    p.add_argument("--heap", action="store_true")
    p.add_argument("--data", default="")
    a = p.parse_args()

    speeds = {"old": [], "new": []}
    expected = None
    bad = False
    for r in range(a.rounds):
        for name in ("old", "new"):
            speed, digest = run(getattr(a, name), a.cpu, a.matches, a.data)
            expected = expected or digest
            mark = "" if digest == expected else f"  DIGEST DIFFERS (first old run: {expected})"
            bad = bad or bool(mark)
            speeds[name].append(speed)
            print(f"round {r + 1} {name}: {speed} simulated s/s, digest {digest}{mark}", flush=True)
    old, new = statistics.median(speeds["old"]), statistics.median(speeds["new"])
    print(f"median old {old:.0f}, new {new:.0f}, new / old {new / old:.3f}")
    pairs = [n / o for o, n in zip(speeds["old"], speeds["new"])]
    print("each round's new / old: " + ", ".join(f"{x:.3f}" for x in pairs))
    if a.heap:
        for name in ("old", "new"):
            print(f"heap peak {name}: {heap_peak(getattr(a, name), a.data) / 1000:.0f} kB", flush=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
