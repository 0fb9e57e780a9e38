#!/usr/bin/env python3
"""Time from a key press to the changed pixels of the game window on the X server.

Runs bench/tick_driver with its tick stopped (interval 0, the state F1 followed by the help
window's close box leaves the game in), so that only the key presses change the window, on a
private Xvfb display. bench/x_probe gives the game window the focus and presses Down and Up in
turn through XTEST, as a keyboard does; each press moves the box (Down by 200 twips or onto
the floor, Up by 100, far below every ceiling). For each press it takes the time until the
X server reports, through the DAMAGE extension, that the window's pixels have changed: the
game has handled the key, repainted and put the new image on the screen. Before each press the
window has been still for 50 ms.

--accessibility says who listens on the session's accessibility bus: nobody, as on a desktop
without assistive technology ("off", the default: the toolkit keeps its accessibility off);
nobody, but with the toolkit sending its events all the same ("bus"); or the Orca screen
reader ("orca"), which then also hears every key press before the game does.

    python3 bench/key_latency.py --build BUILD_DIR [--presses 500] [--accessibility orca]
"""

import argparse
import sys
import subprocess
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import measure  # noqa: E402
from desktop_session import XSession  # noqa: E402
from screen_reader import ScreenReaderSession  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    measure.build_dir_arg(parser)
    parser.add_argument("--presses", type=int, default=500)
    parser.add_argument("--accessibility", choices=["off", "bus", "orca"], default="off")
    args = parser.parse_args()
    build = Path(args.build)
    orca = args.accessibility == "orca"
    kind, options = (ScreenReaderSession, {"debug_log": False}) if orca else (XSession, {})
    with measure.x_session(args, kind, **options) as x:
        if args.accessibility == "bus":
            x.program_env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        driver = x.start([str(build / "bench" / "tick_driver"), "--interval", "0",
                          "--seconds", "0"])
        try:
            x.wait_window("Korravane")
            probe = subprocess.run(
                [str(build / "bench" / "x_probe"), "keys", "Korravane", str(args.presses),
                 "Down", "Up"], env=x.env, capture_output=True, text=True)
        finally:
            measure.stop(driver)
    latencies = [float(v) for v in probe.stdout.split()]
    print(probe.stderr.strip())
    print(f"key press to changed pixels over {len(latencies)} presses: "
          f"median {measure.median(latencies):.2f} ms, "
          f"p99 {measure.percentile(latencies, 0.99):.2f} ms, max {max(latencies):.2f} ms, "
          f"accessibility {args.accessibility} "
          f"(load average {measure.load_average()})")


if __name__ == "__main__":
    main()
