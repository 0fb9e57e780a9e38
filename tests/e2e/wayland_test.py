#!/usr/bin/env python3
"""Plays the real game natively on Wayland, and checks which display it picks where both a
Wayland and an X11 display are named.

usage: wayland_test.py --binary PATH --help-picture PATH --artifacts DIR

Under sway on a headless output, keys typed by wtype and screenshots taken by grim:
  1. Wayland alone: the help window shows its picture and Close; Return presses Close; the
     game window opens with the box at its opening place, the first tick rewrites the labels,
     Down and Up move the box; the game window is moved aside, and F1 pauses the game behind
     the help window, whose client area sway centres on the screen (it names no owner), where neither the
     compositor's close on the game window nor Escape ends the pause, and keypad Enter on Close
     resumes it; F1 again, and the player brings the game window to the front: the help window
     comes back in front of it with the keyboard, and Space resumes the game; crashes into the
     ceiling end the game, and Return on the message box ends the program. The game window's
     app id is the name of the launcher entry.
     Once more: the compositor's close on the startup help starts the game, and on the game
     window ends the program; and so eight times more, quickly: the program must end every
     time.
  2. Wayland and an X server (Xvfb with openbox) named together, as in a desktop's Wayland
     session that serves X11 too: the help window opens on the X server, centred, and none
     under sway.
  3. The same with QT_QPA_PLATFORM=wayland: the player's choice wins.
  4. An X display named that no server answers: the program falls back to Wayland.
Every wait polls for what it needs, with a time limit. The screenshots that the checks looked
at are kept when a check fails, and their folder is printed.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 60; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import glob
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from pixels import Image
from play import (check_crashes, check_down_and_up, check_game_over, check_pause,
                  check_pause_kept_in_front, move_aside)
from program import START_TIMEOUT, STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_game, await_help, check_centred, check_first_tick_after, press_close
from desktop_session import X_TOOLS, XSession
from session import Failure, check_tools, free_displays, poll
from wayland_session import WAYLAND_TOOLS, WaylandSession


# The launcher entry that the game installs; Wayland shells match its windows to it by name.
LAUNCHER_ENTRIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                                "desktop", "*.desktop")


def check_app_id(run, window):
    entries = [os.path.basename(path)[: -len(".desktop")] for path in glob.glob(LAUNCHER_ENTRIES)]
    app_id = run.session.app_id(window.id)
    if [app_id] != entries:
        raise Failure("%s: the game window's app id is %r, the launcher entries are %r"
                      % (run.name, app_id, entries))
    ok("%s: the game window's app id is %s, the launcher entry's name" % (run.name, app_id))


def play_natively(wayland, binary, picture, recorder):
    with Run(wayland, binary, recorder, "native") as run:
        help_window = await_help(run, picture, game_shown=False, centred=None)
        pressed_at = time.monotonic()
        press_close(run, help_window, "Return")
        view = await_game(run, centred=False)
        run.save("opening", view.frame)
        check_app_id(run, view.window)
        if wayland.visible_windows("Help"):
            raise Failure("%s: the help window is still shown after Close" % run.name)
        ok("%s: Return on Close opens the game window at its opening" % run.name)
        check_first_tick_after(run, view, pressed_at)
        check_down_and_up(run, view.window)
        window = move_aside(run, view.window)
        check_pause(run, window, picture, "KP_Enter", centred="client", title_bar=False)
        check_pause_kept_in_front(run, window, lambda: run.await_window("Help", STEP_TIMEOUT))
        box = check_crashes(run, window)
        check_game_over(run, window, box)


def close_boxes(wayland, binary, picture, recorder):
    """The compositor's close on the startup help starts the game; on the game window it ends
    the program."""
    with Run(wayland, binary, recorder, "closebox") as run:
        help_window = await_help(run, picture, game_shown=False, centred=None)
        wayland.close_by_window_manager(help_window.id)
        view = await_game(run, centred=False)
        ok("%s: closing the startup help by the compositor opens the game window" % run.name)
        wayland.close_by_window_manager(view.window.id)
        run.await_exit()


# How often the program is started and closed to see that it always ends: its toolkit's Wayland
# platform could deadlock as it disconnected, about once in five closes on a busy machine.
EXIT_ROUNDS = 8


def ends_every_time(wayland, binary, recorder):
    """Closing the startup help and then the game window by the compositor ends the program,
    every time."""
    for number in range(EXIT_ROUNDS):
        name = "exit-%d" % (number + 1)
        with Run(wayland, binary, recorder, name) as run:
            help_window = poll("a window titled 'Help'", START_TIMEOUT,
                               lambda: run.one_window("Help"), interval=0.05)
            wayland.close_by_window_manager(help_window)
            game = poll("a window titled 'Korravane'", START_TIMEOUT,
                        lambda: run.one_window("Korravane"), interval=0.05)
            wayland.close_by_window_manager(game)
            run.await_exit()
    ok("closing the game window ended the program %d times out of %d"
       % (EXIT_ROUNDS, EXIT_ROUNDS))


def check_display_chosen(wayland, x11, binary, recorder, name, extra, on_x11):
    """Starts the program with both displays named (and extra variables), and checks where its
    help window opens."""
    env = dict(wayland.env, DISPLAY=x11.display)
    env.update(extra)
    named = " ".join("%s=%s" % kv for kv in sorted(env_shown(env).items()))
    where, elsewhere = ("the X server", "sway") if on_x11 else ("sway", "the X server")
    shown_on, other = (x11, wayland) if on_x11 else (wayland, x11)
    with Run(shown_on, binary, recorder, name, env=env, started_by=wayland) as run:

        def opened():
            if other.visible_windows("Help"):
                raise Failure("%s: with %s the help window opened on %s, not on %s"
                              % (run.name, named, elsewhere, where))
            return run.one_window("Help")

        poll("a window titled 'Help'", START_TIMEOUT, opened)
        window = poll("the help window to be framed", STEP_TIMEOUT,
                      lambda: shown_on.window(opened()))
        ok("%s: with %s the help window opens on %s alone" % (run.name, named, where))
        if on_x11:
            check_centred(run, window, "the help window")


def unserved_display():
    """An X display number that no server has taken."""
    for number in free_displays(200):
        return ":%d" % number
    raise Failure("no unserved X display from :200 on")


def env_shown(env):
    names = ["DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"]
    return {name: env[name] for name in names if name in env}


def main():
    args = script_arguments(__doc__)
    # Stopped from outside, the script still stops sway and the program and removes its files.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))

    def checks(recorder, sessions):
        check_tools(WAYLAND_TOOLS + X_TOOLS + ["openbox", "convert", "tesseract"])
        picture = Image.from_file(args.help_picture)
        wayland = WaylandSession(recorder.folder)
        sessions.append(wayland)
        ok("sway on %s, as %s" % (wayland.display, "its own account" if wayland.account.switch
                                 else "this account"))
        binary = wayland.install(args.binary)
        play_natively(wayland, binary, picture, recorder)
        close_boxes(wayland, binary, picture, recorder)
        ends_every_time(wayland, binary, recorder)
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "60"))
        x11 = XSession(first_display, recorder.folder)
        sessions.append(x11)
        ok("X server on %s with openbox" % x11.display)
        check_display_chosen(wayland, x11, binary, recorder, "both", {}, on_x11=True)
        check_display_chosen(wayland, x11, binary, recorder, "named",
                             {"QT_QPA_PLATFORM": "wayland"}, on_x11=False)
        check_display_chosen(wayland, x11, binary, recorder, "unserved",
                             {"DISPLAY": unserved_display()}, on_x11=False)

    return run_checks(args.artifacts, "Wayland", checks)


if __name__ == "__main__":
    sys.exit(main())
