#!/usr/bin/env python3
"""Holds Up through a crash in the real game, with the X server's own auto-repeat: the repeats
that pile up during the crash pause move the box one step, not one step each.

usage: held_keys_test.py --binary PATH --help-picture PATH --artifacts DIR --holder PATH

In a virtual X server with openbox: Return on Close at startup, then Up held (repeating 30
times a second after 250 ms) flies the box up under the ceiling until the ceiling comes down
onto it; the holder (hold_through_crash) lets go of Up 150 ms into that crash's pause. Once the
pause is over, the box rests one step (100 twips) above the place the crash put it, and stays
there. The box reaches the ceiling only by the key's repeats, so a crash seen is a sign that
the repeats came. Every wait polls for what it needs, with a time limit.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 110; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import layout
import looks
from pixels import Image
from program import STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_game, await_help, look, press_close
from desktop_session import X_TOOLS, XSession
from session import Failure, check_tools, poll

# Up to four crashes, each a few ticks away at most, and the flight up to the ceiling.
HOLD_TIMEOUT = 240


def crash_strip(window):
    """The box's column on the screen, all the frame's height: where the crashed box shows."""
    frame_x, frame_y, _, frame_height = layout.within(window.client, layout.FRAME)
    x, width = layout.span(layout.BOX_LEFT, layout.BOX_WIDTH)
    return frame_x + x, frame_y, width, frame_height


def hold_up_through_a_crash(run, window, holder):
    x, y, width, height = crash_strip(window)
    rows = layout.box_rect(0)[3]
    run.session.activate(window.id)
    result = subprocess.run(
        [holder, "Up", str(x), str(y), str(width), str(height), str(rows)],
        env=run.session.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
        timeout=HOLD_TIMEOUT)
    said = (result.stdout + result.stderr).strip()
    if result.returncode != 0:
        raise Failure("%s: holding Up through a crash: %s" % (run.name, said))
    ok("%s: Up held until the box crashed: %s" % (run.name, said.replace("\n", "; ")))


def box_after_the_pause(run, window):
    """The box once it is yellow again and has stood still over two looks."""
    last = [None]

    def still():
        view = look(run, window)
        box = looks.yellow_box(view.frame)
        if not isinstance(box, tuple) or box != last[0]:
            last[0] = box
            return None
        return view, box

    return poll("the box to rest after the crash pause", STEP_TIMEOUT, still, interval=0.2)


def check_one_step_after_the_pause(run, window, holder):
    hold_up_through_a_crash(run, window, holder)
    view, box = box_after_the_pause(run, window)
    run.save("after-the-pause", view.frame)
    expected = layout.box_rect(layout.BOX_AFTER_CRASH_TOP - 100)
    if box != expected:
        steps = (layout.box_rect(layout.BOX_AFTER_CRASH_TOP)[1] - box[1]) * 15 / 100
        raise Failure("%s: after the pause the box is at %r, about %g steps up from where the "
                      "crash put it; one step (%r) expected" % (run.name, box, steps, expected))
    ok("%s: the repeats that piled up in the pause moved the box one step, to Top %d twips"
       % (run.name, layout.BOX_AFTER_CRASH_TOP - 100))


def main():
    args = script_arguments(__doc__, helpers=["holder"])

    def checks(recorder, sessions):
        check_tools(X_TOOLS + ["openbox", "convert"])
        picture = Image.from_file(args.help_picture)
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "110"))
        session = XSession(first_display, recorder.folder)
        sessions.append(session)
        ok("X server on %s with openbox" % session.display)
        with Run(session, args.binary, recorder, "held") as run:
            help_window = await_help(run, picture, game_shown=False)
            press_close(run, help_window, "Return")
            view = await_game(run)
            check_one_step_after_the_pause(run, view.window, args.holder)
            session.close_by_window_manager(view.window.id)
            run.await_exit()

    return run_checks(args.artifacts, "held-keys", checks)


if __name__ == "__main__":
    sys.exit(main())
