#!/usr/bin/env python3
"""Plays the real game with a screen reader listening, as a blind player would: Orca on the
session's accessibility bus, what it would speak read from its debug log, the accessible tree
read through AT-SPI.

usage: screen_reader_test.py --binary PATH --help-picture PATH --artifacts DIR
                             --chance-giver PATH

In a virtual X server with openbox, a session bus and the accessibility bus it starts:
  1. At start-up Orca reads the help window, a dialog, with the help picture's text in
     Sinhala and then in English, and reads the picture again in flat review; the tree holds
     the dialog, the picture as an image described by that text, and the Close button.
  2. Return on Close: the game window is a frame named Korravane; the playfield is a canvas
     with a name and a description, the score a status bar, the chances a notification.
  3. At the first tick Orca announces the chances; its "speak the status bar" (Insert,
     KP_Enter twice) then reads the score.
  4. F1: Orca reads the help text again; Return goes back to the game.
  5. Up until the ceiling hits, again and again: each lost chance is spoken once, as the
     chances label reads ("5 chances remaining" ...), the score never unasked, and the Game
     Over box with the final score; Return on it ends the program.
  6. An extra chance takes 10000 points, minutes of steering: the chance-giver, the real game
     window with every floor low and the score one step short of it, takes its place. After
     the first tick's "6 chances remaining", Right earns the chance, and the next tick's
     "7 chances remaining" is spoken.
Every wait polls for what it needs, with a time limit. On failure the logs (Orca's debug log
among them) and a last screenshot are kept, and their folder is printed.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 140; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the logs of a run that passed too.
"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from program import START_TIMEOUT, STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from desktop_session import X_TOOLS
from screen_reader import ORCA, SYSTEM_PYTHON, ScreenReaderSession, find, orca_release
from session import Failure, check_tools, poll, stop_process

# Up is typed at the pace of a held key's auto-repeat (25 a second), as a player flies, and a
# flight of it lifts the box from the floor into the ceiling.
HELD_KEY_DELAY_MS = 40
FLIGHT = ["Up"] * 48
# How long a flight waits for its crash before the next, and how long the flights go on for one.
FLIGHT_WAIT = 5
CRASH_TIMEOUT = 60


class Wording:
    """How one Orca release words what the game shows: each utterance as it is spoken whole."""

    def __init__(self, chances):
        # A change of the chances label, with the number of chances as its group.
        self.chances = re.compile(chances)

    def chances_in(self, text):
        """The number of chances an utterance announces, or None for any other utterance."""
        found = self.chances.match(text)
        return int(found.group(1)) if found else None


# Orca 43 (Debian 12) names the chances label's role with every change it announces; Orca 48
# (Debian 13) names it once, as the game window opens, and announces each change by its text.
WORDINGS = {
    43: Wording(chances=r"^notification (\d+) chances remaining\.?$"),
    48: Wording(chances=r"^(\d+) chances remaining\.?$"),
}


def wording():
    release = orca_release()
    if release not in WORDINGS:
        raise Failure("what Orca %d speaks is not known to this test (it knows Orca %s)"
                      % (release, ", ".join(str(r) for r in sorted(WORDINGS))))
    return WORDINGS[release]


def readable(path):
    """A help text file as the game gives it to a screen reader: headings without their mark,
    indents and columns as single spaces, runs of blank lines as one."""
    lines = []
    with open(path, encoding="utf-8") as f:
        for raw in f.read().split("\n"):
            line = raw[2:] if raw.startswith("# ") else raw
            line = " ".join(line.replace("\t", " ").split())
            if line or (lines and lines[-1]):
                lines.append(line)
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


def help_description(picture):
    assets = os.path.dirname(os.path.abspath(picture))
    return (readable(os.path.join(assets, "help.txt")) + "\n\n"
            + readable(os.path.join(assets, "help-en.txt")))


def one(node, role, name=None):
    found = find(node, role, name)
    if len(found) != 1:
        raise Failure("the accessible tree holds %d objects of role %r named %r: %r"
                      % (len(found), role, name, node))
    return found[0]


def await_tree(reader, top_role, top_name):
    """The application's tree once its top window is the one named."""

    def shown():
        tree = reader.tree("Korravane")
        if tree and any(w["role"] == top_role and w["name"] == top_name
                        for w in tree["children"]):
            return tree
        return None

    return poll("a %s named %r in the accessible tree" % (top_role, top_name), STEP_TIMEOUT,
                shown, interval=0.2)


def check_help_read(reader, description, after, when):
    """Orca reads the help dialog with the picture's text; returns where that was spoken."""
    spoken = reader.await_spoken(
        "the help window %s" % when,
        lambda text: text.startswith("Help dialog") and description in text, after)
    ok("%s Orca reads the help window: 'Help dialog', the picture's text in Sinhala, then in"
       " English" % when)
    return spoken


