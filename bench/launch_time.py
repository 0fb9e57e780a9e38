#!/usr/bin/env python3
"""Time from starting the game to its help window being mapped, against the time from
starting each peer to its window being mapped: bench/minimal_dialog (the smallest Qt Widgets
program) and bench/button_dialog (the same with a push button, which draws text).

All are started by bench/x_probe on the same private Xvfb display, without a window manager,
in alternation so that both see the same machine load; x_probe starts the program and waits
for the X server's MapNotify of its window. A few unrecorded runs first warm the page cache.

    python3 bench/launch_time.py --build BUILD_DIR [--runs 40]
"""

import argparse
import sys
import subprocess
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import measure  # noqa: E402


def map_ms(x, probe, title, program):
    out = subprocess.run([probe, "map", title, "--", program], env=x.env, check=True,
                         capture_output=True, text=True).stdout
    return int(out.split()[0]) / 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    measure.build_dir_arg(parser)
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()
    build = Path(args.build)
    probe = str(build / "bench" / "x_probe")
    game = ("Help", str(build / "korravane"))
    peers = [("Minimal dialog", str(build / "bench" / "minimal_dialog")),
             ("Button dialog", str(build / "bench" / "button_dialog"))]
    times = {which: [] for which in [game] + peers}
    with measure.x_session(args) as x:
        for _ in range(3):
            for which in times:
                map_ms(x, probe, *which)
        for _ in range(args.runs):
            for which in times:
                times[which].append(map_ms(x, probe, *which))
    g = measure.median(times[game])
    print(f"game, start to help window mapped: median {g:.1f} ms, p90 "
          f"{measure.percentile(times[game], 0.9):.1f} ms over {args.runs} runs")
    for peer in peers:
        p = measure.median(times[peer])
        print(f"{peer[0].lower()}, start to window mapped: median {p:.1f} ms, p90 "
              f"{measure.percentile(times[peer], 0.9):.1f} ms; ratio of medians {g / p:.2f}")
    print(f"load average {measure.load_average()}")


if __name__ == "__main__":
    main()
