"""The desktop sessions that the end-to-end tests and the benchmarks drive, as one interface.

A Session is a private desktop: a display server or compositor, a D-Bus session bus of its own,
and the player's tools pointed at it. It is written down once, here, with what every session
shares; each kind of session (desktop_session.XSession: Xvfb and an X11 window manager;
wayland_session: sway; kwin_session: KDE Plasma's kwin_wayland; gnome_session: GNOME Shell;
screen_reader: an X session with Orca listening) holds only what differs.

What every session has:
  - start and stop: a session is started by making it and ends with close() (or a with block),
    which ends every process it started, in the reverse order, and removes its files;
  - a private folder directly under /tmp, with a private run-time folder (XDG_RUNTIME_DIR) for
    the sockets: its short path leaves room for the sockets' names, which a Unix socket's path
    limit (107 bytes) would otherwise refuse in a deep checkout;
  - env, the caller's environment scrubbed of its desktop (one list, SCRUBBED) and pointed at
    the session: its display, its bus, its run-time folder;
  - display, the display its programs reach, and free X display numbers (free_displays());
  - start() for the program under test, tool() for a tool run to the end;
  - keys(), keys_async(), click() and drag() as a player types, clicks and drags;
  - the windows, by id: visible_windows(), wait_window(), window() (a Window: client area and
    frame, in device pixels), title(), focused(), minimised(), stacking(), move(), minimise(),
    activate(), bring_to_front(), close_by_window_manager(), allowed_actions();
  - screenshot() (binary PPM) and work_area();
  - tolerance, the pixel slack the session's view needs on an edge (0: to the pixel), and
    reshown_anew, whether a window shown again after a minimise has a new id;
  - processes_on_display(), what the program left running.
What a session cannot do raises NotImplementedError saying what and why.

Standard library only; the tools come from tools/install-deps.sh.
"""

import ctypes
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

# The caller's desktop, bus, scaling and style, which a session's programs must not take on;
# every XDG_ variable goes too.
SCRUBBED = ["DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
            "DBUS_SYSTEM_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM",
            "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "QT_SCALE_FACTOR",
            "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
            "QT_FONT_DPI", "QT_STYLE_OVERRIDE"]
# A Unix socket's path holds at most 107 bytes (the address's 108, less the closing zero).
SOCKET_PATH_MAX = 107
OWNER_FILE = "owner.pid"


class Failure(Exception):
    """A check that did not hold."""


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


def major_version(program):
    """The program's major version, as its --version says."""
    out = subprocess.run([program, "--version"], capture_output=True, text=True,
                         timeout=30).stdout
    found = re.search(r"(\d+)\.", out)
    if not found:
        raise Failure("%s --version says %r" % (os.path.basename(program), out))
    return int(found.group(1))


def socket_folder(prefix):
    """A new folder for sockets, which the caller deletes, directly under /tmp rather than beside
    the logs, whose folder may be deep in a checkout."""
    return tempfile.mkdtemp(prefix=prefix, dir="/tmp")


def socket_path(folder, name):
    """The path of a socket named name in folder, refused with the reason if it is too long."""
    path = os.path.join(folder, name)
    if len(os.fsencode(path)) > SOCKET_PATH_MAX:
        raise Failure("cannot make the socket %s: its path is %d bytes long, and a Unix "
                      "socket's path holds at most %d" % (path, len(os.fsencode(path)),
                                                           SOCKET_PATH_MAX))
    return path


def session_folder(prefix):
    """A new folder under /tmp for a session's files, named by prefix and marked with this
    script's process id. The folders of earlier sessions whose script was killed outright (a
    test timeout), and so could not remove them itself, are removed first; their programs went
    with the script."""
    for name in os.listdir("/tmp"):
        folder = os.path.join("/tmp", name)
        if not name.startswith(prefix):
            continue
        try:
            with open(os.path.join(folder, OWNER_FILE)) as owner:
                os.kill(int(owner.read()), 0)
        except ProcessLookupError:
            shutil.rmtree(folder, ignore_errors=True)
        except (OSError, ValueError):
            continue  # not ours to judge, or just being made
    folder = tempfile.mkdtemp(prefix=prefix, dir="/tmp")
    with open(os.path.join(folder, OWNER_FILE), "w") as owner:
        owner.write(str(os.getpid()))
    return folder


def free_displays(first, count=100):
    """The X display numbers from first on that no server holds (no lock, no socket)."""
    for number in range(first, first + count):
        if not os.path.exists("/tmp/.X%d-lock" % number) and not os.path.exists(
                "/tmp/.X11-unix/X%d" % number):
            yield number


def _die_with_parent():
    # If the script itself is killed (a CTest timeout, Ctrl-C), its servers and programs must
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


