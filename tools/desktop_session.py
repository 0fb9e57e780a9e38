"""A private desktop session for the benchmarks and the end-to-end tests: a virtual X server on
a free display, a D-Bus session bus, a window manager if asked for (openbox, or twm: one that
tells a window its frame before showing it, and one that does not; or the window managers of
the two big desktops, KWin and mutter, run on their own), and the player's tools pointed at it
(window look-ups, clicks, keys, screenshots, the title-bar close), with the programs it starts
stopped when it ends. A session may be scaled: its screen is then as many times larger, and
the programs it starts draw at that device pixel ratio.

Standard library only; the X tools come from tools/install-deps.sh.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
X_TOOLS = ["Xvfb", "dbus-daemon", "xdotool", "xwininfo", "xprop", "import", "wmctrl"]
# The caller's scaling and style, which a session's programs must not take on.
QT_LOOKS = ["QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
            "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_STYLE_OVERRIDE"]


# A Unix socket's path holds at most 107 bytes (the address's 108, less the closing zero).
SOCKET_PATH_MAX = 107


class Failure(Exception):
    """A check that did not hold."""


def socket_folder(prefix):
    """A new folder for a session's sockets (its bus, its run-time folder), which the caller
    deletes. It lies directly under /tmp rather than beside the logs, whose folder may be deep
    in a checkout: its short path leaves room for the sockets' names."""
    return tempfile.mkdtemp(prefix=prefix, dir="/tmp")


def socket_path(folder, name):
    """The path of a socket named name in folder, refused with the reason if it is too long."""
    path = os.path.join(folder, name)
    if len(os.fsencode(path)) > SOCKET_PATH_MAX:
        raise Failure("cannot make the socket %s: its path is %d bytes long, and a Unix "
                      "socket's path holds at most %d" % (path, len(os.fsencode(path)),
                                                           SOCKET_PATH_MAX))
    return path


def check_tools(names):
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise Failure(
            "missing tools: %s (tools/install-deps.sh installs them)" % ", ".join(missing)
        )


def poll(what, timeout, probe, interval=0.1):
    """Calls probe until it returns something other than None and returns that; fails with
    what was awaited once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _die_with_parent():
    # If the script itself is killed (a CTest timeout, Ctrl-C), its X server and programs must
    # not outlive it.
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGTERM)


def start_process(command, env, log_path=None, **options):
    """Starts a program that ends with this script. Its output goes to log_path; without one,
    its standard output is a text pipe for the caller to read and its errors are dropped.
    Further options (the folder, the user) go to subprocess.Popen."""
    if log_path is None:
        return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                preexec_fn=_die_with_parent, **options)
    with open(log_path, "wb") as log:
        return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, preexec_fn=_die_with_parent, **options)


def stop_process(process, grace=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)


def _read_line(fd, timeout):
    """Reads up to a newline. The X server writes the number and the newline separately, and
    dies if the pipe is closed in between."""
    deadline = time.monotonic() + timeout
    answer = b""
    while not answer.endswith(b"\n"):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(0, left))
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        answer += chunk
    return answer


class Window:
    """A top-level client window: its id, client rectangle on the screen and the window
    manager's frame around it."""

    def __init__(self, wid, x, y, width, height, extents):
        self.id = wid
        self.x, self.y, self.width, self.height = x, y, width, height
        self.left, self.right, self.top, self.bottom = extents

    @property
    def client(self):
        return (self.x, self.y, self.width, self.height)

    @property
    def frame(self):
        return (
            self.x - self.left,
            self.y - self.top,
            self.width + self.left + self.right,
            self.height + self.top + self.bottom,
        )


