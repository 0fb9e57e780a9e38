#!/usr/bin/env python3
"""Plays the real program in KDE Plasma's Wayland session: KWin's own compositor
(kwin_wayland) with XWayland, at scales 1 and 2, the game run natively on Wayland (what it
picks for itself in a Plasma session) and through XWayland (QT_QPA_PLATFORM=xcb, a player's
choice), there also with X11 programs scaling themselves at scale 2 (Plasma's "apply scaling
themselves"; KWin 6's default, where the xwayland run is that one). KWin 5.27 reports half the
title bar it draws round X11 windows then.

usage: kwin_wayland_test.py --binary PATH --help-picture PATH --artifacts DIR [--scales R ...]
                            [--ways native xwayland xwayland-scaling-itself]

Every key is pressed on whatever has the keyboard, through KWin's fake input, as a player's
keyboard sends it; nothing is activated by hand. In each run:
  - the startup help window opens centred, frame and all, to the device pixel, and shows the
    help picture and Close; natively at scale 2 it is drawn at the screen's resolution: the
    copy of the picture for that ratio, pixel for pixel, and not the 1x picture enlarged;
  - Return presses Close and the game window opens centred, with the box at its opening;
  - the game window, minimised, comes back with the keyboard: Down moves the box; Up too;
  - the game window moved aside to the top-left corner, F1 opens the help window centred on
    the screen all the same, and Space presses its Close: the game goes on;
  - flying into the ceiling ends the game: the Game Over box opens over the game window and
    in front of it, with the crashed box red behind it; Return ends the program with status 0
    and nothing is left running.
Through XWayland at scale 2, KWin 5 has the program draw at 1x and enlarges it, as Plasma 5
does by default with X11 programs; the checks then read what the program drew, at the output's
logical size. KWin 6 has X11 programs scale themselves, as Plasma 6 does by default: there the
picture must be drawn at the screen's resolution through XWayland too.
A session that cannot start fails the test, naming what is missing.

Environment: KORRAVANE_E2E_KEEP=1 keeps the screenshots of a run that passed too.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import layout
import looks
from pixels import Image
from program import STEP_TIMEOUT, Run, ok, run_checks
from startup import await_game, await_help, look
from play import (await_back, await_box, check_over, check_red_box, fly_into_the_ceiling,
                  move_aside)
from session import Failure, poll
from kwin_session import LOGICAL_HEIGHT, LOGICAL_WIDTH, KWinSession

# Through XWayland in a session where X11 programs scale themselves.
SCALING_ITSELF = "xwayland-scaling-itself"
WAYS = ["native", "xwayland", SCALING_ITSELF]


class LogicalScreen:
    """The session as the checks shared with the X11 tests see it: the screen, the windows and
    the screenshots in logical pixels, which at scale 1 are the device pixels. At scale 2 a
    native window is drawn at device pixels, every other one of which is kept, and so is an X11
    one where X11 programs scale themselves (KWin 6). Where KWin enlarges what X11 programs draw
    at 1x (KWin 5), the screenshot is put together from what the program drew, read from
    XWayland, window by window from the bottom of the stack."""

    def __init__(self, session, native):
        self.session = session
        self.native = native
        self.at_device_pixels = native or session.x11_ratio == session.scale
        self.scale = 1
        self.width, self.height = LOGICAL_WIDTH, LOGICAL_HEIGHT
        # Drawn at 2 device pixels to the logical one, an edge falls on the device pixel nearest
        # its place in twips, which may be the odd one beside the even one kept.
        self.tolerance = 1 if self.at_device_pixels and session.scale == 2 else 0

    def __getattr__(self, name):
        return getattr(self.session, name)

    def window(self, wid):
        return self.session.window(wid, device_pixels=False)

    def work_area(self):
        return (0, 0, self.width, self.height)

    def move(self, wid, x, y):
        self.session.move(wid, x * self.session.scale, y * self.session.scale)

    def screenshot(self, window=None):
        if window is not None or self.session.scale == 1:
            return self.session.screenshot(window)
        if self.at_device_pixels:
            return self._halved_window_by_window().to_ppm()
        screen = Image(self.width, self.height, bytes(self.width * self.height * 3))
        for wid in self.session.stacking():
            window = self.window(wid)
            if window is not None:
                shot = self.session.tool(["import", "-silent", "-window", str(self.x11_id(wid)),
                                          "-depth", "8", "ppm:-"], binary=True)
                screen = screen.pasted(Image.from_ppm(shot), window.client[:2])
        return screen.to_ppm()


    def _halved_window_by_window(self):
        """The screen at every other device pixel, each window's client area counted from its
        own first device pixel: the program puts a window on the exact device pixel, an odd one
        as often as not, where the screen's every other pixel would be the window's other
        half."""
        device = Image.from_ppm(self.session.screenshot())
        screen = device.halved()
        for wid in self.session.stacking():
            placed, logical = self.session.window(wid), self.window(wid)
            if placed is None or logical is None:
                continue
            try:
                client = device.crop(placed.client)
            except ValueError:
                continue  # partly off the screen: as the whole screen's halving has it
            screen = screen.pasted(client.halved(), logical.client[:2])
        return screen


def check_platform(run, window, what):
    on_x11 = run.session.runs_on_x11(window.id)
    if on_x11 == run.session.native:
        raise Failure("%s: %s runs %s" % (run.name, what,
                                          "through XWayland" if on_x11 else "natively"))
    ok("%s: %s runs %s" % (run.name, what, "natively on Wayland" if run.session.native
                            else "through XWayland"))


def program_places_by_device_pixels(screen):
    """Whether the program places its windows by device pixels: through XWayland, where X11
    programs scale themselves (KWin 6). Natively KWin places them; where it enlarges what X11
    programs draw at 1x (KWin 5), the program's pixels are two device pixels wide, and its
    exact place is checked in them (check_centred)."""
    return not screen.native and screen.at_device_pixels


def exact_in_logical_pixels(run):
    """Whether a window's place, read in logical pixels, is exact: not where KWin places it
    (natively), nor where the program places it by device pixels, half a logical pixel apart
    at scale 2 (check_centred_to_the_device_pixel checks that place exactly)."""
    return not run.session.native and not program_places_by_device_pixels(run.session)


def check_centred_to_the_device_pixel(run, wid, what):
    """The frame's middle lies on the screen's, exactly where the program places the window by
    device pixels, within a device pixel otherwise."""
    session = run.session.session
    window = session.window(wid)
    area = session.work_area()
    dx, dy = looks.off_centre(window.frame, area)
    if not looks.centred(window.frame, area, exact=program_places_by_device_pixels(run.session)):
        raise Failure("%s: %s's frame %r is %.1f, %.1f device pixels off the middle of %r"
                      % (run.name, what, window.frame, dx, dy, area))
    ok("%s: %s is centred to the device pixel (frame %r)" % (run.name, what, window.frame))


def check_drawn_at_screen_resolution(run, wid, picture_2x, picture):
    """At scale 2 the help window shows the picture's copy for that ratio, pixel for pixel. A
    window drawn at 1x and enlarged by KWin shows the 1x picture enlarged instead, which
    differs from that copy in a third of its pixels, around every letter."""
    session = run.session.session
    window = session.window(wid)
    client = Image.from_ppm(session.screenshot()).crop(window.client)
    run.save("help-device-pixels", client)
    whole = (0, 0, client.width, client.height)
    button = tuple(2 * v for v in layout.CLOSE_BUTTON)
    differing = client.differing_pixels(picture_2x.crop(whole), tolerance=2, skip=button)
    enlarged = client.differing_pixels(picture.doubled().crop(whole), tolerance=2, skip=button)
    if differing:
        raise Failure("%s: the help window is not drawn at the screen's resolution: %d pixels "
                      "differ from the picture for scale 2, %d from the 1x picture enlarged"
                      % (run.name, differing, enlarged))
    ok("%s: the help window is drawn at the screen's resolution: the picture for scale 2 pixel "
       "for pixel (%d pixels differ from the 1x picture enlarged)" % (run.name, enlarged))


def play(session, way, binary, pictures, recorder):
    native = way == "native"
    screen = LogicalScreen(session, native)
    at_2x = screen.at_device_pixels and session.scale == 2
    picture = pictures["2x-halved"] if at_2x else pictures["1x"]
    env = dict(session.env) if native else dict(session.env, QT_QPA_PLATFORM="xcb")
    name = "%s-scale-%g" % (way, session.scale)
    if not native and session.scale != 1 and x11_scales_itself(session):
        name = "%s-scale-%g" % (SCALING_ITSELF, session.scale)
    with Run(screen, binary, recorder, name, env=env) as run:
        help_window = await_help(run, picture, game_shown=False, title_bar=False,
                                 exact=exact_in_logical_pixels(run))
        check_platform(run, help_window, "the help window")
        check_centred_to_the_device_pixel(run, help_window.id, "the startup help window")
        if at_2x:
            check_drawn_at_screen_resolution(run, help_window.id, pictures["2x"],
                                             pictures["1x"])
        session.keys("Return")
        game = await_game(run, title_bar=False, exact=exact_in_logical_pixels(run)).window
        check_centred_to_the_device_pixel(run, game.id, "the game window")
        game = await_back(run, game.id, "the game window")
        session.keys("Down")
        await_box(run, game, layout.BOX_OPENING_TOP + 200,
                  "Down, pressed once the game window is back, moves the box")
        session.keys("Up")
        await_box(run, game, layout.BOX_OPENING_TOP + 100, "Up moves the box")
        game = move_aside(run, game)
        session.keys("F1")
        help_window = await_help(run, picture, game_shown=True, timeout=STEP_TIMEOUT,
                                 title_bar=False, exact=exact_in_logical_pixels(run))
        check_centred_to_the_device_pixel(run, help_window.id, "the help window at F1")
        session.keys("space")
        poll("the help window to close at Space", STEP_TIMEOUT,
             lambda: run.gone("Help"))
        ok("%s: Space presses Close" % run.name)
        box_id = fly_into_the_ceiling(run, game)
        check_over(run, box_id, game)
        check_red_box(run, look(run, game), run.session.window(box_id))
        session.keys("Return")
        run.await_exit()


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--help-picture", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--scales", nargs="+", type=int, default=[1, 2])
    parser.add_argument("--ways", nargs="+", choices=WAYS, default=WAYS)
    return parser.parse_args()


def help_pictures(path):
    """The help picture at 1x, its copy for scale 2 (beside it, as the program has it) and that
    copy seen at logical pixels."""
    folder, _ = os.path.split(path)
    twice = Image.from_file(os.path.join(folder, "help@2x.png"))
    return {"1x": Image.from_file(path), "2x": twice,
            "2x-halved": twice.halved()}


def x11_scales_itself(session):
    """Whether X11 programs scale themselves in the session: XWayland's pixels are then the
    output's device pixels."""
    return session.x11_ratio == session.scale


