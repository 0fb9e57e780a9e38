#!/usr/bin/env python3
"""Places the real program's windows under twm, a window manager that tells a program nothing
of the frame it will put round a window (no _NET_REQUEST_FRAME_EXTENTS): each window is
centred from the frame of the last window shown.

usage: twm_test.py --binary PATH --help-picture PATH --artifacts DIR

In a virtual X server with twm, whose frame is a title bar on top and a thin border elsewhere:
  1. The startup help window, the first window shown, has no frame to go by: once twm has
     framed it, the program centres it again, frame and all.
  2. Return on Close: the game window is centred frame and all, with the help window's frame.
  3. F1: the help window is centred frame and all, the playfield stands still, and Return on
     Close sets the game going again.
Every wait polls for what it needs, with a time limit. The screenshots that the checks looked
at are kept when a check fails, and their folder is printed.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 80; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import os
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from pixels import Image
from play import pause, resume
from program import STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_game, await_help, press_close
from desktop_session import X_TOOLS, Failure, XSession, check_tools


def check_uneven_frame(run, window):
    """A frame as wide on every side would hide a frame's sides mixed up, or left out."""
    if window.top == window.left or window.top == window.bottom:
        raise Failure("%s: twm's frame is not uneven (left, right, top, bottom: %d, %d, %d, %d);"
                      " this test needs a title bar on top only"
                      % (run.name, window.left, window.right, window.top, window.bottom))


def place_windows(session, binary, picture, recorder):
    with Run(session, binary, recorder, "twm") as run:
        # twm tells nothing of what its title bar offers.
        help_window = await_help(run, picture, game_shown=False, title_bar=False)
        check_uneven_frame(run, help_window)
        press_close(run, help_window, "Return")
        view = await_game(run, title_bar=False)
        help_window, paused = pause(
            run, view.window,
            lambda: await_help(run, picture, game_shown=True, timeout=STEP_TIMEOUT,
                               title_bar=False))
        resume(run, view.window, help_window, paused, "Return")


def main():
    args = script_arguments(__doc__)

    def checks(recorder, sessions):
        check_tools(X_TOOLS + ["twm", "convert", "tesseract"])
        picture = Image.from_file(args.help_picture)
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "80"))
        session = XSession(first_display, recorder.folder, window_manager="twm")
        sessions.append(session)
        ok("X server on %s with twm" % session.display)
        place_windows(session, args.binary, picture, recorder)

    return run_checks(args.artifacts, "twm", checks)


if __name__ == "__main__":
    sys.exit(main())