class SessionBus:
    """A D-Bus session bus of the session's own, as every desktop has. A program that finds no
    session bus may launch one of its own (where dbus-x11 is installed, libdbus runs
    dbus-launch --autolaunch), and that bus would outlive it. The services the bus starts on
    demand, such as the accessibility bus, belong to the session and end with it."""

    NAME = "session-bus"

    def __init__(self, folder, env, **options):
        self.folder = folder
        self.address = "unix:path=" + socket_path(folder, self.NAME)
        # It prints its address once it accepts connections.
        self.process = start_process(
            ["dbus-daemon", "--nofork", "--nopidfile", "--print-address=1",
             "--address=" + self.address] + self.configuration(folder), env, **options)
        answer = _read_line(self.process.stdout.fileno(), 30)
        if not answer.strip():
            stop_process(self.process)
            raise Failure("the %s did not start (dbus-daemon exited with %s)"
                          % (self.NAME.replace("-", " "), self.process.poll()))

    def configuration(self, folder):
        """The daemon's arguments that say what kind of bus it is."""
        return ["--session"]

    def processes(self):
        """The bus and every process it started. A service it starts on demand may leave it
        (KWin's kglobalaccel5 does; dbus 1.16 leaves every one), but carries the address of the
        bus that started it: this one, or one that a service of it runs in the session's folder,
        such as the accessibility bus, whose registry daemon is started so."""
        activated = processes_with("DBUS_STARTER_ADDRESS=unix:path=" + self.folder + "/",
                                   self.process.pid, set(), prefix=True)
        return {self.process.pid} | descendants(self.process.pid) | set(activated)

    def close(self):
        started = self.processes() - {self.process.pid}
        stop_process(self.process)
        for pid in started:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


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
    "twm": ["twm", "-f", "{workdir}/twmrc"],
    "kwin": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}
WINDOW_MANAGER_PROGRAMS = {name: command[0] for name, command in WINDOW_MANAGERS.items()}


