"""Playing: Down and Up, the F1 pause, and crashes into the ceiling until the game is over."""

import re
import time

import layout
import looks
from pixels import Image
from program import STEP_TIMEOUT, ok
from startup import await_help, look, press_close
from session import Failure, poll

# Seven crashes come at one a tick at best, about one in two ticks in practice.
CRASHES_TIMEOUT = 150
# How long the paused ceiling is watched: more than two tick intervals.
FREEZE_WATCH = 2.5
# A crash holds the game this long before the labels are rewritten, so two crashes reach the
# chances label at least this far apart.
CRASH_PAUSE = 0.25
# A window manager minimises (or refuses to) within milliseconds, and the program brings the
# window straight back; a window that stayed minimised shows it after this pause.
MINIMISE_SETTLE = 0.5


def await_box(run, window, top, what):
    """Waits for the yellow box to be at the given Top, to the session's tolerance."""
    expected = layout.box_rect(top)
    seen = []

    def there():
        view = look(run, window)
        seen[:] = [looks.yellow_box(view.frame)]
        return view if looks.near(seen[0], expected, run.session.tolerance) else None

    try:
        view = poll(what, STEP_TIMEOUT, there)
    except Failure:
        raise Failure("%s: %s: box expected at %r, seen at %r" % (run.name, what, expected, seen))
    run.save("box-at-%d" % top, view.frame)
    ok("%s: %s: the box is at frame pixels %r (Top %d twips)" % (run.name, what, seen[0], top))
    return view


def check_down_and_up(run, window):
    run.session.activate(window.id)
    run.session.keys("Down")
    after_down = layout.BOX_OPENING_TOP + 200
    await_box(run, window, after_down, "Down moves the box 200 twips down")
    run.session.keys("Up")
    await_box(run, window, after_down - 100, "Up moves the box 100 twips up")


def move_aside(run, window):
    """Moves the game window out of the middle of the screen, to the top-left corner of its work
    area, as a player may drag it before pressing F1; returns the window where it now is. The
    move is asked for again until it holds: a compositor may still be placing a window it has
    just shown (KWin)."""
    corner = run.session.work_area()[:2]
    run.session.move(window.id, *corner)

    def aside():
        now = run.session.window(window.id)
        if now is not None:
            dx, dy = looks.off_centre(now.frame, run.session.work_area())
            if abs(dx) > 100 and abs(dy) > 50:
                return now
        run.session.move(window.id, *corner)
        return None

    moved = poll("the game window to be moved aside", STEP_TIMEOUT, aside, interval=0.2)
    ok("%s: the game window moved aside to %r" % (run.name, moved.frame))
    return moved


def uncovered(view, cover):
    """The game frame with the part under another window (given in screen pixels) blacked
    out, so that only what the player can see is compared."""
    frame = view.frame
    fx, fy = layout.within(view.window.client, layout.FRAME)[:2]
    cx, cy, cw, ch = cover
    data = bytearray(frame.data)
    for y in range(max(0, cy - fy), min(frame.height, cy - fy + ch)):
        x0, x1 = max(0, cx - fx), min(frame.width, cx - fx + cw)
        if x0 < x1:
            start = (y * frame.width + x0) * 3
            data[start : start + (x1 - x0) * 3] = bytes((x1 - x0) * 3)
    return Image(frame.width, frame.height, data)


def pause(run, window, open_help):
    """F1 on the game window; returns the help window that open_help awaits, and the paused
    playfield once it stands still."""
    run.session.activate(window.id)
    run.session.keys("F1")
    help_window = open_help()
    previous = [None]

    def still():
        current = uncovered(look(run, window), help_window.frame)
        same = current == previous[0]
        previous[0] = current
        return current if same else None

    return help_window, poll("the paused playfield to stand still", STEP_TIMEOUT, still,
                             interval=0.2)


def resume(run, window, help_window, paused, way):
    """Presses Close the given way; the help window goes and the ceiling moves again."""
    press_close(run, help_window, way)
    poll("the help window to close after Close by %s" % way, STEP_TIMEOUT,
         lambda: run.gone("Help"))

    def moving():
        now = uncovered(look(run, window), help_window.frame)
        return now if now != paused else None

    moved = poll("the ceiling to move again after Close by %s" % way, STEP_TIMEOUT, moving,
                 interval=0.2)
    run.save("resumed-by-" + way, moved)
    ok("%s: Close pressed by %s resumes the game: the ceiling moves again" % (run.name, way))


