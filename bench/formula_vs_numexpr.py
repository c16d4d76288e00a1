#!/usr/bin/python3
"""Times 20 formulas over four channels of 10,000,000 samples with numexpr and with our
evaluator (formula_bench --compare), on the same data and with the same thread count: one
thread, then every core. Prints each formula's best time on both sides and their ratio
(numexpr time / ours: above 1 means ours is faster), for a fresh result array and for a
result written into an existing one (numexpr's out=), the same ratios of processor time
(which other work on the machine disturbs less; at one thread the fairest), and checks that both sides agree on
the count and the sum of the finite samples.

Usage: formula_vs_numexpr.py BUILD_DIR [SAMPLES]
"""
import os
import subprocess
import sys
import tempfile
import time

import numexpr as ne
import numpy as np

# (ours, numexpr): 3 to 6 operations each, the same arithmetic on both sides.
FORMULAS = [
    ("a + b * c - d", "a + b * c - d"),
    ("(a - b) / (c + 1) * d", "(a - b) / (c + 1) * d"),
    ("sqrt(a^2 + b^2 + c^2)", "sqrt(a**2 + b**2 + c**2)"),
    ("sin(a) * cos(b) + c", "sin(a) * cos(b) + c"),
    ("exp(-a * a) * b + c", "exp(-a * a) * b + c"),
    ("ln(abs(a) + 1) * b", "log(abs(a) + 1) * b"),
    ("atan2(a, b) * 57.29577951308232 + c", "arctan2(a, b) * 57.29577951308232 + c"),
    ("if(a > b, a - b, c)", "where(a > b, a - b, c)"),
    ("a * a * a + b * b - c", "a * a * a + b * b - c"),
    ("(a + b) * (c - d) / 2", "(a + b) * (c - d) / 2"),
    ("sqrt(abs(a * b)) + c", "sqrt(abs(a * b)) + c"),
    ("tan(a) - b * c", "tan(a) - b * c"),
    ("a / (b * b + 1) + c", "a / (b * b + 1) + c"),
    ("cos(a + b) * d", "cos(a + b) * d"),
    ("if(a > 0 && b < 1, c, d)", "where((a > 0) & (b < 1), c, d)"),
    ("exp(a) + exp(b) - c", "exp(a) + exp(b) - c"),
    ("a * 0.5 + b * 0.25 + c * 0.125 + d", "a * 0.5 + b * 0.25 + c * 0.125 + d"),
    ("sqrt(a * a + b * b) * sin(c)", "sqrt(a * a + b * b) * sin(c)"),
    ("-a + b^2 * 3 - d", "-a + b**2 * 3 - d"),
    ("atan(a) * 2 + sqrt(b * b + c * c)", "arctan(a) * 2 + sqrt(b * b + c * c)"),
]
RUNS = 5


def best(f):
    """The best wall and processor seconds of a few runs."""
    wall = cpu = float("inf")
    for _ in range(RUNS):
        c0, t0 = time.process_time(), time.perf_counter()
        f()
        wall = min(wall, time.perf_counter() - t0)
        cpu = min(cpu, time.process_time() - c0)
    return wall, cpu


def main():
    build = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    exe = os.path.join(build, "bench", "formula_bench")
    rng = np.random.default_rng(11)
    data = {k: rng.normal(0.0, 1.0, n) for k in "abcd"}
    for v in data.values():
        v[rng.choice(n, n // 1000, replace=False)] = np.nan
    t = np.arange(n) * 0.001
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    # Wall times: a machine busy with other work slows the many-thread runs of both sides.
    print("load average at start: " + " ".join(f"{v:.1f}" for v in os.getloadavg()))
    with tempfile.TemporaryDirectory() as tmp:
        for k, v in data.items():
            v.astype("<f8").tofile(os.path.join(tmp, k + ".f64"))
        t.astype("<f8").tofile(os.path.join(tmp, "t.f64"))
        with open(os.path.join(tmp, "formulas.txt"), "w") as f:
            f.write("\n".join(ours for ours, _ in FORMULAS) + "\n")
        for threads in sorted({1, cores}):
            ne.set_num_threads(threads)
            run = subprocess.run([exe, "--compare", tmp, str(threads)], check=True,
                                 capture_output=True, text=True)
            lines = [l.split() for l in run.stdout.splitlines()]
            print(f"\n{n} samples, {threads} thread(s), numexpr {ne.__version__}")
            print(f"{'formula':40} {'ne ms':>8} {'ours ms':>8} {'ratio':>6}"
                  f" {'ne out=':>8} {'into ms':>8} {'ratio':>6}  {'cpu ratios':>11}  agree")
            ratios, ratios_into, cpu_ratios, cpu_ratios_into = [], [], [], []
            for (ours, theirs), line in zip(FORMULAS, lines):
                fresh, into, finite, total = float(line[1]), float(line[2]), int(line[3]), float(line[4])
                fresh_cpu, into_cpu = float(line[5]), float(line[6])
                ne_fresh, ne_fresh_cpu = best(lambda: ne.evaluate(theirs, local_dict=data))
                out = np.empty(n)
                ne_into, ne_into_cpu = best(lambda: ne.evaluate(theirs, local_dict=data, out=out))
                cpu_ratios.append(ne_fresh_cpu / fresh_cpu)
                cpu_ratios_into.append(ne_into_cpu / into_cpu)
                # numexpr's where() takes the else branch for a missing condition where ours
                # gives NaN: those results differ by rule, not by fault, and are not compared.
                mask = np.isfinite(out)
                agree = ("n/a" if "where" in theirs else
                         "yes" if (abs(out[mask].sum() - total) <= 1e-9 * max(1.0, abs(total))
                                   and mask.sum() == finite) else "NO")
                ratios.append(ne_fresh / fresh)
                ratios_into.append(ne_into / into)
                print(f"{ours:40} {ne_fresh * 1e3:8.1f} {fresh * 1e3:8.1f} {ne_fresh / fresh:6.2f}"
                      f" {ne_into * 1e3:8.1f} {into * 1e3:8.1f} {ne_into / into:6.2f}"
                      f"  {cpu_ratios[-1]:5.2f} {cpu_ratios_into[-1]:5.2f}  {agree}")

            def geo(r):
                return float(np.exp(np.mean(np.log(r))))
            print(f"{'geometric mean of the ratios':40} {'':8} {'':8} {geo(ratios):6.2f}"
                  f" {'':8} {'':8} {geo(ratios_into):6.2f}"
                  f"  {geo(cpu_ratios):5.2f} {geo(cpu_ratios_into):5.2f}")
            print(f"slowest ratio: fresh {min(ratios):.2f}, into {min(ratios_into):.2f}")


if __name__ == "__main__":
    main()
