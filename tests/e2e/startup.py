"""The start of the game: the help window, its Close button, the game window's opening and
the first tick."""

import re
import time

import layout
import looks
from pixels import Image
from program import START_TIMEOUT, STEP_TIMEOUT, Run, ok
from session import Failure, poll

TICK_SECONDS = 1.0
OPENING_ATTEMPTS = 3
# A window whose frame the window manager tells only once it has drawn it is centred again then,
# within milliseconds; a slow machine may take longer, and a window that never gets there fails.
PLACEMENT_TIMEOUT = 5


class Inconclusive(Exception):
    """The opening was seen too late to tell whether the first tick had come."""


def check_centred(run, window, what, part="frame", exact=True, step=1):
    """The window's frame, or its "client" area, lies in the middle of the screen's work area
    (what the desktop's panels leave free), to the device pixel, once the program has had the
    time to place it; returns the window as placed. A window the compositor centres (its client
    area on sway, any window natively on KWin) need not be centred exactly, and one the window
    manager places only every step device pixels lies on the last such pixel before the middle
    (looks.centred)."""
    session = run.session
    area = session.work_area()
    seen = []

    def centred():
        now = session.window(window.id)
        if now is None:
            return None
        rect = now.frame if part == "frame" else now.client
        seen[:] = [rect, *looks.off_centre(rect, area)]
        return now if looks.centred(rect, area, exact, step) else None

    try:
        placed = poll("%s to be centred" % what, PLACEMENT_TIMEOUT, centred, interval=0.02)
    except Failure:
        raise Failure("%s: %s is not centred: %s %r is %.1f, %.1f px off the middle of %r"
                      % (run.name, what, part, seen[0], seen[1], seen[2], area))
    ok("%s: %s is centred (%s %r, %.1f, %.1f px off)" % (run.name, what, part, *seen))
    return placed


def await_scaled(run, title, size, what, timeout=STEP_TIMEOUT, step=1):
    """Waits for a window drawn at the session's scale and checks its size and its place (step
    as for check_centred)."""
    wid = run.await_window(title, timeout).id
    scale = run.session.scale
    # The toolkit rounds a half up.
    expected = (int(size[0] * scale + 0.5), int(size[1] * scale + 0.5))
    # At a fractional ratio the toolkit asks for resizing steps of 2 device pixels, and some
    # window managers round the size to them.
    allowed = 0 if scale == int(scale) else 1
    seen = []

    def sized():
        # mutter at scale 2 frames a window twice, with a title bar of 37 and then of 74 device
        # pixels, and may report the client area between the two framings.
        seen[:] = [run.session.window(wid)]
        window = seen[0]
        return window if window is not None and abs(window.width - expected[0]) <= allowed \
            and abs(window.height - expected[1]) <= allowed else None

    try:
        window = poll("%s to be framed at its size" % what, PLACEMENT_TIMEOUT, sized,
                      interval=0.05)
    except Failure:
        window = seen[0]
        raise Failure("%s: %s has a client area of %s device pixels, not %d x %d"
                      % (run.name, what, "%d x %d" % (window.width, window.height)
                         if window else "none", *expected))
    return check_centred(run, window, what, step=step)


def check_client_size(run, window, size, what):
    if (window.width, window.height) != size:
        raise Failure(
            "%s: %s has a client area of %d x %d px, not %d x %d"
            % (run.name, what, window.width, window.height, size[0], size[1])
        )
    ok("%s: %s has a client area of %d x %d px" % (run.name, what, size[0], size[1]))


def check_title_bar(run, window, shot, what, name):
    """The title bar offers the close box and no maximise. Openbox still offers minimise: it
    ignores the Motif hints for single buttons, and no other hint that keeps the window's
    taskbar entry takes it away (see docs/title-bars.md)."""
    run.save("title-bar-" + name, shot.crop((window.frame[0], window.frame[1], window.frame[2], window.top)))
    offered = run.session.allowed_actions(window.id)
    if "CLOSE" not in offered or offered & {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}:
        raise Failure("%s: the window manager offers %s for %s"
                      % (run.name, sorted(offered), what))
    ok("%s: %s can be closed, not maximised or resized (offered: %s)"
       % (run.name, what, ", ".join(sorted(offered))))


