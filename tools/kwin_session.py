"""The KDE Plasma Wayland session (a Session, see session.py) for the end-to-end test: KWin's
own compositor (kwin_wayland) on a virtual output, with XWayland, and the player's tools
pointed at it: window look-ups, moves, minimising and closing through KWin's scripting, keys
through KWin's fake input (tools/fake_keyboard.py), screenshots through KWin's screenshot
interface.

A session may be scaled, as Plasma's display settings scale a screen: the output is then as
many device pixels larger, and KWin tells its Wayland programs that ratio. What KWin does with
X11 programs is left as Plasma leaves it by default: KWin 5 has them draw at 1x and enlarges
them; KWin 6 has them scale themselves, by the Xft.dpi that the session sets as Plasma's does.
KWin 5 does so too where its settings say [Xwayland] Scale, as Plasma's setting for X11
programs ("apply scaling themselves") writes it.
Geometry and screenshots are in device pixels. KWin takes the screenshots itself where it draws
with OpenGL; where it cannot (KWin 6 with no graphics device), it runs in a window of an X
server of the session's own (Xvfb), and the screenshots are that server's.

Standard library, and GLib's D-Bus binding (python3-gi) for KWin's interfaces; the programs
come from tools/install-deps.sh.
"""

import json
import os
import re
import select
import shutil
import socket
import sys
import threading

from desktop_session import XSession
from fake_keyboard import FakeKeyboard, KeyboardError
from session import (Failure, Session, Window, check_tools, free_displays, major_version, poll,
                     stop_process, window_geometry)

KWIN_TOOLS = ["kwin_wayland", "Xwayland", "Xvfb", "dbus-daemon", "xwininfo", "xprop", "xdotool"]
# The logical size of the output, in Plasma's terms; at scale 2 it has twice the device pixels.
LOGICAL_WIDTH = 1024
LOGICAL_HEIGHT = 768
# KWin's window management on the session bus, and its screenshots.
KWIN = "org.kde.KWin"
START_TIMEOUT = 60
# Where the X server that KWin draws its window on is looked for, where KWin cannot take
# screenshots itself: away from the displays XWayland takes.
SCREEN_DISPLAYS = 300


def _gio():
    """GLib's D-Bus binding, imported when a session needs it, so that a machine without it
    fails the test with a message that names the package."""
    try:
        import gi

        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
    except (ImportError, ValueError):
        raise Failure("missing Python module gi (Debian package python3-gi; "
                      "tools/install-deps.sh installs it)") from None
    return Gio, GLib


# The name KWin 6 gives its one output, by the backend: the display settings are kept by it.
OUTPUT_NAMES = {"--virtual": "Virtual-0", "--x11-display": "X11-0"}


def _output_settings(name, width, height, scale):
    """Display settings as KWin 6 saves them: the output's mode and scale, and where it lies."""
    return [{"name": "outputs",
             "data": [{"connectorName": name, "scale": scale,
                       "mode": {"width": width, "height": height, "refreshRate": 60000}}]},
            {"name": "setups",
             "data": [{"lidClosed": False, "outputs": [{"enabled": True, "outputIndex": 0,
                                                        "position": {"x": 0, "y": 0},
                                                        "priority": 0}]}]}]


def _free_x_display():
    """An X display number that no server holds, with its listening socket: XWayland is
    handed the socket, as a Plasma session's start-up hands it one, so KWin need not search."""
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in free_displays(120):
        lock = "/tmp/.X%d-lock" % number
        path = "/tmp/.X11-unix/X%d" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(64)
        return number, listener, (lock, path)
    raise Failure("no free X display from :120 on")


