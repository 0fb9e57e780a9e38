#!/usr/bin/env python3
"""Peak resident memory (VmHWM) of the game, through the help window and into the game
window, against that of two peers: bench/minimal_dialog (the smallest Qt Widgets program) and
bench/button_dialog (the same with a push button, which draws text).

Each run starts the programs in turn on a private Xvfb display. The game's help window is
closed with its Close button, the game window then runs for 5 s (five ticks, each repainting
the playfield) before the peak is read; a peer is read 5 s after its window is mapped. Prints
the median of a few runs of each and the ratios.

    python3 bench/peak_memory.py --build BUILD_DIR [--runs 5]
"""

import argparse
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import measure  # noqa: E402


def game_peak(x, program):
    game = measure.start_game_past_help(x, program)
    try:
        time.sleep(5)
        return measure.peak_resident_kib(game.pid)
    finally:
        measure.stop(game)


def peer_peak(x, program, title):
    peer = x.start([program])
    try:
        x.wait_window(title)
        time.sleep(5)
        return measure.peak_resident_kib(peer.pid)
    finally:
        measure.stop(peer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    measure.build_dir_arg(parser)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = Path(args.build)
    peers = {"Minimal dialog": "minimal_dialog", "Button dialog": "button_dialog"}
    games, peaks = [], {title: [] for title in peers}
    with measure.x_session(args) as x:
        for _ in range(args.runs):
            games.append(game_peak(x, str(build / "korravane")))
            for title, program in peers.items():
                peaks[title].append(peer_peak(x, str(build / "bench" / program), title))
    g = measure.median(games)
    print(f"game, help window then game window: VmHWM median {g} KiB (runs: {games})")
    for title, runs in peaks.items():
        p = measure.median(runs)
        print(f"{title.lower()}: VmHWM median {p} KiB (runs: {runs}); ratio of medians {g / p:.3f}")

if __name__ == "__main__":
    main()