def await_help(run, picture, game_shown, timeout=START_TIMEOUT, centred="frame", title_bar=True,
               exact=None):
    """Waits for the help window, checks what it shows and returns it. It must be centred, its
    "frame" and all, or its "client" area alone (where the compositor centres it, sway); where
    it may lie anywhere (where the compositor places it as it likes), centred=None. A frame is
    centred exactly unless exact=False (where the session's coordinates are coarser than the
    program's device pixels, whose exact place a test checks itself).
    title_bar=False leaves out what the title bar offers, for a window manager that does not say
    (twm)."""
    window = run.await_window("Help", timeout)
    titles = []

    def titled():
        # KWin adds "(Not Responding)" to the title while a program, busy starting on a loaded
        # machine, has not yet answered its ping.
        titles[:] = [run.session.title(window.id)]
        return True if titles[0] == "Help" else None

    try:
        poll("the help window's title", STEP_TIMEOUT, titled, interval=0.1)
    except Failure:
        raise Failure("%s: the help window is titled %r" % (run.name, titles[0]))
    check_client_size(run, window, layout.HELP_CLIENT_SIZE, "the help window")
    if centred:
        window = check_centred(run, window, "the help window", part=centred,
                               exact=centred == "frame" if exact is None else exact)

    def painted():
        shot = run.screenshot()
        client = shot.crop(window.client)
        mismatch = looks.picture_mismatch(client, picture, layout.CLOSE_BUTTON)
        return (shot, client) if mismatch == 0 else None

    try:
        shot, client = poll("the help picture, drawn at its own size", STEP_TIMEOUT, painted)
    except Failure as missed:
        raise Failure("%s; %s" % (missed, drawn_by_program(run, window, picture)))
    run.save("help", client)
    if centred and title_bar:
        check_title_bar(run, window, shot, "the help window", "help")
    ok("%s: the help window shows the help picture" % run.name)
    check_close_button(run, client, picture)
    if not game_shown and run.session.visible_windows("Korravane"):
        raise Failure("%s: the game window is shown together with the startup help" % run.name)
    if not game_shown:
        ok("%s: no game window is shown yet" % run.name)
    return window


def drawn_by_program(run, window, picture):
    """Whether the program itself drew the help picture into its window, told apart from what
    the screen shows (a compositing window manager puts the window's pixels on the screen),
    where the session can read them."""
    try:
        own = Image.from_ppm(run.session.screenshot(window.id))
    except NotImplementedError as cannot:
        return str(cannot)
    run.save("help-own-pixels", own)
    mismatch = looks.picture_mismatch(own, picture, layout.CLOSE_BUTTON)
    if mismatch == 0:
        return "the window's own pixels show it: the screen was not brought up to date"
    return "the window's own pixels differ from it in %d places too" % mismatch


def check_close_button(run, client, picture):
    button = client.crop(layout.CLOSE_BUTTON)
    underneath = picture.crop(layout.CLOSE_BUTTON)
    # The picture is plain white there; a button draws its dark edge and caption over it.
    dark = button.differing_pixels(underneath, tolerance=40)
    if dark < 2 * (button.width + button.height):
        raise Failure("%s: no button drawn where Close belongs" % run.name)
    # The caption only: OCR would read the button's edges as strokes.
    caption = button.crop((4, 3, button.width - 8, button.height - 6))
    text = looks.text_in(caption, run.recorder, run.name + "-close-button")
    if text != "Close":
        raise Failure("%s: the button reads %r, not 'Close'" % (run.name, text))
    ok("%s: the Close button is there and reads 'Close'" % run.name)


