"""Shared pieces of the measurement scripts: their private X display (tools/desktop_session.py,
without a window manager), getting the game past its help window, CPU time and memory of a
process from /proc, and simple statistics.

Display numbers are taken from 70 on, the first free one, unless another first one is given.
"""

import math
from pathlib import Path

from desktop_session import XSession
from session import stop_process

FIRST_DISPLAY = 70


def x_session(args, kind=XSession, **options):
    """Xvfb without a window manager: a program's top-level window is then mapped by the
    program itself, and nothing else draws or takes the focus. kind is XSession or a kind of
    it, given the further options."""
    return kind(args.display if args.display is not None else FIRST_DISPLAY,
                window_manager=None, scale=args.scale, **options)


# The help window's Close button, at 3720, 5235 twips and 1080 x 405 twips: its centre in
# pixels at 15 twips per pixel.
CLOSE_BUTTON = (284, 362)


def start_game_past_help(x, program):
    """Starts the game, waits for its help window and presses Close; returns the process once
    the game window is mapped."""
    game = x.start([program])
    help_window = x.wait_window("Help")
    x.click(*(round(c * x.scale) for c in CLOSE_BUTTON), window=help_window)
    x.wait_window("Korravane")
    return game


def stop(process):
    stop_process(process, grace=10)


def cpu_seconds(pid):
    """CPU time (user and system) that all threads of a process have used so far, from the
    scheduler's nanosecond counters."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def context_switches(pid):
    """Voluntary context switches of all threads: how often the process went to sleep."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def peak_resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def median(values):
    return percentile(values, 0.5)


def percentile(values, fraction):
    """Nearest rank: the smallest value that at least this fraction of all values do not
    exceed."""
    ordered = sorted(values)
    rank = max(1, math.ceil(fraction * len(ordered)))
    return ordered[rank - 1]


def load_average():
    return Path("/proc/loadavg").read_text().split()[0]


def build_dir_arg(parser):
    parser.add_argument("--build", default="build",
                        help="build directory with korravane and bench/ (default: build)")
    parser.add_argument("--display", type=int, default=None,
                        help="first X display number tried (default: 70; taken ones are skipped)")
    parser.add_argument("--scale", type=float, default=1,
                        help="device pixel ratio of the programs, on a screen that many times "
                        "larger (default: 1)")