def x11_scaling(session):
    if session.scale == 1:
        return "at the output's pixels"
    return "scaling themselves" if x11_scales_itself(session) else "enlarged by KWin"


def start_session(recorder, sessions, scale, settings=None):
    session = KWinSession(recorder.folder, scale=scale, settings=settings)
    sessions.append(session)
    ok("kwin_wayland %d on %s with XWayland on %s, %d x %d device pixels at scale %d, X11 "
       "programs %s; screenshots taken by %s"
       % (session.kwin_version, session.wayland_display, session.display, session.width,
          session.height, scale, x11_scaling(session), "KWin" if session.screen is None else
          "the X server KWin draws on, " + session.screen.display))
    return session


def main():
    args = arguments()

    def checks(recorder, sessions):
        pictures = help_pictures(args.help_picture)
        for scale in args.scales:
            plain = [way for way in args.ways if way != SCALING_ITSELF]
            # At scale 1 X11 programs have nothing to scale; KWin 6 has them scale themselves
            # as Plasma leaves it, where the xwayland run is that case.
            scaling_itself = SCALING_ITSELF in args.ways and scale != 1
            if plain:
                session = start_session(recorder, sessions, scale)
                for way in plain:
                    play(session, way, args.binary, pictures, recorder)
                session.close()
                if x11_scales_itself(session) and "xwayland" in plain:
                    scaling_itself = False
            if scaling_itself:
                # As Plasma 5's setting for X11 programs writes it; KWin 6 needs none.
                session = start_session(recorder, sessions, scale,
                                        settings={"Xwayland": {"Scale": scale}})
                play(session, "xwayland", args.binary, pictures, recorder)
                session.close()

    return run_checks(args.artifacts, "KWin Wayland", checks)


if __name__ == "__main__":
    sys.exit(main())
