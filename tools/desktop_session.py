"""The X session (a Session, see session.py) for the benchmarks and the end-to-end tests: a
virtual X server on a free display, a window manager if asked for (openbox, or twm: one that
tells a window its frame before showing it, and one that does not; or the window managers of
the two big desktops, KWin and mutter, run on their own), and the player's tools pointed at it
(xdotool, xwininfo, xprop, wmctrl, ImageMagick's import). A session may be scaled: its screen
is then as many times larger, and the programs it starts draw at that device pixel ratio.

Standard library only; the X tools come from tools/install-deps.sh.
"""

import os
import re

from session import (Failure, Session, Window, free_displays, poll, read_line,
                     start_process, stop_process, window_geometry)

X_TOOLS = ["Xvfb", "dbus-daemon", "xdotool", "xwininfo", "xprop", "import", "wmctrl"]


# twm places a window where the program asks (it honours the position hint); RandomPlacement
# keeps one that asks nowhere from waiting for a click to place it. DecorateTransients, as the
# system.twmrc that Debian installs has it, gives dialogs (the help window at F1) their title bar
# and close box. Its default fonts are not on a bare X server; "fixed" is built into every one.
TWM_CONFIG = """NoGrabServer
RandomPlacement
DecorateTransients
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
"""


# How each window manager starts: headless on the virtual server, as root, without a session
# manager; KWin and mutter replace whatever manages the screen (nothing, on a fresh server).
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "twm": ["twm", "-f", "{folder}/twmrc"],
    "kwin": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}
WINDOW_MANAGER_PROGRAMS = {name: command[0] for name, command in WINDOW_MANAGERS.items()}