def check_pause(run, window, picture, way="click", centred="frame", title_bar=True):
    """F1 opens the help window, centred on the screen, and the ceiling stands still; neither
    Escape nor the game window's close box ends the pause; Close, pressed the given way, sets
    the game going again. centred and title_bar as for await_help."""
    help_window, first = pause(
        run, window, lambda: await_help(run, picture, game_shown=True, timeout=STEP_TIMEOUT,
                                        centred=centred, title_bar=title_bar))
    # While the help window is open the game window cannot be closed: the request is ignored.
    run.session.close_by_window_manager(window.id)
    # Close is neither the default nor the cancel button: Escape leaves the help window open.
    run.session.activate(help_window.id)
    run.session.keys("Escape")
    time.sleep(FREEZE_WATCH)  # the span over which the pause must hold, not a wait for a state
    if run.one_window("Korravane") != window.id:
        raise Failure("%s: the game window closed while the help window was open" % run.name)
    if run.one_window("Help") != help_window.id:
        raise Failure("%s: the help window closed on Escape" % run.name)
    second = uncovered(look(run, window), help_window.frame)
    run.save("paused-first", first)
    run.save("paused-second", second)
    if second != first:
        raise Failure("%s: the playfield moved during the F1 pause" % run.name)
    ok("%s: F1 shows the help window; the playfield stands still for %g s, the game window"
       " refuses to close and Escape leaves the help window open" % (run.name, FREEZE_WATCH))
    resume(run, window, help_window, first, way)


def check_pause_kept_in_front(run, window, open_help):
    """F1, and then the player brings the game window to the front (a click on it), as every
    desktop lets them, the help window naming no owner: the help window comes back in front of
    it with the keyboard, so Space, typed on whatever has the keyboard, presses Close and the
    game goes on."""
    session = run.session
    help_window, paused = pause(run, window, open_help)
    session.bring_to_front(window.id)

    def help_in_front():
        shown = session.visible_windows("Help")
        if len(shown) != 1 or not session.focused(shown[0]):
            return None
        order = session.stacking()
        return shown[0] if order.index(shown[0]) > order.index(window.id) else None

    poll("the help window back in front of the game window, with the keyboard", STEP_TIMEOUT,
         help_in_front)
    ok("%s: the game window brought to the front during the pause: the help window comes back"
       " in front of it with the keyboard" % run.name)
    session.keys("space")
    poll("the help window to close at Space", STEP_TIMEOUT,
         lambda: run.gone("Help"))

    def moving():
        return True if uncovered(look(run, window), help_window.frame) != paused else None

    poll("the ceiling to move again after Space", STEP_TIMEOUT, moving, interval=0.2)
    ok("%s: Space presses Close and the game goes on" % run.name)


def check_pause_ended_by_key(run, window, key):
    """F1 once more, and Close pressed by a key this time."""
    help_window, paused = pause(run, window, lambda: run.await_window("Help", STEP_TIMEOUT))
    resume(run, window, help_window, paused, key)


class CrashWatch:
    """Flies the box into the ceiling again and again, and keeps every new look of the chances
    label. Reading the labels waits until the game is over, so that looks come often enough
    to see each crash."""

    def __init__(self, run, window):
        self.run = run
        self.window = window
        self.label = None
        self.seen_at = time.monotonic()
        self.changes = []  # (seconds since the look before, the label, the playfield)
        self.typist = None

    def fly_up(self):
        # Up until the ceiling blocks the box: 47 presses lift it from the floor to the top.
        if self.typist is None or self.typist.poll() is not None:
            self.typist = self.run.session.keys_async(*["Up"] * 48)

    def stop_flying(self):
        if self.typist is not None:
            self.typist.wait(timeout=STEP_TIMEOUT)

    def keep_label(self, view):
        gap = view.taken_at - self.seen_at
        self.seen_at = view.taken_at
        label = view.labels[1]
        if label != self.label:
            self.label = label
            self.changes.append((gap, label, view.frame))

    def game_over(self):
        self.fly_up()
        ids = self.run.session.visible_windows("Game Over")
        if ids:
            return ids[0]
        self.look_at_label()
        return None

    def look_at_label(self):
        view = look(self.run, self.window)
        # The message box may have opened over the label as the look was taken (where the
        # window manager puts it there): then the look is left out.
        if self.run.session.visible_windows("Game Over"):
            return
        self.keep_label(view)


def chances_seen(run, changes):
    """The values the chances label showed, in order. Each must be lower than the one before;
    a value may be missing only where the looks were far enough apart for two crashes to fall
    between them."""
    values = []
    for gap, label, frame in changes:
        text = looks.text_in(label, run.recorder, run.name + "-chances")
        value = looks.chances_shown(text)
        if value is None:
            raise Failure("%s: the chances label reads %r" % (run.name, text))
        if values and (value >= values[-1] or (value < values[-1] - 1 and gap < CRASH_PAUSE)):
            raise Failure(
                "%s: the chances label went from %d to %d" % (run.name, values[-1], value)
            )
        if values:
            run.save("crash-%d" % value, frame)
        values.append(value)
    return values


