#!/usr/bin/env python3
"""Plays the real program in a virtual X server under a window manager, above all those of
the two big desktops, KWin (KDE Plasma) and mutter (GNOME), each running on its own, and at
several device pixel ratios: the windows' places, and the close boxes.

usage: window_manager_test.py --binary PATH --help-picture PATH --artifacts DIR
                              --window-manager {kwin,mutter,openbox,twm} [--scales R ...]

KWin tells a program its frame only once it has drawn it (it answers no request for it
beforehand), and twm never tells it; KWin and mutter draw a title bar 37 device pixels high at
any scale. One run per device pixel ratio (by default 1, 2 and 1.5), the screen that many times
1024 x 768 device pixels:
  - At a ratio of 1: the startup help window (under twm, in a frame that is a title bar on top
    and a thin border elsewhere), the game window after Return on Close, and the help window at
    F1 after the game window was moved aside each open centred, frame and all, and show what
    they should; Return on Close ends the pause. At F1 again the player brings the game window
    to the front: the help window comes back in front of it with the keyboard, and Space ends
    the pause. The game window, minimised, comes back and takes the next key, pressed
    on whatever has the keyboard as a player presses it. Flying into the ceiling ends the game:
    the Game Over box opens over the game window and above it, and, minimised, comes back and
    takes Return, which ends the program.
  - At any other ratio: the same three windows open at that ratio's size, centred, frame and
    all, to the device pixel (the help window at F1 again after the game window was moved). The help window's close box ends the F1 pause, and the game
    window's close box ends the program (but under twm, which cannot be asked to close a
    window).
Every wait polls for what it needs, with a time limit. The screenshots that the checks looked
at are kept when a check fails, and their folder is printed.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 90; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import os
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import layout
from pixels import Image
from play import (await_back, check_keys_after_minimise, check_over,
                  check_pause_kept_in_front, fly_into_the_ceiling, move_aside, pause, resume)
from program import START_TIMEOUT, STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_game, await_help, await_scaled, press_close
from desktop_session import WINDOW_MANAGER_PROGRAMS, X_TOOLS, XSession
from session import Failure, check_tools, poll

NAMES = {"kwin": "KWin", "mutter": "mutter", "openbox": "openbox", "twm": "twm"}


def check_uneven_frame(run, window):
    """twm tells a program nothing of its frame, so the program centres the first window again
    once twm has framed it, and each later one with the last one's frame. A frame as wide on
    every side would hide a frame's sides mixed up, or left out."""
    if window.top == window.left or window.top == window.bottom:
        raise Failure("%s: twm's frame is not uneven (left, right, top, bottom: %d, %d, %d, %d);"
                      " this test needs a title bar on top only"
                      % (run.name, window.left, window.right, window.top, window.bottom))


def play_at_scale_1(session, binary, picture, recorder):
    # twm tells nothing of what its title bar offers.
    title_bar = session.window_manager != "twm"
    with Run(session, binary, recorder, "play") as run:
        help_window = await_help(run, picture, game_shown=False, title_bar=title_bar)
        check_title_bar_drawn(run, help_window)
        if session.window_manager == "twm":
            check_uneven_frame(run, help_window)
        press_close(run, help_window, "Return")
        game = move_aside(run, await_game(run, title_bar=title_bar).window)
        help_window, paused = pause(
            run, game,
            lambda: await_help(run, picture, game_shown=True, timeout=STEP_TIMEOUT,
                               title_bar=title_bar))
        resume(run, game, help_window, paused, "Return")
        if session.window_manager != "twm":  # twm tells no stacking order
            check_pause_kept_in_front(run, game, lambda: run.await_window("Help", STEP_TIMEOUT))
        check_keys_after_minimise(run, game)
        box = fly_into_the_ceiling(run, game)
        check_over(run, box, game)
        await_back(run, box, "the Game Over box")
        run.session.keys("Return")
        run.await_exit()


def check_title_bar_drawn(run, window):
    """Every window manager here draws a title bar; one that draws none (KWin without its
    decoration plugin) would leave nothing for the centring to take into account."""
    if window.top <= 0:
        raise Failure("%s: the window manager drew no title bar (frame: left, right, top, bottom:"
                      " %d, %d, %d, %d); tools/install-deps.sh installs what draws it"
                      % (run.name, window.left, window.right, window.top, window.bottom))


def places_and_close_boxes_at_scale(session, binary, recorder):
    with Run(session, binary, recorder, "scale-%g" % session.scale) as run:
        help_window = await_scaled(run, "Help", layout.HELP_CLIENT_SIZE,
                                   "the startup help window", START_TIMEOUT)
        check_title_bar_drawn(run, help_window)
        press_close(run, help_window, "Return")
        game = await_scaled(run, "Korravane", layout.GAME_CLIENT_SIZE, "the game window")
        game = move_aside(run, game)
        session.activate(game.id)
        session.keys("F1")
        help_window = await_scaled(run, "Help", layout.HELP_CLIENT_SIZE, "the help window at F1")
        if session.window_manager == "twm":
            return  # twm cannot be asked to close a window; stopping the run ends the program
        session.close_by_window_manager(help_window.id)
        poll("the help window to close by its close box", STEP_TIMEOUT,
             lambda: run.gone("Help"))
        # A window search that meets the help window as it goes may miss the others: the game
        # window is looked for again, for a moment, before it counts as closed.
        poll("the game window to stay open after the help window's close box", STEP_TIMEOUT,
             lambda: True if run.one_window("Korravane") == game.id else None, interval=0.1)
        ok("%s: the help window's close box ends the pause, the game window stays" % run.name)
        session.close_by_window_manager(game.id)
        run.await_exit()


def main():
    args = script_arguments(__doc__, window_managers=sorted(NAMES))
    wm = args.window_manager

    def checks(recorder, sessions):
        check_tools(X_TOOLS + [WINDOW_MANAGER_PROGRAMS[wm], "convert", "tesseract"])
        picture = Image.from_file(args.help_picture)
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "90"))
        for scale in args.scales:
            scale = int(scale) if scale == int(scale) else scale
            session = XSession(first_display, recorder.folder, window_manager=wm, scale=scale)
            sessions.append(session)
            ok("X server on %s, %d x %d, with %s" % (session.display, session.width,
                                                     session.height, NAMES[wm]))
            if scale == 1:
                play_at_scale_1(session, args.binary, picture, recorder)
            else:
                places_and_close_boxes_at_scale(session, args.binary, recorder)
            session.close()

    return run_checks(args.artifacts, NAMES[wm], checks)


if __name__ == "__main__":
    sys.exit(main())
