#!/usr/bin/env python3
"""Reads Google Benchmark CSV (one row per repetition, `cpu_ms` counters) on stdin and prints, for
each pair `--pair LABEL A B TARGET`, the ratios of A over B in wall and CPU time, repetition by
repetition, with their min and median. A TARGET of the form "(target wall <= X)" (or "cpu") is
checked against the median: the run exits 1 when a median passes its target."""
import argparse
import csv
import io
import re
import statistics
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--pair", nargs=4, action="append", metavar=("LABEL", "A", "B", "TARGET"), default=[])
arguments = parser.parse_args()

lines = [line for line in sys.stdin.read().splitlines() if line.startswith(("name,", "BM_", '"BM_'))]
runs = {}
for row in csv.DictReader(io.StringIO("\n".join(lines))):
    if row.get("error_occurred") == "true":
        sys.exit(f"the benchmark failed: {row['name']}: {row['error_message']}")
    # The mean, median, deviation and variation rows over the repetitions.
    if row["name"].rsplit("_", 1)[-1] in ("mean", "median", "stddev", "cv"):
        continue
    runs.setdefault(row["name"].split("/")[0], []).append((float(row["real_time"]), float(row["cpu_ms"])))

missed = []
for label, a, b, target in arguments.pair:
    pairs = list(zip(runs[a], runs[b]))
    walls = [x[0] / y[0] for x, y in pairs]
    cpus = [x[1] / y[1] for x, y in pairs]
    times = " ".join(f"{x[0]:.0f}/{y[0]:.0f}" for x, y in pairs)
    print(f"{label}: wall min {min(walls):.2f} median {statistics.median(walls):.2f}; "
          f"cpu min {min(cpus):.2f} median {statistics.median(cpus):.2f}  {target}  (wall ms: {times})")
    for kind, limit in re.findall(r"(wall|cpu) <= ([0-9.]+)", target):
        median = statistics.median(walls if kind == "wall" else cpus)
        if median > float(limit):
            missed.append(f"{label}: {kind} median {median:.2f} above {limit}")
for line in missed:
    print(f"above its target: {line}")
if missed:
    sys.exit(1)