def read_line(fd, timeout):
    """Reads up to a newline. A server may write its answer and the newline separately, and die
    if the pipe is closed in between."""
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
    manager's frame around it (device pixels)."""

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


def window_geometry(info, *more):
    """A window's x, y, width and height on the screen (and the further values named), as
    xwininfo's report on it says; None where the report lacks them (the window has gone)."""
    keys = ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"] + list(more)
    found = [re.search(r"%s:\s+(-?\d+)" % re.escape(key), info) for key in keys]
    return tuple(int(m.group(1)) for m in found) if all(found) else None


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
        answer = read_line(self.process.stdout.fileno(), 30)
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


class Account:
    """Who runs the session's programs: the caller, or, for a session that will not run as root
    and is started as root, the system's unprivileged account "nobody", which every Debian
    system has, so a test creates no account and leaves none behind."""

    NAME = "nobody"

    def __init__(self, switch):
        self.switch = switch
        if switch:
            try:
                entry = pwd.getpwnam(self.NAME)
            except KeyError:
                raise Failure("run as root, the session needs the system account %s, which is "
                              "missing" % self.NAME) from None
            self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def options(self, folder):
        """What subprocess needs to start a program as this account, in folder (the caller's
        folder may be closed to it)."""
        if not self.switch:
            return {}
        return {"user": self.uid, "group": self.gid, "extra_groups": [], "cwd": folder}

    def own(self, path):
        if self.switch:
            os.chown(path, self.uid, self.gid)


