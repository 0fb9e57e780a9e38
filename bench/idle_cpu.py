#!/usr/bin/env python3
"""CPU used by the running game while nobody plays, at the 1000 ms tick it starts with.

Starts the game on a private Xvfb display, presses Close on the help window, waits 3 s for
the game window to settle, then counts the CPU time of the game process over the measuring
span (30 s by default) and how often it went to sleep (its wake-ups). Repeats a few times and
prints the median. The box stays at its start place, where no ceiling reaches it, so there is
no crash.

    python3 bench/idle_cpu.py --build BUILD_DIR [--seconds 30] [--runs 3]
"""

import argparse
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import measure  # noqa: E402


def one_run(x, program, seconds):
    game = measure.start_game_past_help(x, program)
    try:
        time.sleep(3)
        cpu0, wakes0, t0 = measure.cpu_seconds(game.pid), measure.context_switches(game.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wakes1, t1 = measure.cpu_seconds(game.pid), measure.context_switches(game.pid), time.monotonic()
    finally:
        measure.stop(game)
    return 100 * (cpu1 - cpu0) / (t1 - t0), (wakes1 - wakes0) / (t1 - t0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    measure.build_dir_arg(parser)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    program = str(Path(args.build) / "korravane")
    results = []
    with measure.x_session(args) as x:
        for run in range(args.runs):
            cpu, wakes = one_run(x, program, args.seconds)
            results.append((cpu, wakes))
            print(f"run {run + 1}: cpu {cpu:.3f} % of one core, {wakes:.1f} wake-ups/s "
                  f"(load average {measure.load_average()})")
    print(f"median: cpu {measure.median([r[0] for r in results]):.3f} % of one core, "
          f"{measure.median([r[1] for r in results]):.1f} wake-ups/s over {args.seconds:g} s")


if __name__ == "__main__":
    main()
