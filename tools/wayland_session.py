"""The sway session (a Session, see session.py) for the end-to-end test: sway on a headless
output, and the player's tools pointed at it (window look-ups and focus through swaymsg, keys
through wtype, screenshots through grim, the compositor's close).

Sway refuses to run as root. Run as root (as CI does), the session runs sway, its bus, its
tools and the program as the system's unprivileged account "nobody" (session.Account); the
program is copied to the session's folder so that the account can run it wherever the build
lies.

Standard library only; the tools come from tools/install-deps.sh.
"""

import json
import os
import shutil

from session import Failure, Session, Window, poll

WAYLAND_TOOLS = ["sway", "swaymsg", "wtype", "grim", "dbus-daemon"]
# No background program: sway 1.10 starts swaybg for the output, detached from itself (init is
# its parent), where it would pass for a process the program left behind and could outlive the
# session; the background sway draws itself is enough.
CONFIG = """\
xwayland disable
swaybg_command -
output HEADLESS-1 resolution {width}x{height} position 0 0
"""


class WaylandSession(Session):
    """Sway on one headless output of the X session's screen size, with no X server of its own
    and one virtual keyboard for the whole session. Sway's log goes to logs, or to the session's
    folder."""

    PREFIX = "korravane-wayland-"
    NOT_AS_ROOT = True
    CANNOT = {"click": "wtype types keys and moves no pointer",
              "minimise a window": "sway has no minimised windows",
              "tell a minimised window": "sway has no minimised windows",
              "tell what a window's title bar offers": "sway's title bars offer nothing",
              "read a window's own pixels": "grim takes the whole output"}

    def _start(self):
        self.start_bus()
        self._start_sway()
        self._hold_keyboard()

    def _start_sway(self):
        config = os.path.join(self.folder, "sway.config")
        with open(config, "w") as out:
            out.write(CONFIG.format(width=self.width, height=self.height))
        # No input devices but the virtual ones; no GPU: the software renderer.
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        # Its debug log tells what it did with each window and client, should a check fail.
        self.sway = self.start_own(["sway", "--debug", "--config", config], "sway.log", env)

        def sockets():
            if self.sway.poll() is not None:
                raise Failure("sway exited with status %d (see %s)"
                              % (self.sway.returncode, os.path.join(self.logs, "sway.log")))
            names = os.listdir(self.runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (display[0], ipc[0]) if display and ipc else None

        self.display, ipc = poll("sway's sockets", 30, sockets)
        # What a program started in a Wayland session finds.
        self.env.update(WAYLAND_DISPLAY=self.display, XDG_SESSION_TYPE="wayland",
                        SWAYSOCK=os.path.join(self.runtime, ipc))
        poll("sway to answer", 30, lambda: self._tree(check=False))

    def _hold_keyboard(self):
        """Keeps a virtual keyboard in the seat for the whole session. Without one the seat has
        no keyboard, so a client binds its keyboard only when a wtype appears, which types its
        keys and goes before the client has bound it: the keys reach no one."""
        self.keyboard = self.start_own(["wtype", "-s", str(24 * 3600 * 1000)], "keyboard.log")

        def seated():
            if self.keyboard.poll() is not None:
                raise Failure("the virtual keyboard ended with status %d"
                              % self.keyboard.returncode)
            inputs = json.loads(self.tool(["swaymsg", "--raw", "-t", "get_inputs"]))
            return True if any(i.get("type") == "keyboard" for i in inputs) else None

        poll("a keyboard in sway's seat", 30, seated)

    def install(self, binary):
        """A copy of the program that the session's account may run."""
        copy = os.path.join(self.folder, os.path.basename(binary))
        shutil.copy(binary, copy)
        os.chmod(copy, 0o755)
        return copy

    def _tree(self, check=True):
        out = self.tool(["swaymsg", "--raw", "-t", "get_tree"], check=check)
        return json.loads(out) if out else None

    def _views(self):
        """Every window of the session's clients, tiled or floating."""
        found = []

        def walk(node):
            if node.get("pid") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self._tree())
        return found

    def _view(self, cid):
        return next((v for v in self._views() if v["id"] == cid), None)

    def screenshot(self, window=None):
        if window is not None:
            raise self.cannot("read a window's own pixels")
        return self.tool(["grim", "-t", "ppm", "-"], binary=True)

    def visible_windows(self, title):
        return [v["id"] for v in self._views() if v.get("name") == title and v.get("visible")]

    def window(self, cid):
        """The window's client rectangle and the compositor's frame round it (border and title
        bar), or None while the window is not shown or its frame not yet settled. The program's
        windows have a fixed size, so sway floats them; their title bar lies above the rest."""
        view = self._view(cid)
        if view is None or not view.get("visible") or view["type"] != "floating_con":
            return None
        outer, inner, title = view["rect"], view["window_rect"], view["deco_rect"]
        left = inner["x"]
        right = outer["width"] - inner["x"] - inner["width"]
        bottom = outer["height"] - inner["y"] - inner["height"]
        # Sway first maps the window with sizes worked out for a frame that it has not drawn
        # yet; the frame is settled once the borders agree with its kind and width.
        border = 0 if view["border"] == "none" else view["current_border_width"]
        if (left, right, bottom) != (border,) * 3 or (
            view["border"] == "normal" and title["height"] == 0
        ):
            return None
        top = inner["y"] + title["height"]
        return Window(cid, outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"],
                      inner["height"], (left, right, top, bottom))

    def move(self, cid, x, y):
        self.tool(["swaymsg", "[con_id=%d] move position %d %d" % (cid, x, y)])

    def title(self, cid):
        view = self._view(cid)
        return view.get("name") if view else None

    def app_id(self, cid):
        """The name the window's program gave itself, by which shells find its launcher entry."""
        view = self._view(cid)
        return view.get("app_id") if view else None

    def stacking(self):
        """The ids of the floating windows, the bottom one first: sway draws each above the
        ones before it."""
        order = []

        def walk(node):
            for floating in node.get("floating_nodes", []):
                order.append(floating["id"])
            for child in node.get("nodes", []):
                walk(child)

        walk(self._tree())
        return order

    def focused(self, cid):
        view = self._view(cid)
        return bool(view and view.get("focused"))

    def bring_to_front(self, cid):
        self.tool(["swaymsg", "[con_id=%d] focus" % cid])

    def keys_async(self, *names, delay=10):
        return self.start(_typing(names, delay), os.devnull, env=self.env)

    def close_by_window_manager(self, cid):
        self.tool(["swaymsg", "[con_id=%d] kill" % cid])


def _typing(names, delay):
    """A wtype command that presses and releases each key in turn, delay ms apart."""
    command = ["wtype"]
    for i, name in enumerate(names):
        command += (["-s", str(delay)] if i else []) + ["-k", name]
    return command
