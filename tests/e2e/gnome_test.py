#!/usr/bin/env python3
"""Plays the real game in GNOME Shell itself, as a player of Debian's default desktop does: a
Wayland session, the game through its X server (XWayland) and natively on Wayland, at scale 1
and 2.

usage: gnome_test.py --binary PATH --help-picture PATH --artifacts DIR [--scales N ...]
                    [--native-scales N ...]

One headless GNOME Shell per scale (tools/gnome_session.py), and in each two runs of the
program, through XWayland and natively; every key is typed on the shell's keyboard and reaches
whatever has the focus. Each run:
  - The startup help window shows (at scale 1: its picture and Close), Return closes it, and the
    game window opens; through XWayland both open centred in the work area (below the top
    bar), frame and all. Natively the shell places them itself, and each has the program's own
    title bar: its title and a close box alone (the Game Over box too).
  - Down and Up move the box by their steps, at the session's scale.
  - The game window is moved aside (natively, dragged by its own title bar, which the shell
    follows) and F1 pressed: the help window opens as a window of its own, not attached to the
    game window, which is not dimmed; through XWayland it is centred in the work area. It moves
    alone when moved, and Space closes it.
  - F1 again, and the player brings the game window to the front: the help window comes back
    in front of it with the keyboard, and Space closes it.
  - The game window, minimised, comes back and takes the next Down (natively, shown afresh
    where the shell places it).
  - Flying into the ceiling ends the game: the Game Over box opens over the game window and
    above it (natively: above it, where the shell places it), the crashed box red behind it,
    and Return on it ends the program with status 0, leaving no window and no process behind.
A session that cannot start fails, naming what it lacks. Every wait polls for what it needs,
with a time limit. The screenshots that the checks looked at are kept when a check fails, and
their folder is printed.

Environment: KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import os
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import layout
from pixels import Image
from play import (await_back, check_over, check_pause_kept_in_front, fly_into_the_ceiling,
                  move_aside)
from program import STEP_TIMEOUT, Run, ok, run_checks, script_arguments
from startup import await_help, await_scaled
from session import Failure, check_tools, poll
from gnome_session import GNOME_TOOLS, GnomeSession

# The box's steps, in twips: Down and Up.
DOWN, UP = 200, -100
# The program's own title bar natively on Wayland: its height in logical pixels, and its colour
# (a grey, each of red, green and blue).
TITLE_BAR = 32
BAR_COLOUR = 0xeb
# Looks a quarter of a second apart that must find a window the shell places in one place.
SETTLE_LOOKS = 5


def box_top(run, window):
    """Where the top of the yellow box lies, in device pixels below the client area's top, read
    down the middle of the box's column; None where no yellow is seen."""
    scale = run.session.scale
    shot = run.screenshot()
    x = window.x + round(scale * (layout.FRAME[0] + layout.BOX_COLUMN[0]
                                  + layout.BOX_COLUMN[1] / 2))
    first = window.y + round(scale * layout.FRAME[1])
    for y in range(first, first + round(scale * layout.FRAME[3])):
        if shot.pixel(x, y) == layout.YELLOW:
            return y - window.y
    return None


def check_box_moves(run, window, key, twips, what):
    """The key, typed on whatever has the focus, moves the box by so many twips."""
    before = poll("the yellow box", STEP_TIMEOUT, lambda: box_top(run, window))
    run.session.keys(key)
    step = twips * run.session.scale / layout.TWIPS_PER_PIXEL
    after = poll("%s to move the box" % key, STEP_TIMEOUT,
                 lambda: box_top(run, window) if box_top(run, window) != before else None)
    if abs(after - before - step) > 1:
        raise Failure("%s: %s: the box moved %d device pixels, not %.1f"
                      % (run.name, what, after - before, step))
    ok("%s: %s: the box moved %d device pixels" % (run.name, what, after - before))


def await_window(run, title, size, what, centred, timeout=STEP_TIMEOUT):
    """The window drawn at the session's scale, centred in the work area where the program
    places its windows (through XWayland), as near the middle as the shell lets an X11 window
    lie."""
    if centred:
        return await_scaled(run, title, size, what, timeout, step=run.session.x11_place_step)
    window = run.await_window(title, timeout)
    # The shell shows a window first in the work area's corner, and places it up to a second
    # later: it is placed once it has stayed put for a second.
    seen = []

    def settled():
        seen.append(run.session.window(window.id))
        last = seen[-SETTLE_LOOKS:]
        same = len(last) == SETTLE_LOOKS and None not in last and len(
            {w.frame for w in last}) == 1
        return last[-1] if same else None

    window = poll("%s to stay where the shell placed it" % what, STEP_TIMEOUT, settled,
                  interval=0.25)
    expected = tuple(side * run.session.scale for side in size)
    if (window.width, window.height) != expected:
        raise Failure("%s: %s has a client area of %d x %d device pixels, not %d x %d"
                      % (run.name, what, window.width, window.height, *expected))
    ok("%s: %s opens where the shell places it, %r" % (run.name, what, window.frame))
    return window


