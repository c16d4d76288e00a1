#!/usr/bin/python3
"""Times our CSV session import against pandas.read_csv on the same file.

Writes a 1,000,000-row file of 20 columns (a time stamp at 100 Hz and 19 channels with three
decimals), then reads it in fresh processes, pandas (C engine) and csv_bench taking turns, so
that every read pays for its own fresh memory and both see the same machine load. Prints the
median and best of each and the ratio of the medians. With --baseline, a second csv_bench (an
older build) takes its turns as well. The floor is what any reader of these rows pays in a
fresh process: 20 fresh columns sized and written in parallel.

Usage: /usr/bin/python3 bench/csv_vs_pandas.py [--bench PATH] [--baseline PATH] [--rows N]
                                               [--file PATH] [--runs N]
"""
import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

CHANNELS = 19

PANDAS_ONCE = """
import sys, time
import pandas as pd
t = time.perf_counter()
df = pd.read_csv(sys.argv[1])
print(time.perf_counter() - t)
assert df.shape[1] == %d
""" % (CHANNELS + 1)


def write_file(path, rows):
    r = np.arange(rows)
    stamps = pd.Timestamp("2024-05-01 10:00:00") + pd.to_timedelta(r * 10, unit="ms")
    cols = {"time": stamps.strftime("%Y-%m-%d %H:%M:%S.%f")}
    for c in range(CHANNELS):
        cols[f"ch{c}"] = np.sin(r * 0.001 * (c + 1)) * 10.0 ** (c % 5)
    pd.DataFrame(cols).to_csv(path, index=False, float_format="%.3f", lineterminator="\r\n")


def find_bench():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = sorted(glob.glob(os.path.join(root, "build*", "bench", "csv_bench")), key=os.path.getmtime)
    if not found:
        sys.exit("csv_bench not found; build it or pass --bench")
    return found[-1]


def pandas_once(path):
    out = subprocess.run([sys.executable, "-c", PANDAS_ONCE, path], check=True,
                         capture_output=True, text=True).stdout
    return float(out.strip().splitlines()[-1])


def bench_once(bench, path, floor_rows=None):
    # One import in a fresh process: a second one would reuse the memory the first freed.
    env = dict(os.environ, VEXO_CSV_BENCH_FILE=path, VEXO_CSV_BENCH_ONCE="1")
    if floor_rows:
        env["VEXO_CSV_BENCH_FLOOR"] = str(floor_rows)
    out = subprocess.run([bench, "--benchmark_format=json"], env=env, check=True,
                         capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return runs[0]["real_time"] / 1e3  # the benchmark reports milliseconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", help="path of the csv_bench executable")
    ap.add_argument("--baseline", help="another csv_bench to time in the same turns")
    ap.add_argument("--rows", type=int, default=1_000_000)
    ap.add_argument("--file", help="where to write the test file (default: a temporary folder)")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    bench = args.bench or find_bench()
    readers = {"import_csv": lambda p: bench_once(bench, p),
               "pandas " + pd.__version__: pandas_once,
               "fresh-memory floor": lambda p: bench_once(bench, p, args.rows)}
    if args.baseline:
        readers["baseline import_csv"] = lambda p: bench_once(args.baseline, p)

    with tempfile.TemporaryDirectory() as tmp:
        path = args.file or os.path.join(tmp, "bench.csv")
        write_file(path, args.rows)
        size_mb = os.path.getsize(path) / 1e6
        print(f"file: {args.rows} rows x {CHANNELS + 1} columns, {size_mb:.1f} MB")
        if hasattr(os, "getloadavg"):
            print("load average before: %.1f %.1f %.1f" % os.getloadavg())
        times = {name: [] for name in readers}
        for _ in range(args.runs):
            for name, read in readers.items():
                times[name].append(read(path))
        medians = {}
        for name, ts in times.items():
            medians[name] = statistics.median(ts)
            print(f"{name}: median {medians[name] * 1e3:.0f} ms "
                  f"({size_mb / medians[name]:.0f} MB/s), best {min(ts) * 1e3:.0f} ms")
        pandas_name = next(n for n in readers if n.startswith("pandas"))
        for name in readers:
            if name.endswith("import_csv"):
                print(f"{name}: {medians[name] / medians['fresh-memory floor']:.2f} x the floor")
            if name != pandas_name and name != "fresh-memory floor":
                print(f"{name}: {medians[pandas_name] / medians[name]:.2f} x pandas (medians)")
        if hasattr(os, "getloadavg"):
            print("load average after: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