class Session:
    """The interface every session offers, and what they share. A subclass names its folder
    (PREFIX), says whether its programs get a home of their own (OWN_HOME) and must run as an
    unprivileged account when started as root (NOT_AS_ROOT), starts what it runs in _start(),
    and implements the window calls; CANNOT says why it lacks a call it lacks."""

    PREFIX = "korravane-session-"
    OWN_HOME = True
    NOT_AS_ROOT = False
    CANNOT = {}
    # The pixel slack the session's view needs on an edge: 0, to the pixel.
    tolerance = 0
    # Whether a window minimised and shown again is a new window, with an id of its own, to the
    # session (KWin counts every showing of a window as a window).
    reshown_anew = False

    def __init__(self, logs=None, scale=1, width=1024, height=768):
        self.scale = scale
        self.width, self.height = round(width * scale), round(height * scale)
        self.display = None
        self.services = set()  # processes the session counts as its own, not the program's
        self._owned = []
        self.account = Account(self.NOT_AS_ROOT and os.geteuid() == 0)
        self.folder = session_folder(self.PREFIX)
        try:
            os.chmod(self.folder, 0o755)  # the account may read its files
            self.logs = self.folder if logs is None else logs
            self.runtime = self.private_folder("runtime")
            self.env = {k: v for k, v in os.environ.items()
                        if k not in SCRUBBED and not k.startswith("XDG_")}
            self.env["XDG_RUNTIME_DIR"] = self.runtime
            if self.OWN_HOME:
                self.home = self.private_folder("home")
                self.env.update(HOME=self.home, XDG_CONFIG_HOME=self.home + "/.config",
                                XDG_DATA_HOME=self.home + "/.local/share",
                                XDG_CACHE_HOME=self.home + "/.cache")
            self.program_env = self.tool_env = self.env
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        """Starts what the session runs: its server, bus and window manager."""
        raise NotImplementedError("%s does not say how it starts" % type(self).__name__)

    # Start and stop.

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()

    def close(self):
        """Ends everything the session started, the last first, and removes its folder; closing
        it again does nothing."""
        while self._owned:
            thing = self._owned.pop()
            if isinstance(thing, subprocess.Popen):
                stop_process(thing)
            elif callable(thing):
                thing()
            else:
                thing.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def own(self, thing):
        """Keeps a process (or anything with close(), or a callable) to end with the session;
        returns it."""
        self._owned.append(thing)
        return thing

    def private_folder(self, name):
        path = os.path.join(self.folder, name)
        os.makedirs(path, 0o700)
        self.account.own(path)
        return path

    def start_bus(self, bus_class=SessionBus, folder=None):
        """A bus of the session's own, in its run-time folder unless another is given."""
        bus = self.own(bus_class(folder or self.runtime, self.env,
                                 **self.account.options(self.folder)))
        if bus_class is SessionBus:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        return bus

    def start(self, command, log_path=None, env=None):
        """Starts a program in the session (see start_process), with the programs' environment
        or env. The caller stops it; the session ends it if the caller does not."""
        return start_process(command, self.program_env if env is None else env, log_path,
                             **self.account.options(self.folder))

    def start_own(self, command, log_name, env=None, **options):
        """Starts a program of the session itself, logged to log_name in the logs."""
        options = {**self.account.options(self.folder), **options}
        return self.own(start_process(command, self.env if env is None else env,
                                      os.path.join(self.logs, log_name), **options))

    def tool(self, command, check=True, timeout=30, binary=False):
        """Runs a tool in the session to its end; its output, as text or as bytes."""
        result = subprocess.run(command, env=self.tool_env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout,
                                **self.account.options(self.folder))
        if check and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command)[:200],
                                             result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def processes_on_display(self):
        """The ids of processes started in this session, other than the session's own (its
        servers, buses and their services) and this script: what a program left behind."""
        owned = [thing for thing in self._owned if isinstance(thing, subprocess.Popen)]
        mine = {os.getpid()} | self.services
        for thing in self._owned:
            if isinstance(thing, subprocess.Popen):
                mine |= {thing.pid} | descendants(thing.pid)
            elif isinstance(thing, SessionBus):
                mine |= thing.processes()
        return processes_with(self.marker(), owned[0].pid, mine)

    def marker(self):
        """The environment variable by which the session's programs are known."""
        return "XDG_RUNTIME_DIR=%s" % self.runtime

    def cannot(self, what):
        return NotImplementedError("%s cannot %s: %s" % (type(self).__name__, what,
                                                          self.CANNOT.get(what, "no way here")))

    # The player's input.

    def keys(self, *names):
        """Presses and releases each key in turn (X key names: Return, space, F1, Up, ...), on
        whatever has the keyboard, and returns once they are typed."""
        typist = self.keys_async(*names, delay=20)
        if typist.wait(timeout=30) != 0:
            raise Failure("typing %s failed" % " ".join(names))

    def keys_async(self, *names, delay=10):
        """Starts typing the keys delay ms apart without waiting; returns what types them, for
        the caller to poll() and wait() for as for a process."""
        raise self.cannot("type keys")

    def click(self, x, y, window=None):
        """A left click at x, y on the screen, or inside window when one is given."""
        raise self.cannot("click")

    def drag(self, start, end, arrived, timeout=20):
        """A drag with the left button from start to end (x, y on the screen), the button held
        at the end until arrived() returns something, which it returns: what follows a drag may
        start following late."""
        raise self.cannot("drag")

    # The windows.

    def visible_windows(self, title):
        """The ids of the shown windows whose title is exactly title."""
        raise self.cannot("list windows")

    def wait_window(self, title, timeout=30):
        """The id of a shown window titled exactly title, once there is one."""
        ids = poll("a window titled %r" % title, timeout,
                   lambda: self.visible_windows(title) or None, interval=0.05)
        return ids[0]

    def window(self, wid):
        """The window's Window, or None while it is not shown or its frame is not settled."""
        raise self.cannot("tell a window's place")

    def title(self, wid):
        """The window's title; None once it is gone."""
        raise self.cannot("tell a window's title")

    def focused(self, wid):
        """Whether the window has the keyboard."""
        raise self.cannot("tell the focus")

    def minimised(self, wid):
        """Whether the window is minimised; None once it is gone (or withdrawn)."""
        raise self.cannot("tell a minimised window")

    def stacking(self):
        """The ids of the windows from the bottom of the stack to the top."""
        raise self.cannot("tell the stacking order")

    def move(self, wid, x, y):
        """Moves the window's frame to x, y, as the player's drag of its title bar does."""
        raise self.cannot("move a window")

    def minimise(self, wid):
        """What a minimise button or a taskbar does."""
        raise self.cannot("minimise a window")

    def bring_to_front(self, wid):
        """What a click on a window does: the window manager is asked to raise it and give it
        the keyboard. Returns at once."""
        raise self.cannot("bring a window to the front")

    def activate(self, wid):
        """Gives the window the keyboard, and returns once it has it."""
        self.bring_to_front(wid)
        poll("window %s to take the keyboard" % wid, 20,
             lambda: True if self.focused(wid) else None)

    def close_by_window_manager(self, wid):
        """What the title-bar close box does: the window manager asks the window to close."""
        raise self.cannot("close a window")

    def allowed_actions(self, wid):
        """What the window manager lets the user do with the window (CLOSE, MINIMIZE, ...)."""
        raise self.cannot("tell what a window's title bar offers")

    # What the screen shows.

    def screenshot(self, window=None):
        """The whole screen as a binary PPM (P6, 8 bits); given a window's id, that window's
        own pixels instead (what the program drew, whether or not it is on the screen)."""
        raise self.cannot("take a screenshot" if window is None else "read a window's own pixels")

    def work_area(self):
        """The part of the screen that panels leave free (x, y, width, height), in device
        pixels: the whole screen, in a session that has none."""
        return (0, 0, self.width, self.height)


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