def open_help(run, picture, what, centred, game_shown):
    """The help window, with its picture checked where it is drawn at its own size."""
    if run.session.scale == 1:
        if not centred:  # looked at once the shell has placed it
            await_window(run, "Help", layout.HELP_CLIENT_SIZE, what, centred)
        return await_help(run, picture, game_shown, timeout=STEP_TIMEOUT,
                          centred="frame" if centred else None, title_bar=centred)
    return await_window(run, "Help", layout.HELP_CLIENT_SIZE, what, centred)


def check_title_bar(run, window, what, name):
    """Natively, the program's own title bar: the bar's colour all along, but for the title in
    its middle half and a close box at its right end (a cross), so no other button."""
    scale = run.session.scale
    bar = TITLE_BAR * scale
    shot = run.screenshot()
    x, y, width = window.frame[0], window.frame[1], window.frame[2]
    run.save("%s-title-bar" % name, shot.crop((x, y, width, bar)))
    # The close box fills the bar's right end, a square: its cross is dark in all four quarters.
    dark = [(px - (x + width - bar), py - y) for py in range(y, y + bar - scale)
            for px in range(x + width - bar, x + width) if sum(shot.pixel(px, py)) / 3 < 128]
    quarters = {(dx < bar // 2, dy < bar // 2) for dx, dy in dark}
    if len(dark) < 6 * scale or len(quarters) < 4:
        raise Failure("%s: %s: no close box's cross at the right end of the title bar (%d dark"
                      " pixels)" % (run.name, what, len(dark)))
    others = [(px, py) for py in range(y, y + bar - scale)  # above the bar's bottom edge
              for px in list(range(x, x + width // 4)) + list(range(x + width * 3 // 4,
                                                                      x + width - bar))
              if max(abs(c - BAR_COLOUR) for c in shot.pixel(px, py)) > 8]
    if others:
        raise Failure("%s: %s: the title bar shows more than its title and a close box (%d"
                      " pixels not the bar's colour, first at %r)"
                      % (run.name, what, len(others), others[0]))
    ok("%s: %s has the program's own title bar: its title and a close box alone" % (run.name, what))


def drag_aside(run, window):
    """Natively, the player drags the game window by the program's own title bar (at a quarter
    of its width, clear of the title and the close box) to the top-left corner of the work area,
    before F1: the shell moves it there. Returns the window where it now is."""
    session = run.session
    x, y = session.work_area()[:2]
    grip = (window.frame[0] + window.frame[2] // 4,
            window.frame[1] + TITLE_BAR * session.scale // 2)
    to = (grip[0] + x - window.frame[0], grip[1] + y - window.frame[1])

    def arrived():
        now = session.window(window.id)
        return now if now is not None and now.frame[:2] == (x, y) else None

    try:
        moved = session.drag(grip, to, arrived)
    except Failure as failure:
        now = session.window(window.id)
        raise Failure("%s: a drag on the game window's title bar left it at %r, not at %r (%s)"
                      % (run.name, now and now.frame[:2], (x, y), failure)) from None
    ok("%s: a drag on its own title bar moves the game window, to %r" % (run.name, moved.frame))
    return moved


def check_own_window(run, game, help_window):
    """The help window at F1 is a window of its own: not attached to the game window, which is
    not dimmed, and it moves alone."""
    session = run.session
    if session.attached(help_window.id):
        raise Failure("%s: the shell attached the help window to the game window" % run.name)
    if session.dimmed(game.id):
        raise Failure("%s: the shell dimmed the game window behind the help window" % run.name)
    x, y = help_window.frame[:2]
    game_frame = session.window(game.id).frame
    session.move(help_window.id, x + 40, y + 40)

    def moved():
        now = session.window(help_window.id)
        return now if now is not None and now.frame[:2] != (x, y) else None

    moved = poll("the help window to move", STEP_TIMEOUT, moved)
    if session.window(game.id).frame != game_frame:
        raise Failure("%s: the game window moved with the help window" % run.name)
    ok("%s: the help window at F1 is a window of its own: not attached, the game window not"
       " dimmed, and it moves alone (to %r)" % (run.name, moved.frame[:2]))


def await_shown_afresh(run, game):
    """Natively, the shell minimises the game window without a word to the program, which
    brings it back once it has gone undrawn without the keyboard for a second: shown afresh,
    which makes it a new window to the shell, placed anew. Returns it as shown then."""
    session = run.session
    session.minimise(game.id)
    poll("the shell to minimise the game window", STEP_TIMEOUT,
         lambda: True if game.id not in session.visible_windows("Korravane") else None,
         interval=0.05)
    back = await_window(run, "Korravane", layout.GAME_CLIENT_SIZE,
                        "the game window back from a minimise", centred=False)
    if back.id == game.id:
        raise Failure("%s: the game window stayed minimised" % run.name)
    ok("%s: the game window comes back when minimised" % run.name)
    return back


def check_red_box_behind(run, game, box):
    """The box that crashed shows red behind the Game Over box, as tall as the box, though the
    shell may darken it."""
    scale = run.session.scale
    shot = run.screenshot()
    x = game.x + round(scale * (layout.FRAME[0] + layout.BOX_COLUMN[0]
                                + layout.BOX_COLUMN[1] / 2))
    first = game.y + round(scale * layout.FRAME[1])
    longest = rows = 0
    for y in range(first, first + round(scale * layout.FRAME[3])):
        red, green, blue = shot.pixel(x, y)
        rows = rows + 1 if red >= 96 and green < red / 4 and blue < red / 4 else 0
        longest = max(longest, rows)
    run.save("game-over", shot.crop(game.frame))
    if longest < scale * layout.box_rect(0)[3] - 1:
        raise Failure("%s: no red box behind the Game Over box (%d red rows)" % (run.name, longest))
    ok("%s: the crashed box shows red behind the Game Over box" % run.name)


def play(session, binary, picture, recorder, native):
    name = "scale-%d-%s" % (session.scale, "native" if native else "xwayland")
    centred = not native
    session.native(native)
    with Run(session, binary, recorder, name) as run:
        help_window = open_help(run, picture, "the startup help window", centred, False)
        if native:
            check_title_bar(run, help_window, "the help window", "help")
        session.keys("Return")
        poll("the help window to close at Return", STEP_TIMEOUT,
             lambda: run.gone("Help"))
        game = await_window(run, "Korravane", layout.GAME_CLIENT_SIZE, "the game window", centred)
        if native:
            check_title_bar(run, game, "the game window", "game")
        check_box_moves(run, game, "Down", DOWN, "Down")
        check_box_moves(run, game, "Up", UP, "Up")
        game = drag_aside(run, game) if native else move_aside(run, game)
        session.keys("F1")
        help_window = open_help(run, picture, "the help window at F1", centred, True)
        check_own_window(run, game, help_window)
        session.keys("space")
        poll("the help window to close at Space", STEP_TIMEOUT,
             lambda: run.gone("Help"))
        # The help window as the shell leaves it: natively it first shows in the work area's
        # corner, over the game window, and the playfield under that first place would be left
        # out of the look that sees the ceiling move again.
        check_pause_kept_in_front(run, game, lambda: await_window(
            run, "Help", layout.HELP_CLIENT_SIZE, "the help window at F1", centred))
        if native:
            game = await_shown_afresh(run, game)
        else:
            await_back(run, game.id, "the game window")
        check_box_moves(run, game, "Down", DOWN, "Down after the game window came back")
        box = fly_into_the_ceiling(run, game)
        check_over(run, box, game, placed=not native)
        check_red_box_behind(run, game, box)
        if native:
            check_title_bar(run, session.window(box), "the Game Over box", "game-over")
        # The player clicks the box first: a key still typed on the game window as the box
        # opens can keep the shell from giving the box the keyboard (GNOME's focus-stealing
        # prevention), as the other window managers' tests click it too.
        session.activate(box)
        session.keys("Return")
        run.await_exit()


def main():
    args = script_arguments(__doc__, scales=(1, 2), native_scales=True)

    def checks(recorder, sessions):
        check_tools(GNOME_TOOLS + ["tesseract"])
        picture = Image.from_file(args.help_picture)
        for scale in args.scales:
            logs = os.path.join(recorder.folder, "gnome-shell-scale-%d" % scale)
            os.makedirs(logs)
            session = GnomeSession(logs, scale)
            sessions.append(session)
            ok("GNOME Shell at scale %d, %d x %d, work area %r, XWayland on %s"
               % (scale, session.width, session.height, session.work_area(), session.x_display))
            for native in (False, True):
                if native and scale not in args.native_scales:
                    print("note: scale %d natively is left out (--native-scales)" % scale,
                          flush=True)
                    continue
                play(session, args.binary, picture, recorder, native)
            session.close()

    return run_checks(args.artifacts, "GNOME Shell", checks)


if __name__ == "__main__":
    sys.exit(main())