class XSession:
    """Xvfb on the first free display from first_display on, with the window manager named (a
    key of WINDOW_MANAGERS, or None). Without a window manager a program maps its own windows
    where it places them, and nothing else draws or takes the focus. Logs go to workdir, or to
    a folder of the session's own that goes with it; its sockets go to a short folder under
    /tmp that goes with it. At a scale other than 1 the screen is that
    many times 1024 by 768 device pixels, and the programs started by start() draw at that
    device pixel ratio (the window manager and the tools do not)."""

    def __init__(self, first_display, workdir=None, window_manager="openbox", scale=1):
        self._own_workdir = workdir is None
        self.workdir = tempfile.mkdtemp(prefix="desktop-session-") if workdir is None else workdir
        self.sockets = socket_folder("korravane-x-")
        self.server = None
        self.wm = None
        self.bus = None
        self.display = None
        self.window_manager = window_manager
        self.scale = scale
        self.width = round(SCREEN_WIDTH * scale)
        self.height = round(SCREEN_HEIGHT * scale)
        try:
            if window_manager is not None and window_manager not in WINDOW_MANAGERS:
                raise Failure("no such window manager here: %r" % window_manager)
            self._start_server(first_display)
            self.env = self._client_env()
            self.bus = SessionBus(self.sockets, self.env)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
            self.program_env = dict(self.env)
            if scale != 1:
                self.program_env["QT_SCALE_FACTOR"] = str(scale)
            if window_manager == "twm":
                with open(os.path.join(self.workdir, "twmrc"), "w") as f:
                    f.write(TWM_CONFIG)
            if window_manager is not None:
                self._start_window_manager(
                    [part.format(workdir=self.workdir) for part in WINDOW_MANAGERS[window_manager]])
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()

    def close(self):
        """Stops everything the session started; closing it again does nothing."""
        stop_process(self.wm)
        if self.bus is not None:
            self.bus.close()
            self.bus = None
        stop_process(self.server)
        shutil.rmtree(self.sockets, ignore_errors=True)
        if self._own_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def _start_server(self, first):
        for number in range(first, first + 100):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists(
                "/tmp/.X11-unix/X%d" % number
            ):
                continue
            if self._try_server(number):
                self.display = ":%d" % number
                return
        raise Failure("no free X display from :%d on" % first)

    def _try_server(self, number):
        # The server writes the display number to the pipe once it accepts connections.
        read_end, write_end = os.pipe()
        command = [
            "Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (self.width, self.height),
            "-dpi", "96", "-nolisten", "tcp", "-noreset", "-displayfd", str(write_end),
        ]
        with open(os.path.join(self.workdir, "xvfb.log"), "ab") as log:
            self.server = subprocess.Popen(
                command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                pass_fds=(write_end,), preexec_fn=_die_with_parent,
            )
        os.close(write_end)
        try:
            answer = _read_line(read_end, 30)
        finally:
            os.close(read_end)
        if answer.strip() == str(number).encode():
            return True
        stop_process(self.server)  # the display was taken meanwhile, or the server failed
        self.server = None
        return False

    def _client_env(self):
        # Nothing of the caller's desktop may leak in: no Wayland, no bus, no scaling, no style.
        env = dict(os.environ)
        for name in ["WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS"] + QT_LOOKS:
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        runtime = os.path.join(self.sockets, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        return env

    def _start_window_manager(self, command):
        self.wm = start_process(command, self.env, os.path.join(self.workdir, command[0] + ".log"))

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

    def start(self, command, log_path=None):
        """Starts a program on this display, at the session's scale; see start_process."""
        return start_process(command, self.program_env, log_path)

    def tool(self, command, check=True, timeout=30):
        result = subprocess.run(
            command, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout
        )
        if check and result.returncode != 0:
            raise Failure(
                "%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace"))
            )
        return result.stdout.decode(errors="replace")

    def screenshot(self, wid="root"):
        """The whole screen as a binary PPM (P6, 8 bits); given a window's id, that window's own
        pixels instead (under a compositing window manager, what the program drew, whether or
        not the compositor has put it on the screen)."""
        return subprocess.run(
            ["import", "-silent", "-window", str(wid), "-depth", "8", "ppm:-"],
            env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30, check=True,
        ).stdout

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

    def wait_window(self, title, timeout=30):
        """The id of a mapped window titled exactly title, once there is one."""
        ids = poll("a window titled %r" % title, timeout,
                   lambda: self.visible_windows(title) or None, interval=0.02)
        return ids[0]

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

    def work_area(self):
        """The part of the screen that panels leave free (x, y, width, height): the whole
        screen, in a session that has none."""
        return (0, 0, self.width, self.height)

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

    def keys(self, *names):
        self.tool(["xdotool", "key", "--delay", "20"] + list(names))

    def keys_async(self, *names, delay=10):
        """Starts typing without waiting; the caller reaps the returned process."""
        return subprocess.Popen(
            ["xdotool", "key", "--delay", str(delay)] + list(names),
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

    def minimise(self, wid):
        """What a minimise button or a taskbar does: the window manager is asked to iconify the
        window (WM_CHANGE_STATE)."""
        self.tool(["xdotool", "windowminimize", str(wid)])

    def wm_state(self, wid):
        """The window's state as its window manager set it: "Normal", "Iconic" or None."""
        out = self.tool(["xprop", "-id", str(wid), "WM_STATE"], check=False)
        found = re.search(r"window state: (\w+)", out)
        return found.group(1) if found else None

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
        """What the title-bar close box does: the window manager is asked to close the window
        and sends it WM_DELETE_WINDOW. (xdotool's windowclose would destroy it instead.)"""
        self.tool(["wmctrl", "-i", "-c", "0x%x" % wid])

    def processes_on_display(self):
        """The ids of processes started since this X server, other than the window manager, the
        session bus with its services and this script, whose environment names this display. (A
        process left over from an earlier server with the same number is none of this session's
        business.)"""
        mine = {os.getpid(), self.server.pid} | self.bus.processes()
        if self.wm is not None:
            # With the helpers it starts: mutter 48 draws X11 frames in a client of its own.
            mine |= {self.wm.pid} | descendants(self.wm.pid)
        return processes_with("DISPLAY=%s" % self.display, self.server.pid, mine)


def window_geometry(info, *more):
    """A window's x, y, width and height on the screen (and the further values named), as
    xwininfo's report on it says; None where the report lacks them (the window has gone)."""
    keys = ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"] + list(more)
    found = [re.search(r"%s:\s+(-?\d+)" % re.escape(key), info) for key in keys]
    return tuple(int(m.group(1)) for m in found) if all(found) else None


def processes_with(variable, since, excluded, prefix=False):
    """The ids of processes started no earlier than process since, other than those excluded,
    whose environment holds variable (NAME=value), or with prefix=True a variable that begins
    with it (for an address followed by more)."""
    started = _start_time(since)
    marker = variable.encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in excluded:
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                variables = f.read().split(b"\0")
            named = any(v.startswith(marker) for v in variables) if prefix else marker in variables
            if named and _start_time(int(entry)) >= started:
                found.append(int(entry))
        except OSError:
            continue  # gone meanwhile
    return found


def descendants(pid):
    """The ids of the processes that pid started, and of theirs, down the tree."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue  # gone meanwhile
        children.setdefault(parent, []).append(int(entry))
    found, todo = set(), [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            if child not in found:
                found.add(child)
                todo.append(child)
    return found


def _start_time(pid):
    """When the process started, in clock ticks since boot."""
    with open("/proc/%d/stat" % pid) as f:
        # The name in parentheses may hold spaces; the fields after it are plain.
        return int(f.read().rsplit(")", 1)[1].split()[19])