def check_crashes(run, window):
    run.session.activate(window.id)
    watch = CrashWatch(run, window)
    box = poll("the game to end in crashes", CRASHES_TIMEOUT, watch.game_over, interval=0.02)
    watch.stop_flying()
    values = chances_seen(run, watch.changes)
    if values[0] != 6 or values[-1] != 0:
        raise Failure("%s: the chances label showed %r before the game ended" % (run.name, values))
    ok("%s: each crash took a chance: the label showed %r, and the next crash ended the game"
       % (run.name, values))
    return box


def check_game_over(run, window, box_id):
    box = poll("the message box to be framed", STEP_TIMEOUT, lambda: run.session.window(box_id))
    title = run.session.title(box_id)
    if title != "Game Over":
        raise Failure("%s: the message box is titled %r" % (run.name, title))
    seen = []

    def final_score():
        view = look(run, window)
        message = view.shot.crop(box.client)
        seen[:] = [looks.text_in(message, run.recorder, run.name + "-game-over", lines=True)]
        match = re.search(r"You have scored (\S+) points", seen[0])
        return view if match and looks.as_number(match.group(1)) == 0 else None

    try:
        view = poll("the final score in the message box", STEP_TIMEOUT, final_score, interval=0.5)
    except Failure:
        raise Failure("%s: the message box reads %r" % (run.name, seen))
    ok("%s: a message box titled 'Game Over' reads 'You have scored 0 points'" % run.name)
    check_red_box(run, view, box)
    run.session.activate(box_id)
    run.session.keys("Return")
    run.await_exit()


def check_red_box(run, view, box):
    """The box stays red where it crashed while the message is open: the rows red across the
    box's width (but for the session's tolerance at its edges) are as many as the box is high."""
    tolerance = run.session.tolerance
    x, width = layout.span(layout.BOX_LEFT, layout.BOX_WIDTH)
    frame = uncovered(view, box.frame)
    run.save("game-over", frame)
    rows = looks.red_box_rows(frame, x + tolerance, width - 2 * tolerance)
    if rows < layout.box_rect(0)[3] - tolerance:
        raise Failure("%s: no red box behind the Game Over message (%d rows red)"
                      % (run.name, rows))
    ok("%s: the crashed box shows red behind the message" % run.name)


def await_back(run, wid, what):
    """Minimises the window as a minimise button or a taskbar does, and waits for it to be shown
    again; returns it as shown then. Where the session counts a window shown afresh as a new
    one (session.reshown_anew: KWin), it is looked for by its title."""
    session = run.session
    title = session.title(wid)
    session.minimise(wid)
    time.sleep(MINIMISE_SETTLE)

    def back():
        if session.reshown_anew:
            return run.one_window(title)
        shown = session.visible_windows(title)
        return wid if wid in shown and session.minimised(wid) is False else None

    wid = poll("%s to come back from being minimised" % what, STEP_TIMEOUT, back)
    window = poll("%s to be framed again" % what, STEP_TIMEOUT, lambda: session.window(wid))
    ok("%s: %s comes straight back when minimised" % (run.name, what))
    return window


def check_keys_after_minimise(run, window):
    """The game window, back from being minimised, has the keyboard: Down, pressed on whatever
    has the focus, moves the box."""
    run.session.activate(window.id)
    await_back(run, window.id, "the game window")
    run.session.keys("Down")
    await_box(run, window, layout.BOX_OPENING_TOP + 200,
              "Down, pressed after the game window came back, moves the box")


def fly_into_the_ceiling(run, window):
    """Up, again and again, until a crash with no chance left ends the game; the Game Over box's
    id."""
    run.session.activate(window.id)
    typist = [None]

    def game_over():
        if typist[0] is None or typist[0].poll() is not None:
            typist[0] = run.session.keys_async(*["Up"] * 48)
        ids = run.session.visible_windows("Game Over")
        return ids[0] if ids else None

    box = poll("the game to end in crashes", CRASHES_TIMEOUT, game_over, interval=0.05)
    typist[0].wait(timeout=STEP_TIMEOUT)
    ok("%s: flying into the ceiling ends the game" % run.name)
    return box


def check_over(run, box_id, game, placed=True):
    """The message box opens over the game window: its middle lies on the game window, and it is
    stacked above it. placed=False where the compositor places it as it likes: above it in the
    stacking order, wherever it lies."""
    box = poll("the Game Over box to be framed", STEP_TIMEOUT, lambda: run.session.window(box_id))
    x, y, width, height = box.frame
    gx, gy, gwidth, gheight = game.frame
    middle = (x + width / 2, y + height / 2)
    if placed and not (gx <= middle[0] < gx + gwidth and gy <= middle[1] < gy + gheight):
        raise Failure("%s: the Game Over box %r opens beside the game window %r"
                      % (run.name, box.frame, game.frame))
    order = run.session.stacking()
    if order.index(box_id) < order.index(game.id):
        raise Failure("%s: the Game Over box is stacked below the game window" % run.name)
    ok("%s: the Game Over box opens %s the game window (%r, the game window %r)"
       % (run.name, "over" if placed else "in front of", box.frame, game.frame))
