#!/usr/bin/env python3
"""Peak resident memory (VmHWM) of the game, through the help window and into the game
window, against that of bench/minimal_dialog (the smallest Qt Widgets program).

Each run starts the program on a private Xvfb display. The game's help window is closed with
its Close button, the game window then runs for 5 s (five ticks, each repainting the
playfield) before the peak is read; the minimal dialog is read 5 s after its window is mapped.
Prints the median of a few runs of each and their ratio.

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


def peer_peak(x, program):
    peer = x.start([program])
    try:
        x.wait_window("Minimal dialog")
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
    games, peers = [], []
    with measure.x_session(args) as x:
        for _ in range(args.runs):
            games.append(game_peak(x, str(build / "help" / "korravane")))
            peers.append(peer_peak(x, str(build / "bench" / "minimal_dialog")))
    g, p = measure.median(games), measure.median(peers)
    print(f"game, help window then game window: VmHWM median {g} KiB (runs: {games})")
    print(f"minimal dialog: VmHWM median {p} KiB (runs: {peers})")
    print(f"ratio of medians: {g / p:.3f}")


if __name__ == "__main__":
    main()
