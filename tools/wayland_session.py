"""A private Wayland session for the end-to-end test: sway on a headless output, and the
player's tools pointed at it (window look-ups and focus through swaymsg, keys through wtype,
screenshots through grim, the compositor's close), with the programs it starts stopped when it
ends. It shares its helpers with the X session in desktop_session.py, and offers the same calls.

Sway refuses to run as root. Run as root (as CI does), the session runs sway, its bus, its
tools and the program as the system's unprivileged account "nobody", which every Debian system
has, so the test creates no account and leaves none behind; the program is copied to the
session's folder so that the account can run it wherever the build lies.

Standard library only; the tools come from tools/install-deps.sh.
"""

import json
import os
import pwd
import shutil
import subprocess
import tempfile

from desktop_session import (QT_LOOKS, SCREEN_HEIGHT, SCREEN_WIDTH, Failure, SessionBus, Window,
                             poll, processes_with, start_process, stop_process)

WAYLAND_TOOLS = ["sway", "swaymsg", "wtype", "grim", "dbus-daemon"]
ACCOUNT = "nobody"
# The caller's desktop and scaling must not leak in; the session sets its own.
DROPPED = ["DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
           "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"] + QT_LOOKS
# No background program: sway 1.10 starts swaybg for the output, detached from itself (init is
# its parent), where it would pass for a process the program left behind and could outlive the
# session; the background sway draws itself is enough.
CONFIG = """\
xwayland disable
swaybg_command -
output HEADLESS-1 resolution {width}x{height} position 0 0
""".format(width=SCREEN_WIDTH, height=SCREEN_HEIGHT)
FOLDER_PREFIX = "korravane-wayland-"
OWNER_FILE = "owner.pid"


def session_folder(parent, prefix):
    """A new folder for a session's files, named by prefix and marked with this script's
    process id. The folders of earlier sessions whose script was killed outright (a test
    timeout), and so could not remove them itself, are removed first; their programs went with
    the script."""
    for name in os.listdir(parent):
        folder = os.path.join(parent, name)
        if not name.startswith(prefix):
            continue
        try:
            with open(os.path.join(folder, OWNER_FILE)) as owner:
                os.kill(int(owner.read()), 0)
        except ProcessLookupError:
            shutil.rmtree(folder, ignore_errors=True)
        except (OSError, ValueError):
            continue  # not ours to judge, or just being made
    folder = tempfile.mkdtemp(prefix=prefix, dir=parent)
    with open(os.path.join(folder, OWNER_FILE), "w") as owner:
        owner.write(str(os.getpid()))
    return folder


class Account:
    """Who runs the session's programs: the caller, or the session's own account when the
    caller is root."""

    def __init__(self):
        self.switch = os.geteuid() == 0
        entry = _own_account() if self.switch else pwd.getpwuid(os.geteuid())
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def options(self):
        """What subprocess needs to start a program as this account."""
        if not self.switch:
            return {}
        return {"user": self.uid, "group": self.gid, "extra_groups": []}

    def own(self, path):
        if self.switch:
            os.chown(path, self.uid, self.gid)


def _own_account():
    try:
        return pwd.getpwnam(ACCOUNT)
    except KeyError:
        raise Failure("run as root, the session needs the system account %s, which is missing"
                      % ACCOUNT) from None


