"""Shared pieces of the measurement scripts: a private Xvfb display, finding and clicking the
game's windows, CPU time and memory of a process from /proc, and simple statistics.

The scripts use only the Python standard library and the X tools of tools/install-deps.sh.
Display numbers are taken from 70 to 89, the first free one, unless one is given.
"""

import math
import os
import subprocess
import time
from pathlib import Path

DISPLAYS = range(70, 90)


class XServer:
    """An Xvfb server of its own, without a window manager: a program's top-level window is
    then mapped by the program itself, and nothing else draws or takes the focus."""

    def __init__(self, display=None):
        self.display = display if display is not None else self._free_display()
        self.name = f":{self.display}"
        self.process = None

    @staticmethod
    def _free_display():
        for n in DISPLAYS:
            if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
                return n
        raise RuntimeError("no free display between :70 and :89")

    def __enter__(self):
        self.process = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        deadline = time.monotonic() + 20
        while subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"Xvfb did not start on {self.name}")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)

    def start(self, argv):
        return subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)

    def wait_window(self, title, timeout=30):
        """The id of the mapped window with exactly this title; waits for it to appear."""
        result = subprocess.run(
            ["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible",
             "--name", f"^{title}$"],
            env=self.env, capture_output=True, text=True)
        if result.returncode != 0 or not result.stdout.split():
            raise RuntimeError(f"no window named {title!r} within {timeout} s")
        return result.stdout.split()[0]

    def click(self, window, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y),
                        "click", "1"], env=self.env, check=True)


# The help window's Close button, at 3720, 5235 twips and 1080 x 405 twips: its centre in
# pixels at 15 twips per pixel.
CLOSE_BUTTON = (284, 362)


def start_game_past_help(x, program):
    """Starts the game, waits for its help window and presses Close; returns the process once
    the game window is mapped."""
    game = x.start([program])
    help_window = x.wait_window("Help")
    x.click(help_window, *CLOSE_BUTTON)
    x.wait_window("Korravane")
    return game


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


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
                        help="build directory with help/korravane and bench/ (default: build)")
    parser.add_argument("--display", type=int, default=None,
                        help="X display number, 70-89 (default: the first free one)")
