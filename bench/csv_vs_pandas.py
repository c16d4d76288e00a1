#!/usr/bin/python3
"""Times our CSV session import against pandas.read_csv on the same file.

Writes a 1,000,000-row file of 20 columns (a time stamp at 100 Hz and 19 channels with three
decimals), reads it with pandas (C engine, the best of a few runs) and with csv_bench on that
file, and prints both throughputs.

Usage: /usr/bin/python3 bench/csv_vs_pandas.py [--bench PATH] [--rows N] [--file PATH]
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

CHANNELS = 19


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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", help="path of the csv_bench executable")
    ap.add_argument("--rows", type=int, default=1_000_000)
    ap.add_argument("--file", help="where to write the test file (default: a temporary folder)")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    bench = args.bench or find_bench()

    with tempfile.TemporaryDirectory() as tmp:
        path = args.file or os.path.join(tmp, "bench.csv")
        write_file(path, args.rows)
        size_mb = os.path.getsize(path) / 1e6
        print(f"file: {args.rows} rows x {CHANNELS + 1} columns, {size_mb:.1f} MB")

        best = float("inf")
        for _ in range(args.runs):
            t = time.perf_counter()
            df = pd.read_csv(path)
            best = min(best, time.perf_counter() - t)
            assert df.shape == (args.rows, CHANNELS + 1)
        pandas_mb_s = size_mb / best
        print(f"pandas {pd.__version__} read_csv: {best * 1e3:.0f} ms, {pandas_mb_s:.0f} MB/s")

        env = dict(os.environ, VEXO_CSV_BENCH_FILE=path)
        out = subprocess.run(
            [bench, f"--benchmark_repetitions={args.runs}", "--benchmark_format=json",
             "--benchmark_report_aggregates_only=false"],
            env=env, check=True, capture_output=True, text=True).stdout
        runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
        ours_ms = min(b["real_time"] for b in runs)  # the benchmark reports milliseconds
        ours_mb_s = size_mb / (ours_ms / 1e3)
        print(f"import_csv: {ours_ms:.0f} ms, {ours_mb_s:.0f} MB/s")
        print(f"ratio: {ours_mb_s / pandas_mb_s:.2f} x pandas")


if __name__ == "__main__":
    main()
