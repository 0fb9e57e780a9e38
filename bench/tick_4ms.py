#!/usr/bin/env python3
"""The game window at a 4 ms tick: CPU used, repaints included, and the tick periods.

Runs bench/tick_driver (the game window built from the game's libraries, its tick set to
4 ms, the box at its start place so it never crashes) on a private Xvfb display. The driver
measures, after a 2 s warm-up, the times between ticks and its own CPU time; this script also
counts the X server's CPU time over the same run. Repeats a few times; prints every run and
the medians.

    python3 bench/tick_4ms.py --build BUILD_DIR [--seconds 30] [--runs 3]
"""

import argparse
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import measure  # noqa: E402


def one_run(x, driver, seconds):
    server0 = measure.cpu_seconds(x.server.pid)
    run = x.start([driver, "--interval", "4", "--warmup", "2", "--seconds", str(seconds)])
    out, _ = run.communicate(timeout=seconds + 60)
    server1 = measure.cpu_seconds(x.server.pid)
    figures = {k: float(v) for k, v in (line.split() for line in out.splitlines() if line)}
    # The server also worked during the warm-up; spread over the whole run.
    figures["xvfb_cpu_percent"] = 100 * (server1 - server0) / (seconds + 2)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    measure.build_dir_arg(parser)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    driver = str(Path(args.build) / "bench" / "tick_driver")
    keys = ["cpu_percent", "xvfb_cpu_percent", "period_median_ms", "period_p99_ms",
            "period_max_ms", "period_mean_ms", "ticks", "crashes"]
    runs = []
    with measure.x_session(args) as x:
        for n in range(args.runs):
            figures = one_run(x, driver, args.seconds)
            runs.append(figures)
            print(f"run {n + 1}: " + ", ".join(f"{k} {figures[k]:g}" for k in keys)
                  + f" (load average {measure.load_average()})")
    print("median: " + ", ".join(f"{k} {measure.median([r[k] for r in runs]):g}" for k in keys))


if __name__ == "__main__":
    main()