def click_close(run, help_window):
    x, y, width, height = layout.within(help_window.client, layout.CLOSE_BUTTON)
    run.session.click(x + width // 2, y + height // 2)


def press_close(run, help_window, way):
    """Presses Close as a player may: "click" on it, or a key ("Return", "KP_Enter") while it
    holds the focus, as it does whenever the help window is open."""
    if way == "click":
        click_close(run, help_window)
    else:
        run.session.activate(help_window.id)
        run.session.keys(way)


class GameView:
    """The game window and what its parts show in one screenshot."""

    def __init__(self, window, shot, taken_at):
        self.window = window
        self.shot = shot
        self.taken_at = taken_at

    def part(self, rect):
        return self.shot.crop(layout.within(self.window.client, rect))

    @property
    def frame(self):
        return self.part(layout.FRAME)

    @property
    def labels(self):
        return self.part(layout.SCORE_LABEL), self.part(layout.CHANCES_LABEL)


def look(run, window):
    shot = run.screenshot()
    return GameView(window, shot, time.monotonic())


def await_game(run, timeout=START_TIMEOUT, centred=True, title_bar=True, exact=True):
    """Waits for the game window to show its opening playfield (the box where it opens, to the
    session's tolerance); returns the first view of it. centred, title_bar and exact as for
    await_help."""
    window = run.await_window("Korravane", timeout)
    if centred:
        window = check_centred(run, window, "the game window", exact=exact)

    opening_box = layout.box_rect(layout.BOX_OPENING_TOP)

    def painted():
        view = look(run, window)
        return view if looks.near(looks.yellow_box(view.frame), opening_box,
                                  run.session.tolerance) else None

    view = poll("the game window to show the box at its opening place", STEP_TIMEOUT, painted)
    title = run.session.title(window.id)
    if title != "Korravane":
        raise Failure("%s: the game window is titled %r" % (run.name, title))
    check_client_size(run, window, layout.GAME_CLIENT_SIZE, "the game window")
    if centred and title_bar:
        check_title_bar(run, window, view.shot, "the game window", "game")
    return view


def read_labels(run, view, name):
    score, chances = view.labels
    return (looks.text_in(score, run.recorder, "%s-%s-score" % (run.name, name)),
            looks.text_in(chances, run.recorder, "%s-%s-chances" % (run.name, name)))


def check_opening_labels(run, view, clicked_at):
    """The labels of the first view must read their design captions. If they already show the
    tick's texts, that is a fault when the view was taken less than a tick after the click;
    later, the first tick may simply have come first."""
    texts = read_labels(run, view, "opening")
    seen_after = view.taken_at - clicked_at
    if texts == ("Score", "Chances remaining"):
        ok("%s: before the first tick the labels read 'Score' and 'Chances remaining' (seen "
           "%.2f s after Close)" % (run.name, seen_after))
        return
    if seen_after < TICK_SECONDS:
        raise Failure("%s: %.2f s after Close the labels read %r" % (run.name, seen_after, texts))
    raise Inconclusive("%s: the game window was first seen %.2f s after Close, reading %r"
                       % (run.name, seen_after, texts))


def open_game(run, picture, way):
    """Startup help, then its Close button pressed the given way: the game window's opening
    view."""
    help_window = await_help(run, picture, game_shown=False)
    pressed_at = time.monotonic()
    press_close(run, help_window, way)
    view = await_game(run)
    run.save("opening", view.frame)
    check_opening_labels(run, view, pressed_at)
    if run.session.visible_windows("Help"):
        raise Failure("%s: the help window is still shown after Close" % run.name)
    ok("%s: Close pressed by %s opens the game" % (run.name, way))
    return view


def launch_to_opening(session, binary, picture, recorder, name, way):
    """Starts the program and opens the game, pressing Close the given way; starts it again (a
    few times at most) when the machine was too slow to see the opening before the first
    tick."""
    for attempt in range(1, OPENING_ATTEMPTS + 1):
        run = Run(session, binary, recorder, "%s-%d" % (name, attempt))
        try:
            return run, open_game(run, picture, way)
        except Inconclusive as why:
            print("note: %s; starting again" % why, flush=True)
            run.stop()
        except BaseException:
            run.keep_last_look()
            run.stop()
            raise
    raise Failure("%s: the opening was never seen before the first tick" % name)


def await_tick(run, before):
    """Waits until both labels differ from the given view, then until they stay still (the
    two may reach the screen separately), and returns that view."""
    old_score, old_chances = before.labels

    def changed():
        view = look(run, before.window)
        score, chances = view.labels
        return view if score != old_score and chances != old_chances else None

    view = poll("the first tick to rewrite the labels", STEP_TIMEOUT, changed)

    def settled():
        again = look(run, before.window)
        nonlocal view
        same = again.labels == view.labels
        view = again
        return again if same else None

    return poll("the labels to settle", STEP_TIMEOUT, settled)


def check_first_tick(run, opening):
    return check_tick_texts(run, await_tick(run, opening))


def check_first_tick_after(run, opening, pressed_at):
    """The first tick's labels, from the game window's first view on: a view seen more than a
    tick after Close may show them already (a compositor that takes its time to show a new
    window); one seen sooner must read the design captions, and the tick is awaited."""
    try:
        check_opening_labels(run, opening, pressed_at)
    except Inconclusive as why:
        print("note: %s: the first tick came before the first view" % why, flush=True)
        return check_tick_texts(run, opening)
    return check_first_tick(run, opening)


def check_tick_texts(run, view):
    texts = read_labels(run, view, "first-tick")
    if texts != ("You have scored 0 points upto now", "6 chances remaining"):
        # OCR may read the digit 0 as the letter O; the number itself is checked below.
        score = re.fullmatch(r"You have scored (\S+) points upto now", texts[0])
        if not score or looks.as_number(score.group(1)) != 0 or looks.chances_shown(texts[1]) != 6:
            raise Failure("%s: after the first tick the labels read %r" % (run.name, texts))
    ok("%s: after the first tick the labels read %r" % (run.name, texts))
    return view
