#!/usr/bin/env python3
"""Runs pairs of commands interleaved (A B A B ...) and prints wall and CPU ratios of A over B.

Each case is `--case NAME --a COMMAND --b COMMAND` (shell commands), optionally followed by
`--wall-target X` and `--cpu-target Y` for that case (the median ratio of A over B may not pass
them; "-" sets none). A command whose output holds a Google Benchmark CSV row gives that row's real
time and its `cpu_ms` counter (the timed part of the program alone), unless `--outside` is given;
any other command, and every command with `--outside`, is timed from outside, wall clock and the
CPU time of it and its children (getrusage). A benchmark row that reports an error fails the run.
`--prepare COMMAND` runs before every command, untimed.

Prints, per case, every round's times and the ratios' min and median, with the load average, and
exits 1 when a case's median passes its target."""
import argparse
import csv
import io
import os
import resource
import statistics
import subprocess
import sys
import time


def run(command, outside):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(["bash", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = (time.perf_counter() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {command}\n{done.stderr[-2000:]}")
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    rows = [line for line in done.stdout.splitlines() if line.startswith(("BM_", '"BM_'))]
    if "--benchmark_format=csv" in command and not rows:
        sys.exit(f"no benchmark ran: {command}")
    if rows:
        header = next(line for line in done.stdout.splitlines() if line.startswith("name,"))
        row = next(csv.DictReader(io.StringIO(header + "\n" + rows[0])))
        if row.get("error_occurred") == "true":
            sys.exit(f"the benchmark failed: {row.get('error_message')}")
        if not outside:
            wall = float(row["real_time"])
            cpu = float(row["cpu_ms"])
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--prepare", default="")
    parser.add_argument("--case", action="append", default=[])
    parser.add_argument("--a", action="append", default=[])
    parser.add_argument("--b", action="append", default=[])
    parser.add_argument("--wall-target", action="append", default=[])
    parser.add_argument("--cpu-target", action="append", default=[])
    parser.add_argument("--names", default="A,B")
    parser.add_argument("--outside", action="store_true")
    arguments = parser.parse_args()
    cases = len(arguments.case)
    if not (len(arguments.a) == len(arguments.b) == cases):
        sys.exit("every --case needs one --a and one --b")

    def targets(values):
        values = [None if v == "-" else float(v) for v in values]
        return values + [None] * (cases - len(values))

    wall_targets, cpu_targets = targets(arguments.wall_target), targets(arguments.cpu_target)
    missed = []
    a_name, b_name = arguments.names.split(",")
    print(f"load average at start: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    for name, a, b, wall_target, cpu_target in zip(arguments.case, arguments.a, arguments.b, wall_targets,
                                                   cpu_targets):
        walls, cpus = [], []
        for round_number in range(arguments.rounds):
            times = {}
            for side, command in ((a_name, a), (b_name, b)):
                if arguments.prepare:
                    subprocess.run(["bash", "-c", arguments.prepare], check=True)
                times[side] = run(command, arguments.outside)
            (aw, ac), (bw, bc) = times[a_name], times[b_name]
            walls.append(aw / bw)
            cpus.append(ac / bc)
            print(f"  {name} round {round_number + 1}: {a_name} {aw:8.0f} ms wall {ac:8.0f} ms cpu | "
                  f"{b_name} {bw:8.0f} ms wall {bc:8.0f} ms cpu | load {os.getloadavg()[0]:.2f}", flush=True)
        print(f"{name}: wall {a_name}/{b_name} min {min(walls):.2f} median {statistics.median(walls):.2f}; "
              f"cpu min {min(cpus):.2f} median {statistics.median(cpus):.2f}", flush=True)
        if wall_target is not None and statistics.median(walls) > wall_target:
            missed.append(f"{name}: wall median {statistics.median(walls):.2f} above {wall_target}")
        if cpu_target is not None and statistics.median(cpus) > cpu_target:
            missed.append(f"{name}: cpu median {statistics.median(cpus):.2f} above {cpu_target}")
    print(f"load average at end: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    for line in missed:
        print(f"above its target: {line}")
    if missed:
        sys.exit(1)


main()