def check_help_tree(reader, description):
    tree = await_tree(reader, "dialog", "Help")
    dialog = one(tree, "dialog", "Help")
    image = one(dialog, "image")
    if image["description"] != description:
        raise Failure("the help picture is described as %r" % image["description"])
    one(dialog, "push button", "Close")
    ok("the help window is a dialog holding the picture, an image described by its text, and"
       " the Close button")


def check_flat_review(run, reader, help_window, description):
    """Asked for it, Orca reads the picture again: flat review (keypad minus) starts on the
    Close button's line, and the line before it (keypad 7) is the picture, read by its
    description."""
    run.session.activate(help_window.id)
    after = len(reader.spoken())
    run.session.keys("KP_Subtract")
    reader.await_spoken("flat review", lambda text: text == "Entering flat review.", after)
    after = len(reader.spoken())
    run.session.keys("KP_Home")
    reader.await_spoken("the picture in flat review", lambda text: text == description, after)
    run.session.keys("KP_Subtract")
    ok("asked by flat review, Orca reads the picture's text")


def check_game_tree(reader):
    tree = await_tree(reader, "frame", "Korravane")
    frame = one(tree, "frame", "Korravane")
    playfield = one(frame, "canvas", "Playfield")
    if "yellow box" not in playfield["description"]:
        raise Failure("the playfield is described as %r" % playfield["description"])
    one(frame, "status bar")
    one(frame, "notification")
    ok("the game window is a frame; the playfield a canvas named and described, the score a"
       " status bar, the chances a notification")


def check_score_when_asked(run, reader, started, words):
    """Once the first tick has written the labels, Orca's "speak the status bar" reads the
    score."""
    reader.await_spoken("the chances at the first tick", words.chances.match,
                        started)
    after = len(reader.spoken())
    run.session.tool(["xdotool", "keydown", "Insert", "key", "--delay", "100", "KP_Enter",
                      "KP_Enter", "keyup", "Insert"])
    answer = reader.await_spoken(
        "the status bar, asked for",
        lambda text: re.match(r"You have scored -?\d+ points upto now", text), after)
    ok("asked for the status bar, Orca reads the score")
    return answer


def check_pause(run, reader, window, description):
    after = len(reader.spoken())
    run.session.activate(window.id)
    run.session.keys("F1")
    check_help_read(reader, description, after, "at F1")
    help_window = run.await_window("Help", STEP_TIMEOUT)
    run.session.activate(help_window.id)
    run.session.keys("Return")
    poll("the help window to close", STEP_TIMEOUT,
         lambda: run.gone("Help"))


def crash_until_game_over(run, reader, window, words):
    """Flies the box into the ceiling, a flight of Up at a time, until the Game Over box shows
    and Orca has announced every chance lost on the way. Orca handles every key before any
    event of the game's: keys typed faster than it can handle them (on a busy machine, some 40
    a second) pile up, and it announces nothing until it has worked through them all. So the
    next flight waits until Orca has announced the chance the last one cost, as a player
    listening would. A flight may cost two chances, the second ending the game. A flight lifts
    the box only as far as the ceiling over it: under a deep one the box stays low, where a
    deeper ceiling may take many ticks to come. So a flight with no crash FLIGHT_WAIT seconds
    on is followed by another, under another ceiling."""
    run.session.activate(window.id)
    after, chances = len(reader.spoken()), 6

    def crashed():
        spoken = reader.spoken()
        for i in range(after, len(spoken)):
            value = words.chances_in(spoken[i])
            if value is not None and value < chances:
                return i
        return "over" if chances == 0 and run.session.visible_windows("Game Over") else None

    while True:
        awaited = ("the Game Over box" if chances == 0
                   else "Orca to announce the crash from %d chances" % chances)
        found = fly_until(run, awaited, crashed)
        if found == "over":
            return
        after, chances = found + 1, words.chances_in(reader.spoken()[found])


def fly_until(run, awaited, crashed):
    """Flights of Up until crashed() returns something, which it returns: a new flight each
    FLIGHT_WAIT seconds, for CRASH_TIMEOUT seconds in all."""
    deadline = time.monotonic() + CRASH_TIMEOUT
    while True:
        if not run.session.visible_windows("Game Over"):
            run.session.keys_async(*FLIGHT, delay=HELD_KEY_DELAY_MS).wait(timeout=STEP_TIMEOUT)
        try:
            return poll(awaited, FLIGHT_WAIT, crashed, interval=0.1)
        except Failure:
            if time.monotonic() > deadline:
                raise Failure("%d s of flights, and still waiting for %s; %s"
                              % (CRASH_TIMEOUT, awaited, still_or_stuck(run))) from None