class XSession(Session):
    """Xvfb on the first free display from first_display on, with the window manager named (a
    key of WINDOW_MANAGERS, or None). Without a window manager a program maps its own windows
    where it places them, and nothing else draws or takes the focus. Logs go to logs, or to the
    session's folder. At a scale other than 1 the screen is that many times 1024 by 768 device
    pixels, and the programs started by start() draw at that device pixel ratio (the window
    manager and the tools do not). Its programs keep the caller's home."""

    PREFIX = "korravane-x-"
    OWN_HOME = False

    def __init__(self, first_display, logs=None, window_manager="openbox", scale=1):
        if window_manager is not None and window_manager not in WINDOW_MANAGERS:
            raise Failure("no such window manager here: %r" % window_manager)
        self.first_display = first_display
        self.window_manager = window_manager
        super().__init__(logs, scale)

    def _start(self):
        self._start_server()
        self.env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.start_bus()
        self.program_env = dict(self.env)
        if self.scale != 1:
            self.program_env["QT_SCALE_FACTOR"] = str(self.scale)
        if self.window_manager == "twm":
            with open(os.path.join(self.folder, "twmrc"), "w") as f:
                f.write(TWM_CONFIG)
        if self.window_manager is not None:
            self._start_window_manager([part.format(folder=self.folder)
                                        for part in WINDOW_MANAGERS[self.window_manager]])

    def _start_server(self):
        for number in free_displays(self.first_display):
            if self._try_server(number):
                self.display = ":%d" % number
                return
        raise Failure("no free X display from :%d on" % self.first_display)

    def _try_server(self, number):
        # The server writes the display number to the pipe once it accepts connections.
        read_end, write_end = os.pipe()
        command = [
            "Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (self.width, self.height),
            "-dpi", "96", "-nolisten", "tcp", "-noreset", "-displayfd", str(write_end),
        ]
        try:
            server = self.start_own(command, "xvfb-%d.log" % number, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            answer = read_line(read_end, 30)
        finally:
            os.close(read_end)
        if answer.strip() == str(number).encode():
            return True
        stop_process(server)  # the display was taken meanwhile, or the server failed
        self._owned.remove(server)
        return False

    def marker(self):
        return "DISPLAY=%s" % self.display

    def _start_window_manager(self, command):
        self.wm = self.start_own(command, command[0] + ".log")

        def managed():
            if self.wm.poll() is not None:
                raise Failure("the window manager exited with status %d" % self.wm.returncode)
            if self.window_manager == "twm":
                # twm names itself nowhere. It claims the management of the root window's
                # children before it creates any window of its own, and those are the first
                # windows on this fresh server.
                out = self.tool(["xwininfo", "-root", "-children"], check=False)
                return True if re.search(r"\b[1-9]\d* child", out) else None
            out = self.tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return True if "window id" in out else None

        poll("the window manager", 30, managed)

    def screenshot(self, window=None):
        """Under a compositing window manager a window's own pixels are what the program drew,
        whether or not the compositor has put it on the screen."""
        target = "root" if window is None else str(window)
        return self.tool(["import", "-silent", "-window", target, "-depth", "8", "ppm:-"],
                         binary=True)

    def visible_windows(self, title):
        """The ids of the mapped client windows whose title is exactly title. A window that
        holds another of them is that one's frame, not a window of the program's: mutter 48
        draws X11 frames in a client of its own, which titles each frame as its client."""
        out = self.tool(
            ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
            check=False,
        )
        ids = [int(line) for line in out.split()]
        if len(ids) < 2:
            return ids
        frames = set()
        for wid in ids:
            frames.update(self._ancestors(wid))
        return [wid for wid in ids if wid not in frames]

    def _ancestors(self, wid):
        """The windows that hold wid, up to the root window (left out)."""
        found = []
        while True:
            tree = self.tool(["xwininfo", "-id", str(wid), "-tree"], check=False)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", tree)
            if not parent or "the root window" in parent.group(2):
                return found
            wid = int(parent.group(1), 16)
            found.append(wid)

    def window(self, wid):
        """The window's geometry, or None while the window manager has not framed it."""
        client = self._geometry(wid)
        if client is None:
            return None
        x, y, width, height, _ = client
        extents = self._frame_extents(wid, client)
        if extents is None:
            return None
        return Window(wid, x, y, width, height, extents)

    def _geometry(self, wid):
        """A window's x, y, width, height and border width, or None once it is gone. As
        xwininfo gives them, x and y place the border's outer corner on the screen, and the
        width and height leave the border out."""
        info = self.tool(["xwininfo", "-id", str(wid)], check=False)
        return window_geometry(info, "Border width")

    def _frame_extents(self, wid, client):
        """The frame's width on each side: left, right, top, bottom."""
        if self.window_manager != "twm":
            extents = self.tool(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
            found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
            return tuple(int(v) for v in found.groups()) if found else None
        # twm does not publish the frame: its frame is the window it puts the client in, a
        # child of the root window, border included.
        tree = self.tool(["xwininfo", "-id", str(wid), "-tree"], check=False)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", tree)
        if not parent or "the root window" in parent.group(2):
            return None
        frame = self._geometry(int(parent.group(1), 16))
        if frame is None:
            return None
        x, y, width, height, _ = client
        fx, fy, fwidth, fheight, border = frame
        return (x - fx, (fx + fwidth + 2 * border) - (x + width),
                y - fy, (fy + fheight + 2 * border) - (y + height))

    def title(self, wid):
        return self.tool(["xdotool", "getwindowname", str(wid)]).strip()

    def move(self, wid, x, y):
        """Asks for the window to be moved to x, y, as the player's drag of its title bar
        does."""
        self.tool(["xdotool", "windowmove", str(wid), str(x), str(y)])

    def allowed_actions(self, wid):
        """What the window manager lets the user do with the window: the names of
        _NET_WM_ALLOWED_ACTIONS without their prefix (MINIMIZE, CLOSE, ...)."""
        out = self.tool(["xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS"], check=False)
        return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))

    def click(self, x, y, window=None):
        """A left click at x, y on the screen, or inside window when one is given."""
        inside = ["--window", str(window)] if window is not None else []
        self.tool(["xdotool", "mousemove", "--sync"] + inside + [str(x), str(y), "click", "1"])

    def activate(self, wid):
        """Gives the window the keyboard. twm has no way to be asked for that (it gives the
        focus to the window under the pointer, on its own terms), so there the focus is set
        directly."""
        how = "windowfocus" if self.window_manager == "twm" else "windowactivate"
        self.tool(["xdotool", how, "--sync", str(wid)])

    def bring_to_front(self, wid):
        """What a click on a window does: the window manager is asked to raise it and give it
        the keyboard. Returns at once."""
        self.tool(["xdotool", "windowactivate", str(wid)])

    def focused(self, wid):
        """Whether the window has the keyboard."""
        return self.tool(["xdotool", "getwindowfocus"], check=False).strip() == str(wid)

    def keys_async(self, *names, delay=10):
        return start_process(["xdotool", "key", "--delay", str(delay)] + list(names), self.env,
                             os.devnull)

    def minimise(self, wid):
        """What a minimise button or a taskbar does: the window manager is asked to iconify the
        window (WM_CHANGE_STATE)."""
        self.tool(["xdotool", "windowminimize", str(wid)])

    def minimised(self, wid):
        """As the window manager set the window's WM_STATE: Iconic, Normal, or none."""
        out = self.tool(["xprop", "-id", str(wid), "WM_STATE"], check=False)
        found = re.search(r"window state: (\w+)", out)
        return found.group(1) == "Iconic" if found else None

    def stacking(self):
        """The ids of the managed windows from the bottom of the stack to the top, as the window
        manager tells them (_NET_CLIENT_LIST_STACKING). twm tells none: there each client stands
        where the X server stacks the frame twm put it in."""
        if self.window_manager == "twm":
            return self._stacking_by_frames()
        out = self.tool(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [int(wid, 16) for wid in re.findall(r"0x[0-9a-f]+", out)]

    def _stacking_by_frames(self):
        # xwininfo lists the root's children from the top of the stack down.
        out = self.tool(["xwininfo", "-root", "-children"], check=False)
        frames = [int(wid, 16) for wid in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]
        clients = {}
        for frame in frames:
            tree = self.tool(["xwininfo", "-id", str(frame), "-children"], check=False)
            for child in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
                clients.setdefault(frame, []).append(int(child, 16))
        order = []
        for frame in reversed(frames):
            order += [frame] + clients.get(frame, [])
        return order

    def close_by_window_manager(self, wid):
        """The window manager is asked to close the window and sends it WM_DELETE_WINDOW. (xdotool's windowclose would destroy it instead.)"""
        self.tool(["wmctrl", "-i", "-c", "0x%x" % wid])