class WaylandSession:
    """Sway on one headless output of the X session's screen size, with no X server of its own
    and one virtual keyboard for the whole session. Sway's log goes to logs, or to the session's
    own folder that goes with it."""

    def __init__(self, logs=None):
        self.account = Account()
        self.sway = None
        self.keyboard = None
        self.bus = None
        # /tmp rather than the caller's TMPDIR, which may lie where the account cannot go.
        parent = "/tmp" if self.account.switch else tempfile.gettempdir()
        self.folder = session_folder(parent, FOLDER_PREFIX)
        try:
            os.chmod(self.folder, 0o755)
            self.logs = self.folder if logs is None else logs
            self.runtime = self._private_folder("runtime")
            self.home = self._private_folder("home")
            self.env = self._base_env()
            self.bus = SessionBus(self.runtime, self.env, cwd=self.folder,
                                  **self.account.options())
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
            self._start_sway()
            self._hold_keyboard()
        except BaseException:
            self.close()
            raise

    def _private_folder(self, name):
        path = os.path.join(self.folder, name)
        os.mkdir(path, 0o700)
        self.account.own(path)
        return path

    def _base_env(self):
        env = {k: v for k, v in os.environ.items() if k not in DROPPED and not k.startswith("XDG_")}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime)
        return env

    def _start_sway(self):
        config = os.path.join(self.folder, "sway.config")
        with open(config, "w") as out:
            out.write(CONFIG)
        # No input devices but the virtual ones; no GPU: the software renderer.
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        # Its debug log tells what it did with each window and client, should a check fail.
        self.sway = self.start(["sway", "--debug", "--config", config],
                               os.path.join(self.logs, "sway.log"), env=env)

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
        self.keyboard = self.start(["wtype", "-s", str(24 * 3600 * 1000)],
                                   os.path.join(self.logs, "keyboard.log"))

        def seated():
            if self.keyboard.poll() is not None:
                raise Failure("the virtual keyboard ended with status %d"
                              % self.keyboard.returncode)
            inputs = json.loads(self.tool(["swaymsg", "--raw", "-t", "get_inputs"]))
            return True if any(i.get("type") == "keyboard" for i in inputs) else None

        poll("a keyboard in sway's seat", 30, seated)

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()

    def close(self):
        stop_process(self.keyboard)
        stop_process(self.sway)
        if self.bus is not None:
            self.bus.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, command, log_path=None, env=None):
        """Starts a program of the session as its account (see start_process), with the
        session's environment or env."""
        return start_process(command, self.env if env is None else env, log_path,
                             cwd=self.folder, **self.account.options())

    def install(self, binary):
        """A copy of the program that the session's account may run."""
        copy = os.path.join(self.folder, os.path.basename(binary))
        shutil.copy(binary, copy)
        os.chmod(copy, 0o755)
        return copy

    def _run(self, command, check=True, timeout=30):
        result = subprocess.run(
            command, env=self.env, cwd=self.folder, stdin=subprocess.DEVNULL,
            capture_output=True, timeout=timeout, **self.account.options(),
        )
        if check and result.returncode != 0:
            raise Failure("%s failed: %s"
                          % (" ".join(command), result.stderr.decode(errors="replace")))
        return result.stdout

    def tool(self, command, check=True, timeout=30):
        return self._run(command, check, timeout).decode(errors="replace")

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

    def screenshot(self):
        """The whole output as a binary PPM (P6, 8 bits)."""
        return self._run(["grim", "-t", "ppm", "-"])

    def visible_windows(self, title):
        """The ids of the shown windows whose title is exactly title."""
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

    def work_area(self):
        """The part of the output that panels leave free (x, y, width, height): all of it."""
        return (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)

    def move(self, cid, x, y):
        """Moves the window to x, y, as the player's drag of its title bar does."""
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

    def activate(self, cid):
        self.tool(["swaymsg", "[con_id=%d] focus" % cid])
        poll("window %d to take the focus" % cid, 20,
             lambda: True if self.focused(cid) else None)

    def bring_to_front(self, cid):
        """What a click on a window does: it comes to the front with the keyboard. Returns at
        once."""
        self.tool(["swaymsg", "[con_id=%d] focus" % cid])

    def keys(self, *names):
        self.tool(_typing(names, 20))

    def keys_async(self, *names, delay=10):
        """Starts typing without waiting; the caller reaps the returned process."""
        return self.start(_typing(names, delay), os.devnull)

    def close_by_window_manager(self, cid):
        """What a title-bar close box does: the compositor asks the window to close."""
        self.tool(["swaymsg", "[con_id=%d] kill" % cid])

    def processes_on_display(self):
        """The ids of processes started in this session, other than sway, its keyboard and the
        session bus with its services."""
        return processes_with("XDG_RUNTIME_DIR=%s" % self.runtime, self.sway.pid,
                              {os.getpid(), self.sway.pid, self.keyboard.pid}
                              | self.bus.processes())


def _typing(names, delay):
    """A wtype command that presses and releases each key in turn, delay ms apart."""
    command = ["wtype"]
    for i, name in enumerate(names):
        command += (["-s", str(delay)] if i else []) + ["-k", name]
    return command