def still_or_stuck(run):
    """For a crash that never came: whether the game still runs (its tick moves the ceiling on
    the screen; two screenshots a second apart are kept) and what its main thread waits in, which
    tells an idle event loop (a poll) from a call that has not returned (a futex)."""
    before = run.screenshot()
    time.sleep(1)
    after = run.screenshot()
    run.save("crash-awaited", before)
    run.save("crash-awaited-1s-later", after)
    moving = ("the screen still changes" if before.data != after.data
              else "nothing on the screen moves")
    try:
        with open("/proc/%d/wchan" % run.process.pid) as wchan:
            waiting = "its main thread waits in %s" % (wchan.read().strip() or "nothing")
    except OSError as error:
        waiting = "its main thread cannot be seen (%s)" % error
    return "%s; %s" % (moving, waiting)


def check_announcements(spoken, asked, words):
    """Each change of the chances label spoken once, as it reads, counting down to 0; the
    score label never spoken but when asked (the utterance at index asked)."""
    # Orca 48 reads a notification as it is shown: its role, then its text, each an utterance
    # of its own. On a busy machine it gets to that after the first tick, and then reads the
    # text the tick wrote: a reading of the label, not an announcement of a change.
    chances = [words.chances_in(text) for i, text in enumerate(spoken)
               if words.chances.match(text) and not (i > 0 and spoken[i - 1] == "notification")]
    if chances != list(range(6, -1, -1)):
        raise Failure("Orca announced the chances %r, not 6 down to 0 once each" % chances)
    unasked = [text for i, text in enumerate(spoken) if "points upto now" in text and i != asked]
    if unasked:
        raise Failure("Orca read the score unasked: %r" % unasked)
    ok("every lost chance was announced once, as the label reads: 6 down to 0 chances"
       " remaining; the score was not announced")


def check_game_over(run, reader, after):
    alert = reader.await_spoken("the Game Over box",
                                lambda text: text.startswith("alert Game Over"), after)
    reader.await_spoken("the final score",
                        lambda text: re.match(r"You have scored -?\d+ points\.?$", text), alert)
    ok("Orca reads the Game Over box, an alert, with the final score")
    box = run.await_window("Game Over", STEP_TIMEOUT)
    run.session.activate(box.id)
    run.session.keys("Return")
    status = run.process.wait(timeout=STEP_TIMEOUT)
    if status != 0:
        raise Failure("the program ended with status %d" % status)
    ok("Return on the Game Over box ends the program")


def check_extra_chance(session, chance_giver, recorder, words):
    """The game window one step short of an extra chance: after the first tick's "6 chances
    remaining", Right earns the chance, and the next tick's "7 chances remaining" is spoken."""
    reader = session
    after = len(reader.spoken())
    process = session.start([chance_giver], recorder.path("chance-giver.log"))
    try:
        window = session.wait_window("Korravane", START_TIMEOUT)
        first = reader.await_spoken("the first tick", words.chances.match, after)
        if words.chances_in(reader.spoken()[first]) != 6:
            raise Failure("the first tick announced %r" % reader.spoken()[first])
        session.activate(window)
        session.keys("Right")
        # The first tick's chances may be spoken twice: read as the window shows, and announced.
        extra = reader.await_spoken("the extra chance",
                                    lambda text: words.chances_in(text) not in (None, 6),
                                    first + 1)
        if words.chances_in(reader.spoken()[extra]) != 7:
            raise Failure("after the extra chance Orca announced %r" % reader.spoken()[extra])
    finally:
        stop_process(process)
    ok("an extra chance is announced at the next tick: 'notification 7 chances remaining'")


def play_with_screen_reader(session, binary, picture, recorder, words):
    reader = session
    description = help_description(picture)
    with Run(session, binary, recorder, "reader") as run:
        check_help_read(reader, description, 0, "at start-up")
        check_help_tree(reader, description)
        help_window = run.await_window("Help")
        check_flat_review(run, reader, help_window, description)
        run.session.activate(help_window.id)
        started = len(reader.spoken())
        run.session.keys("Return")
        window = run.await_window("Korravane", START_TIMEOUT)
        reader.await_spoken("the game window", lambda text: text.startswith("Korravane frame"),
                            started)
        check_game_tree(reader)
        asked = check_score_when_asked(run, reader, started, words)
        check_pause(run, reader, window, description)
        playing = len(reader.spoken())
        crash_until_game_over(run, reader, window, words)
        check_game_over(run, reader, playing)
        check_announcements(reader.spoken()[started:], asked - started, words)


def main():
    args = script_arguments(__doc__, helpers=["chance-giver"])

    def checks(recorder, sessions):
        check_tools(X_TOOLS + ["openbox", SYSTEM_PYTHON, ORCA])
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "140"))
        session = ScreenReaderSession(first_display, recorder.folder)
        sessions.append(session)
        ok("X server on %s with openbox, a session bus, and Orca running" % session.display)
        words = wording()
        ok("Orca %d, whose wording the checks follow" % orca_release())
        play_with_screen_reader(session, args.binary, args.help_picture, recorder, words)
        check_extra_chance(session, args.chance_giver, recorder, words)

    return run_checks(args.artifacts, "screen-reader", checks)


if __name__ == "__main__":
    sys.exit(main())
