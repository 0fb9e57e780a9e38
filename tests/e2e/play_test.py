#!/usr/bin/env python3
"""Plays the real game in a virtual X server with a window manager, as a player would: clicks,
key presses and the title-bar close box in, screenshots out.

usage: play_test.py --binary PATH --help-picture PATH --artifacts DIR

Three runs of the program:
  1. Return on Close at startup, the opening, the first tick, Down and Up, the game window
     moved aside, the F1 pause with the help window centred on the screen (Escape leaves it
     open, a click on Close ends it), F1 again ended by Return, and by keypad Enter, and once
     more: the player brings the game window to the front, the help window comes back in
     front of it with the keyboard and Space ends the pause; then crashes into the ceiling
     until the game is over and the message box ends the program.
  2. Keypad Enter on Close at startup: the opening playfield is the same as in run 1, the tick
     runs; the game window's close box ends the program.
  3. The startup help window's close box: the game starts all the same.
Every window's title bar offers the close box and no maximise; a window minimised by the window
manager (openbox offers it) comes straight back (runs 2 and 3).
Every wait polls for what it needs, with a time limit. The screenshots that the checks looked
at are kept when a check fails, and their folder is printed.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 50; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import os
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import layout
from pixels import Image
from play import (await_back, check_crashes, check_down_and_up, check_game_over, check_pause,
                  check_pause_ended_by_key, check_pause_kept_in_front, move_aside)
from program import STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_game, await_help, await_tick, check_first_tick, launch_to_opening, look
from desktop_session import X_TOOLS, XSession
from session import Failure, check_tools, poll


def play_to_the_end(session, binary, picture, recorder):
    run, opening = launch_to_opening(session, binary, picture, recorder, "game", "Return")
    with run:
        check_first_tick(run, opening)
        check_down_and_up(run, opening.window)
        window = move_aside(run, opening.window)
        check_pause(run, window, picture)
        check_pause_ended_by_key(run, window, "Return")
        check_pause_ended_by_key(run, window, "KP_Enter")
        check_pause_kept_in_front(run, window, lambda: run.await_window("Help", STEP_TIMEOUT))
        box = check_crashes(run, window)
        check_game_over(run, window, box)
    return opening


def same_opening_then_close_box(session, binary, picture, recorder, first):
    run, opening = launch_to_opening(session, binary, picture, recorder, "again", "KP_Enter")
    with run:
        differing = opening.frame.differing_pixels(first.frame)
        if differing:
            raise Failure("%s: the opening playfield differs from the first run's in %d pixels"
                          % (run.name, differing))
        ok("%s: the opening playfield is pixel for pixel the first run's" % run.name)
        view = await_tick(run, opening)
        ok("%s: and the tick runs" % run.name)
        await_back(run, view.window.id, "the game window")
        back = look(run, view.window)
        poll("the ceiling to move on once the game window is back", STEP_TIMEOUT,
             lambda: True if look(run, view.window).frame != back.frame else None, interval=0.2)
        ok("%s: and the game goes on" % run.name)
        session.close_by_window_manager(view.window.id)
        run.await_exit()


def help_close_box_starts_game(session, binary, picture, recorder, first):
    with Run(session, binary, recorder, "closebox") as run:
        help_window = await_help(run, picture, game_shown=False)
        await_back(run, help_window.id, "the help window")
        session.close_by_window_manager(help_window.id)
        view = await_game(run)
        run.save("opening", view.frame)
        floor = (0, layout.BELOW_ANY_CEILING, view.frame.width,
                 view.frame.height - layout.BELOW_ANY_CEILING)
        if view.frame.crop(floor) != first.frame.crop(floor):
            raise Failure("%s: the floor and the box differ from the first run's" % run.name)
        ok("%s: closing the startup help by its close box opens the same playfield" % run.name)
        view = await_tick(run, view)
        ok("%s: and the tick runs" % run.name)
        session.close_by_window_manager(view.window.id)
        run.await_exit()


def main():
    args = script_arguments(__doc__)

    def checks(recorder, sessions):
        check_tools(X_TOOLS + ["openbox", "convert", "tesseract"])
        picture = Image.from_file(args.help_picture)
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "50"))
        session = XSession(first_display, recorder.folder)
        sessions.append(session)
        ok("X server on %s with openbox" % session.display)
        first = play_to_the_end(session, args.binary, picture, recorder)
        same_opening_then_close_box(session, args.binary, picture, recorder, first)
        help_close_box_starts_game(session, args.binary, picture, recorder, first)

    return run_checks(args.artifacts, "end-to-end", checks)


if __name__ == "__main__":
    sys.exit(main())