class KWinSession(Session):
    """kwin_wayland on a virtual output of LOGICAL_WIDTH x LOGICAL_HEIGHT at the given scale,
    with XWayland on a display of its own. Logs go to logs, or to the session's folder.
    settings are KWin's own for the session (kwinrc), group by group: {"Group": {"Key": value}}.
    """

    PREFIX = "korravane-kwin-"
    # A program shows a window again by showing it afresh, which makes it a new window to KWin.
    reshown_anew = True
    CANNOT = {"click": "KWin's fake input here is a keyboard alone",
              "drag": "KWin's fake input here is a keyboard alone",
              "tell what a window's title bar offers": "KWin's scripting does not say",
              "read a window's own pixels": "KWin takes the whole output"}

    def __init__(self, logs=None, scale=1, settings=None):
        check_tools(KWIN_TOOLS)
        self.Gio, self.GLib = _gio()
        self.settings = settings or {}
        self.kwin = None
        self.screen = None
        self.x11_ratio = 1
        self.keyboard = None
        self._dbus = None
        self._queries = 0
        super().__init__(logs, scale, LOGICAL_WIDTH, LOGICAL_HEIGHT)

    def _start(self):
        self.bus = self.start_bus()
        self._write_settings()
        self._start_kwin()
        self.keyboard = self.own(self._await_keyboard())
        self._set_x11_scale()

    def _write_settings(self):
        """KWin's settings, where it reads them: the account's kwinrc."""
        if not self.settings:
            return
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kwinrc"), "w") as out:
            for group, entries in self.settings.items():
                out.write("[%s]\n" % group)
                out.writelines("%s=%s\n" % entry for entry in entries.items())

    @property
    def kwin_log(self):
        return os.path.join(self.logs, "kwin_wayland.log")

    def _start_kwin(self):
        # The binary carries a file capability (to raise its priority) that a container refuses
        # to grant: a plain copy of it runs. It must keep its name, which it looks itself up by.
        binary = os.path.join(self.folder, "bin", "kwin_wayland")
        os.mkdir(os.path.dirname(binary))
        shutil.copy(shutil.which("kwin_wayland"), binary)
        self.kwin_version = major_version(binary)  # which a Plasma session names
        number, listener, files = _free_x_display()
        self.own(lambda: [os.unlink(path) for path in files if os.path.exists(path)])
        self._x_socket = self.own(listener)
        self.display = ":%d" % number
        self.wayland_display = "wayland-korravane"
        kwin_env = dict(self.env)
        # What a program started in a Plasma Wayland session finds.
        self.env.update(WAYLAND_DISPLAY=self.wayland_display, DISPLAY=self.display,
                        XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE",
                        KDE_FULL_SESSION="true", KDE_SESSION_VERSION=str(self.kwin_version))
        self._dbus = self.Gio.DBusConnection.new_for_address_sync(
            self.bus.address, self.Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | self.Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self._launch(binary, kwin_env, ["--virtual"])
        if not self._takes_screenshots():
            # KWin draws without OpenGL here (no graphics device), and then KWin 6 offers no
            # screenshots: it runs in a window on an X server of its own instead, whose
            # pictures are the screen's.
            stop_process(self.kwin)
            self._owned.remove(self.kwin)
            self.screen = self.own(XSession(SCREEN_DISPLAYS, self.logs, window_manager=None,
                                            scale=self.scale))
            self._launch(binary, dict(kwin_env, DISPLAY=self.screen.display),
                         ["--x11-display", self.screen.display])

    def _launch(self, binary, env, backend):
        env = dict(env,
                   # Screenshots without asking the user, as a test must take them.
                   KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1",
                   # The fake input for the test's keyboard: KWin offers it only to programs
                   # it trusts, which it finds by their launcher entries in ways that change
                   # from one KWin to the next.
                   KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   # KWin's scripts print to its log, where queries read the answers.
                   QT_FORCE_STDERR_LOGGING="1")
        command = [binary] + backend + self._size_arguments(backend[0]) + [
            "--socket", self.wayland_display, "--no-lockscreen", "--no-global-shortcuts",
            "--xwayland", "--xwayland-fd", str(self._x_socket.fileno()),
            "--xwayland-display", self.display]
        self.kwin = self.start_own(command, "kwin_wayland.log", env,
                                   pass_fds=(self._x_socket.fileno(),))
        poll("kwin_wayland's socket", START_TIMEOUT, self._socket_ready)
        poll("KWin's scripting on the session bus", START_TIMEOUT,
             lambda: self._windows(check_alive=True, quiet=True))

    def _size_arguments(self, backend):
        """The output's size and scale. KWin 5 takes them on its command line; KWin 6 takes the
        size there and the scale from the display settings saved for the account (its --scale
        only makes the output as many times larger), as Plasma's display settings save them."""
        if self.kwin_version < 6:
            return ["--width", str(LOGICAL_WIDTH), "--height", str(LOGICAL_HEIGHT),
                    "--scale", str(self.scale)]
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kwinoutputconfig.json"), "w") as out:
            json.dump(_output_settings(OUTPUT_NAMES[backend], self.width, self.height,
                                       self.scale), out)
        return ["--width", str(self.width), "--height", str(self.height)]

    def _takes_screenshots(self):
        (supported,) = self._call("/Effects", "org.kde.kwin.Effects", "isEffectSupported",
                                  self.GLib.Variant("(s)", ("screenshot",)), "(b)")
        return supported

    def _set_x11_scale(self):
        """How XWayland's pixels stand to the logical ones: KWin 5 by default makes its screen
        logical and enlarges what X11 programs draw; KWin 6 by default makes it the output's
        device pixels, and X11 programs scale themselves, by the Xft.dpi that Plasma's session
        sets, as it is set here."""
        root = self.tool(["xwininfo", "-root"])
        self.x11_ratio = int(re.search(r"Width:\s+(\d+)", root).group(1)) / LOGICAL_WIDTH
        if self.x11_ratio != 1:
            self.tool(["xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
                       "RESOURCE_MANAGER", "Xft.dpi:\t%d\n" % round(96 * self.x11_ratio)])

    def _await_keyboard(self):
        """A fake keyboard, once KWin offers one (it reads the launcher entries that allow it
        from a cache it may still be building); a failure names why KWin refused."""
        refused = []

        def offered():
            self._alive()
            try:
                return FakeKeyboard(os.path.join(self.runtime, self.wayland_display))
            except KeyboardError as error:
                refused[:] = [str(error)]
                return None

        try:
            return poll("KWin to offer its fake input", START_TIMEOUT, offered)
        except Failure as error:
            raise Failure("%s: %s" % (error, refused[0] if refused else "no answer")) from None

    def _alive(self):
        if self.kwin.poll() is not None:
            raise Failure("kwin_wayland exited with status %d (see %s)"
                          % (self.kwin.returncode, self.kwin_log))

    def _socket_ready(self):
        self._alive()
        return True if os.path.exists(os.path.join(self.runtime, self.wayland_display)) else None

    # KWin's session-bus interfaces.

    def _call(self, path, interface, method, arguments=None, reply=None, timeout=30):
        GLib = self.GLib
        try:
            result = self._dbus.call_sync(KWIN, path, interface, method, arguments,
                                          GLib.VariantType.new(reply) if reply else None,
                                          self.Gio.DBusCallFlags.NONE, timeout * 1000, None)
        except GLib.Error as error:
            raise Failure("KWin's %s.%s failed: %s" % (interface, method, error.message))
        return result.unpack() if result is not None else None

    def _script(self, body):
        """Runs a KWin script whose body returns a value, and returns that value: the script
        prints it as JSON behind a marker of its own, and KWin's log has it."""
        self._queries += 1
        name = "korravane-query-%d" % self._queries
        path = os.path.join(self.folder, name + ".js")
        with open(path, "w") as out:
            out.write("%sprint(%s + JSON.stringify((function () {\n%s\n})()));\n"
                      % (SCRIPT_HELPERS, json.dumps(name + " "), body))
        with open(self.kwin_log, "rb") as log:
            log.seek(0, os.SEEK_END)
            start = log.tell()
        GLib = self.GLib
        (number,) = self._call("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                               GLib.Variant("(ss)", (path, name)), "(i)")
        script = self._script_path(number)
        self._call(script, "org.kde.kwin.Script", "run")
        try:
            return poll("KWin's script %s to answer" % name, 20,
                        lambda: self._answer(start, name), interval=0.01)
        finally:
            self._call("/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       GLib.Variant("(s)", (name,)), "(b)")
            os.unlink(path)

    def _script_path(self, number):
        """Where KWin puts a loaded script on the bus: KWin 5 at /N, later ones at
        /Scripting/ScriptN."""
        for path in ("/Scripting/Script%d" % number, "/%d" % number):
            try:
                self._dbus.call_sync(KWIN, path, "org.freedesktop.DBus.Properties", "GetAll",
                                     self.GLib.Variant("(s)", ("org.kde.kwin.Script",)), None,
                                     self.Gio.DBusCallFlags.NONE, 30000, None)
                return path
            except self.GLib.Error:
                continue
        raise Failure("KWin put its script %d nowhere on the bus" % number)

    def _answer(self, start, name):
        self._alive()
        with open(self.kwin_log, "rb") as log:
            log.seek(start)
            text = log.read().decode(errors="replace")
        marker = name + " "
        at = text.find(marker)
        if at < 0:
            return None
        return json.loads(text[at + len(marker):].split("\n", 1)[0])

    def _windows(self, check_alive=False, quiet=False):
        """Every normal window and dialog, the bottom of the stack first: id, caption, whether
        minimised and active, the frame and the client area (logical pixels)."""
        if check_alive:
            self._alive()
        try:
            return self._script(WINDOWS_SCRIPT)
        except Failure:
            if quiet:
                return None
            raise

    def _with_window(self, wid, statement):
        """Runs statement on the window with id wid, named w there."""
        body = ("var all = windows();\n"
                "for (var i = 0; i < all.length; ++i) {\n"
                "  var w = all[i];\n"
                "  if (w.internalId.toString() === %s) { %s; return true; }\n"
                "}\nreturn false;" % (json.dumps(wid), statement))
        return self._script(body)

    def _find(self, wid):
        found = next((w for w in self._windows() if w["id"] == wid), None)
        if found is not None and found["x11"] is None and self.kwin_version >= 6:
            found["x11"] = self._x11_window(found)
        return found

    def _x11_window(self, found):
        """The X11 window of a window shown through XWayland, looked up on the X server by its
        program and title: KWin 6 no longer tells its scripts a window's X11 id. None for a
        Wayland window."""
        out = self.tool(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                         str(found["pid"]), "--name", "^%s$" % re.escape(found["caption"])],
                        check=False)
        ids = out.split()
        return int(ids[0]) if ids else None

    # The calls every session offers.

    def screenshot(self, window=None):
        """The whole output at its device pixels."""
        if window is not None:
            raise self.cannot("read a window's own pixels")
        if self.screen is None:
            return Screenshot(self).take()
        # KWin's window fills the X server's screen, from its top-left corner.
        return self.screen.screenshot()

    def visible_windows(self, title):
        return [w["id"] for w in self._windows()
                if w["caption"] == title and not w["minimized"]]

    def window(self, wid, device_pixels=True):
        """The window's client area and KWin's frame round it, in device pixels (or logical
        ones); None while it is not shown."""
        found = self._find(wid)
        if found is None or found["minimized"]:
            return None
        client = self._client_area(found)
        if client is None:
            return None
        s = self.scale if device_pixels else 1
        fx, fy, fw, fh = (round(v * s) for v in found["frame"])
        cx, cy, cw, ch = (round(v * s) for v in client)
        return Window(wid, cx, cy, cw, ch, (cx - fx, fx + fw - cx - cw, cy - fy,
                                            fy + fh - cy - ch))

    def x11_id(self, wid):
        """The X11 window id of a window shown through XWayland; None for a Wayland one."""
        found = self._find(wid)
        return found["x11"] if found else None

    def runs_on_x11(self, wid):
        return self.x11_id(wid) is not None

    def _client_area(self, found):
        """The client area in logical pixels. A Wayland window's surface is its client area
        (KWin draws the frame outside it); an X11 window's is the frame KWin puts it in, so
        the client window is looked up on the X server, whose pixels are x11_ratio to the
        logical one. Its place is its offset in the window KWin put it in, from where KWin
        draws that window (its buffer): KWin 5, where X11 programs scale themselves, draws it
        at a half logical pixel a device pixel right of and below where the X server has it."""
        if found["x11"] is None:
            return found["surface"]
        client = window_geometry(self.tool(["xwininfo", "-id", str(found["x11"])], check=False))
        frame = self._x11_frame(found["x11"])
        if client is None or frame is None:
            return None
        ratio = self.x11_ratio
        x, y = found["surface"][:2]
        return [x + (client[0] - frame[0]) / ratio, y + (client[1] - frame[1]) / ratio,
                client[2] / ratio, client[3] / ratio]

    def _x11_frame(self, xid):
        """The X server's geometry of the window KWin put an X11 client in (the client itself
        while it has none), or None once it has gone."""
        while True:
            tree = self.tool(["xwininfo", "-id", str(xid), "-tree"], check=False)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", tree)
            if parent is None:
                return None
            if "the root window" in parent.group(2):
                return window_geometry(self.tool(["xwininfo", "-id", str(xid)], check=False))
            xid = int(parent.group(1), 16)

    def title(self, wid):
        found = self._find(wid)
        return found["caption"] if found else None

    def stacking(self):
        return [w["id"] for w in self._windows()]

    def focused(self, wid):
        found = self._find(wid)
        return bool(found and found["active"])

    def minimised(self, wid):
        found = self._find(wid)
        return bool(found and found["minimized"])

    def bring_to_front(self, wid):
        self._with_window(wid, "activate(w)")

    def minimise(self, wid):
        """What a minimise button or the task manager does."""
        self._with_window(wid, "w.minimized = true")

    def move(self, wid, x, y):
        """Moves the window's frame to x, y (device pixels), as a drag of its title bar does."""
        s = self.scale
        self._with_window(wid, "var g = w.frameGeometry; w.frameGeometry = {x: %g, y: %g, "
                               "width: g.width, height: g.height}" % (x / s, y / s))

    def close_by_window_manager(self, wid):
        """What the title-bar close box does."""
        self._with_window(wid, "w.closeWindow()")

    def keys(self, *names):
        try:
            self.keyboard.press(names, 20)
        except KeyboardError as error:
            raise Failure("KWin's fake input: %s" % error) from None

    def keys_async(self, *names, delay=10):
        """Starts typing without waiting, through a keyboard of its own; the caller reaps the
        returned process."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_keyboard.py")
        return self.start([sys.executable, script, str(delay)] + list(names), os.devnull)


# What every script may call, in the words of the KWin that runs it: KWin 6 renamed the
# workspace's clients to windows.
SCRIPT_HELPERS = """\
function windows() {
  return workspace.windowList ? workspace.windowList() : workspace.clientList();
}
function activate(w) {
  if ("activeWindow" in workspace) workspace.activeWindow = w; else workspace.activeClient = w;
}
"""

# The windows a player deals with, bottom of the stack first, with what the checks read.
WINDOWS_SCRIPT = """
function rect(r) { return [r.x, r.y, r.width, r.height]; }
var all = windows().slice();
all.sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });
var found = [];
for (var i = 0; i < all.length; ++i) {
  var w = all[i];
  if (!w.normalWindow && !w.dialog) continue;
  found.push({id: w.internalId.toString(), caption: w.caption, minimized: w.minimized,
              active: w.active, frame: rect(w.frameGeometry), surface: rect(w.bufferGeometry),
              x11: w.windowId || null, pid: w.pid});
}
return found;
"""


class Screenshot:
    """One picture of the whole output through KWin's screenshot interface, which writes the
    pixels to a pipe while the call is answered: the pipe is read meanwhile, until it has the
    whole picture."""

    def __init__(self, session):
        self.session = session
        self.data = bytearray()
        self.done = threading.Event()

    def _drain(self, fd):
        while not self.done.is_set():
            ready, _, _ = select.select([fd], [], [], 0.05)
            chunk = os.read(fd, 1 << 20) if ready else None
            if chunk == b"":
                return  # every writer has closed the pipe
            if chunk:
                self.data += chunk

    def take(self):
        Gio, GLib = self.session.Gio, self.session.GLib
        read_end, write_end = os.pipe()
        reader = threading.Thread(target=self._drain, args=(read_end,), daemon=True)
        reader.start()
        fds = Gio.UnixFDList.new()
        fds.append(write_end)
        os.close(write_end)
        options = {"native-resolution": GLib.Variant("b", True),
                   "include-cursor": GLib.Variant("b", False)}
        try:
            result, _ = self.session._dbus.call_with_unix_fd_list_sync(
                KWIN, "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                "CaptureWorkspace", GLib.Variant("(a{sv}h)", (options, 0)),
                GLib.VariantType.new("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
            info = result.unpack()[0]
            size = info["stride"] * info["height"]
            poll("KWin's screenshot to arrive", 30,
                 lambda: True if len(self.data) >= size or not reader.is_alive() else None,
                 interval=0.01)
        except GLib.Error as error:
            raise Failure("KWin's screenshot failed: %s" % error.message)
        finally:
            self.done.set()
            reader.join()
            os.close(read_end)
        return _as_ppm(info, bytes(self.data))


# The toolkit's pixel formats KWin writes: 32 bits, blue first in memory (little-endian ARGB)
# or red first (RGBA).
BGRA_FORMATS = {4, 5, 6}
RGBA_FORMATS = {17, 18, 19}


def _as_ppm(info, data):
    width, height, stride, kind = info["width"], info["height"], info["stride"], info["format"]
    if kind not in BGRA_FORMATS | RGBA_FORMATS or len(data) < stride * height:
        raise Failure("KWin's screenshot: %d bytes of format %d for %d x %d"
                      % (len(data), kind, width, height))
    rows = b"".join(data[y * stride : y * stride + width * 4] for y in range(height))
    rgb = bytearray(width * height * 3)
    red, blue = (2, 0) if kind in BGRA_FORMATS else (0, 2)
    rgb[0::3], rgb[1::3], rgb[2::3] = rows[red::4], rows[1::4], rows[blue::4]
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)
