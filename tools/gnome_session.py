"""The GNOME Shell session (a Session, see session.py) for the end-to-end test: the real
gnome-shell as a headless Wayland compositor with one virtual monitor, its X server for X11
programs (XWayland), a system bus of the session's own besides its session bus, and the
player's tools pointed at it (window look-ups, keys, moves, minimise, the compositor's close and
screenshots, all through the shell itself).

What a GNOME session needs, and how it gets it here:
  - XDG_CURRENT_DESKTOP=GNOME, as a GNOME session sets it: only then does mutter read GNOME's own
    defaults (among them attach-modal-dialogs, which attaches a modal window that names a
    parent to that parent).
  - A system bus: one of the session's own, which starts no service. No login manager: where
    the machine's login manager lists seats (/run/systemd/seats), the shell would try to take
    one, so it runs in a mount namespace of its own (unshare, which takes root), where an empty
    /run/systemd tells it there are none, and an empty /tmp holds only its own X display (it
    takes the lowest free display number and gives up after 50 taken ones); programs outside
    reach that display through its abstract socket. Where no seat is listed (a container, a
    chroot, a build machine), the shell runs as it is, as any account.
  - Control of the shell from outside: a small extension of the session's own turns on the
    shell's unsafe mode, in which org.gnome.Shell.Eval runs JavaScript inside the shell (window
    rectangles, the focus, the stacking order, keys typed on a virtual keyboard of the shell's
    own, clicks and drags of its virtual pointer, moves, minimise) and org.gnome.Shell.Screenshot takes
    screenshots. The extension is listed by a session mode of its own, which is the shell's user
    session and that extension.
  - At scale 2, a 2560 x 2048 virtual monitor at scale 2 from the start (the display settings
    saved for the account, as after a change in the desktop's settings), and the X settings
    daemon (gsd-xsettings), which gives X11 programs the matching Xft.dpi, as a real session
    has.

Coordinates are device pixels. GNOME 43 lays monitors out in device pixels; GNOME 48 in logical
ones (its scale-monitor-framebuffer is on by default), and the session turns the shell's
rectangles into device pixels by the ratio it finds between the monitor and its layout (an X11
window's client area it reads from XWayland there, which has it to the device pixel).

Standard library only; the tools come from tools/install-deps.sh.
"""

import json
import os
import re
import subprocess

from session import (Failure, Session, SessionBus, Window, descendants, major_version, poll,
                     window_geometry)

GNOME_TOOLS = ["gnome-shell", "Xwayland", "dbus-daemon", "dbus-send", "unshare", "xprop",
               "xwininfo", "convert"]
XSETTINGS_DAEMON = "/usr/libexec/gsd-xsettings"
# The virtual monitor at scale 1; at scale 2 it is twice as wide and high.
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
# Where a login manager lists the machine's seats.
SEATS = "/run/systemd/seats"
EXTENSION = "korravane-test-control@korravane"
MODE = "korravane-test"
# Where the program's own title bar puts its client area inside the window the compositor frames,
# in logical pixels (left, right, top, bottom): natively on Wayland, where the shell draws no
# title bars, the program draws its own (desktop/title_bar.h) in place of the toolkit's.
PROGRAM_TITLE_BAR = (0, 0, 32, 0)

# The extension's code, by the first shell version that loads it: the shell took extensions as
# scripts with functions of their own until 44, and as modules that export a class from 45 on.
EXTENSION_CODE = {
    0: """\
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() { global.context.unsafe_mode = false; }
""",
    45: """\
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
export default class extends Extension {
    enable() { global.context.unsafe_mode = true; }
    disable() { global.context.unsafe_mode = false; }
}
""",
}

# The system bus answers on its socket and starts nothing.
SYSTEM_BUS_CONFIG = """\
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={address}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

# The virtual monitor's scale, as the display settings keep it for the next login.
MONITORS = """\
<monitors version="2">
  <configuration>
    <logicalmonitor>
      <x>0</x><y>0</y><scale>{scale}</scale><primary>yes</primary>
      <monitor>
        <monitorspec>
          <connector>Meta-0</connector><vendor>MetaVendor</vendor>
          <product>MetaVirtualMonitor</product><serial>0x00</serial>
        </monitorspec>
        <mode><width>{width}</width><height>{height}</height><rate>60.000</rate></mode>
      </monitor>
    </logicalmonitor>
  </configuration>
</monitors>
"""

# Run by sh inside the shell's mount namespace, with the session's folder as $1 and the shell's
# command after it: an empty /run/systemd and /tmp, the session's folder kept where it was.
NAMESPACE_SETUP = """\
set -e
folder="$1"; shift
mount -t tmpfs tmpfs /run/systemd
mkdir /run/systemd/session
mount --bind "$folder" /run/systemd/session
mount -t tmpfs tmpfs /tmp
mkdir -p "$folder"
mount --move /run/systemd/session "$folder"
mkdir -m 1777 /tmp/.X11-unix
exec "$@"
"""

# The JavaScript helpers every call may use, defined once in the shell.
HELPERS = """\
const { Clutter, GLib, Meta } = imports.gi;
globalThis.korravane = {
    windows() {
        return global.get_window_actors().map(a => a.meta_window)
            .filter(w => w.get_window_type() !== Meta.WindowType.DESKTOP && w.get_title());
    },
    byId(id) { return this.windows().find(w => String(w.get_id()) === id) || null; },
    rect(r) { return [r.x, r.y, r.width, r.height]; },
    describe(w) {
        const actor = w.get_compositor_private();
        const dim = actor ? actor.get_effect('gnome-shell-window-dimmer') : null;
        return {
            id: String(w.get_id()), title: w.get_title(),
            frame: this.rect(w.get_frame_rect()),
            client: this.rect(w.frame_rect_to_client_rect(w.get_frame_rect())),
            x11: w.get_client_type() === Meta.WindowClientType.X11,
            description: w.get_description(),
            shown: !w.minimized && !!actor && actor.visible && w.showing_on_its_workspace(),
            minimized: w.minimized, focused: w.has_focus(), attached: w.is_attached_dialog(),
            dimmed: !!(dim && dim.enabled),
            actions: { CLOSE: w.can_close(), MINIMIZE: w.can_minimize(),
                       MAXIMIZE_HORZ: w.can_maximize(), RESIZE: w.allows_resize() },
        };
    },
    // The virtual pointer and keyboard are made as the helpers load, before any program starts:
    // a headless shell has no input device of its own, and its seat offers programs a pointer
    // (or a keyboard) only once one exists. A pointer made at the first press would reach the
    // program under it together with that press, which the program can miss while it is still
    // taking up the new pointer.
    pointer: Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE),
    // The shell's virtual pointer to x, y, and its left button pressed or released where
    // button is true or false.
    point(x, y, button) {
        const now = GLib.get_monotonic_time();
        this.pointer.notify_absolute_motion(now, x, y);
        if (button !== null) {
            const state = button ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED;
            this.pointer.notify_button(now, Clutter.BUTTON_PRIMARY, state);
        }
    },
    // The button is down, or the move of a window it began has not ended yet: GNOME Shell 48
    // reads the button's release on an input thread of its own, and ends the move only once its
    // main loop takes the release in.
    grabs: 0,
    // Every move begun so far, for a drag that the shell did not follow to say whether one began.
    begun: 0,
    held() {
        return this.grabs > 0 || !!(global.get_pointer()[2] & Clutter.ModifierType.BUTTON1_MASK);
    },
    typing: [],
    keyboard: Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE),
    type(names, delay) {
        const idle = this.typing.length === 0;
        for (const name of names)
            this.typing.push({ keyval: Clutter['KEY_' + name], delay });
        if (idle)
            this.typeNext();
    },
    typeNext() {
        const key = this.typing[0];
        if (!key)
            return;
        const now = GLib.get_monotonic_time();
        this.keyboard.notify_keyval(now, key.keyval, Clutter.KeyState.PRESSED);
        this.keyboard.notify_keyval(now, key.keyval, Clutter.KeyState.RELEASED);
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, key.delay, () => {
            this.typing.shift();
            this.typeNext();
            return GLib.SOURCE_REMOVE;
        });
    },
};
global.display.connect('grab-op-begin', () => { korravane.grabs++; korravane.begun++; });
global.display.connect('grab-op-end', () => { korravane.grabs = Math.max(0, korravane.grabs - 1); });
true
"""


class SystemBus(SessionBus):
    """A system bus of the session's own, on which no service starts."""

    NAME = "system-bus"

    def configuration(self, folder):
        path = os.path.join(folder, "system-bus.conf")
        with open(path, "w") as out:
            out.write(SYSTEM_BUS_CONFIG.format(address=os.path.join(folder, self.NAME)))
        return ["--config-file=" + path]


class Typing:
    """Keys the shell types one after the other; poll() and wait() as for a process."""

    def __init__(self, session):
        self.session = session

    def poll(self):
        return 0 if self.session.eval("korravane.typing.length") == 0 else None

    def wait(self, timeout):
        poll("the keys to be typed", timeout, self.poll, interval=0.05)
        return 0


class GnomeSession(Session):
    """GNOME Shell on one virtual monitor at the given scale (1 or 2), its logs in logs or in the
    session's folder. The programs it starts run through XWayland, or natively on Wayland once
    native(True) is called. Its folder is under /tmp, where the shell's namespace keeps it at
    the same path."""

    PREFIX = "korravane-gnome-"
    CANNOT = {"read a window's own pixels": "the shell takes the whole screen"}

    def __init__(self, logs=None, scale=1):
        self.own_namespace = _seats_listed()
        if self.own_namespace and os.geteuid() != 0:
            raise Failure("this machine's login manager lists seats (%s), which gnome-shell would"
                          " try to take: the test runs it in a mount namespace without them,"
                          " which takes root: run the test as root" % SEATS)
        self.window_manager = "gnome-shell"
        self.shell_version = major_version("gnome-shell")  # which an extension must name
        self.layout_ratio = 1
        super().__init__(logs, scale, SCREEN_WIDTH, SCREEN_HEIGHT)

    def _start(self):
        self._prepare_home()
        self.system_bus = self.start_bus(SystemBus, self.folder)
        self.start_bus()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus.address
        self._start_shell()
        self._prepare_desktop()
        self.xwayland_env, self.native_env = self._program_envs()
        self.program_env = self.tool_env = self.xwayland_env
        self._start_xsettings()
        # What the shell started on the buses at its start (the accessibility registry among
        # them) belongs to the session.
        self.services = set(self.processes_on_display())

    def _prepare_home(self):
        """The test's extension and session mode, and the monitor's saved scale."""
        data = os.path.join(self.folder, "data")
        os.makedirs(os.path.join(data, "gnome-shell", "modes"))
        extension = os.path.join(data, "gnome-shell", "extensions", EXTENSION)
        os.makedirs(extension)
        with open(os.path.join(data, "gnome-shell", "modes", MODE + ".json"), "w") as out:
            json.dump({"parentMode": "user", "enabledExtensions": [EXTENSION]}, out)
        with open(os.path.join(extension, "metadata.json"), "w") as out:
            json.dump({"uuid": EXTENSION, "name": "Test control",
                       "description": "Turns on the shell's unsafe mode for the tests",
                       "shell-version": [str(self.shell_version)]}, out)
        with open(os.path.join(extension, "extension.js"), "w") as out:
            out.write(for_version(EXTENSION_CODE, self.shell_version))
        os.makedirs(self.env["XDG_CONFIG_HOME"])
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "monitors.xml"), "w") as out:
            out.write(MONITORS.format(scale=self.scale, width=self.width, height=self.height))
        system_data = os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
        self.env.update(XDG_DATA_DIRS=data + ":" + system_data, XDG_CURRENT_DESKTOP="GNOME",
                        XDG_SESSION_TYPE="wayland",
                        # Settings as a fresh account has them, kept in memory.
                        GSETTINGS_BACKEND="memory")

    def _start_shell(self):
        monitor = "%dx%d" % (self.width, self.height)
        namespace = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                     NAMESPACE_SETUP, "sh", self.folder] if self.own_namespace else []
        command = namespace + ["gnome-shell", "--wayland", "--headless", "--sm-disable",
                   "--virtual-monitor", monitor, "--wayland-display", "wayland-0",
                   "--mode=" + MODE]
        log = os.path.join(self.logs, "gnome-shell.log")
        self.shell = self.start_own(command, "gnome-shell.log")

        def answering():
            if self.shell.poll() is not None:
                raise Failure("gnome-shell exited with status %d%s (see %s)"
                              % (self.shell.returncode, _error_in(log), log))
            return True if self.eval("global.context.unsafe_mode", check=False) else None

        poll("gnome-shell to start and take the test's calls", 60, answering, interval=0.2)
        self.eval(HELPERS)
        self.display = "wayland-0"

    def _prepare_desktop(self):
        """What a player finds once logged in and past the overview the shell opens with, at
        the session's scale."""
        poll("gnome-shell to finish starting up", 60, lambda: True if self.eval(
            "!Main.layoutManager._startingUp") else None, interval=0.2)
        self._check_scale()
        # The overview cannot close while it is still opening.
        poll("the overview to close", 30, lambda: True if self.eval(
            "if (Main.overview.visible && !Main.overview.animationInProgress)"
            " Main.overview.hide();"
            " !Main.overview.visible && !Main.overview.animationInProgress") else None,
             interval=0.2)
        # The virtual keyboard is ready once a key typed on it is handled.
        self.keys("Shift_L")

    def _check_scale(self):
        poll("the monitor to be at scale %d" % self.scale, 20, lambda: True if self.eval(
            "global.display.get_monitor_scale(0) === %d" % self.scale) else None)
        self.layout_ratio = self.width / self.eval("global.display.get_monitor_geometry(0).width")

    def _program_envs(self):
        """The environment of a program started in the session: through XWayland (as the
        program chooses where both are named), and natively where there is no X server."""
        def xwayland():
            for pid in descendants(self.shell.pid):
                try:
                    with open("/proc/%d/cmdline" % pid, "rb") as f:
                        argv = f.read().decode().split("\0")
                except OSError:
                    continue
                if os.path.basename(argv[0]) == "Xwayland" and "-auth" in argv:
                    return argv[1], argv[argv.index("-auth") + 1]
            return None

        self.x_display, authority = poll("gnome-shell's XWayland", 30, xwayland)
        native = dict(self.env, WAYLAND_DISPLAY=self.display)
        return dict(native, DISPLAY=self.x_display, XAUTHORITY=authority), native

    def _start_xsettings(self):
        if not os.path.exists(XSETTINGS_DAEMON):
            raise Failure("%s is missing (gnome-settings-daemon)" % XSETTINGS_DAEMON)
        self.start_own([XSETTINGS_DAEMON], "gsd-xsettings.log", self.xwayland_env)
        dpi = str(96 * self.scale)
        poll("Xft.dpi %s from the X settings daemon" % dpi, 30, lambda: True if re.search(
            r"Xft\.dpi:(\\t|\s)*%s\b" % dpi,  # xprop writes a tab as \t
            self._check_x_server() or self.tool(["xprop", "-root", "RESOURCE_MANAGER"],
                                                check=False)) else None)

    def _check_x_server(self):
        """The shell says in its log when it could not start its X server: its X11 tools would
        wait for it in vain."""
        with open(os.path.join(self.logs, "gnome-shell.log"), errors="replace") as f:
            failed = re.search(r"Failed to init X11 display.*|Error starting X11 services.*",
                               f.read())
        if failed:
            raise Failure("gnome-shell started no X server for X11 programs: %s (GNOME Shell 48"
                          " needs /sys mounted, as on any running system)" % failed.group(0))

    def native(self, on):
        """Whether the programs started from now on run natively on Wayland (no X server named)
        or through XWayland."""
        self.program_env = self.native_env if on else self.xwayland_env

    def _call(self, interface, method, *arguments, check=True):
        return self.tool(["dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell",
                          "/org/gnome/Shell" + ("/Screenshot" if interface == "Screenshot" else ""),
                          "org.gnome.Shell%s.%s" % ("." + interface if interface else "", method)]
                         + list(arguments), check=check)

    def eval(self, code, check=True):
        """Runs JavaScript in the shell and returns its value; None where the shell does not
        answer or (check=False) the code fails."""
        reply = self._call("", "Eval", "string:" + code, check=False)
        success = re.search(r"boolean (true|false)", reply)
        value = re.search(r'string "(.*)"\s*$', reply, re.S)
        if success and success.group(1) == "true" and value:
            return json.loads(value.group(1)) if value.group(1) else None
        if check:
            raise Failure("gnome-shell did not run %r: %s" % (code[:60], reply.strip()[-200:]))
        return None

    def _windows(self):
        return self.eval("korravane.windows().map(w => korravane.describe(w))")

    def _describe(self, wid):
        return self.eval("(w => w && korravane.describe(w))(korravane.byId('%s'))" % wid)

    def screenshot(self, window=None):
        if window is not None:
            raise self.cannot("read a window's own pixels")
        path = os.path.join(self.folder, "screenshot.png")
        self._call("Screenshot", "Screenshot", "boolean:false", "boolean:false", "string:" + path)
        try:
            return subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                                  capture_output=True, timeout=60).stdout
        finally:
            os.remove(path)

    def visible_windows(self, title):
        return [w["id"] for w in self._windows() if w["title"] == title and w["shown"]]

    def window(self, wid):
        """The window's client rectangle and its frame, or None while it is not shown. Where the
        program draws its own title bar (natively on Wayland), the client area lies below it."""
        w = self._describe(wid)
        if w is None or not w["shown"]:
            return None
        fx, fy, fwidth, fheight = self._device(w["frame"])
        if w["x11"]:
            x, y, width, height = self._device(w["client"])
            extents = (x - fx, fx + fwidth - x - width, y - fy, fy + fheight - y - height)
            if self.layout_ratio != 1:
                x, y, width, height = self._x11_client(w["description"]) or (x, y, width, height)
        else:
            extents = tuple(side * self.scale for side in PROGRAM_TITLE_BAR)
            x, y = fx + extents[0], fy + extents[2]
            width = fwidth - extents[0] - extents[1]
            height = fheight - extents[2] - extents[3]
        return Window(wid, x, y, width, height, extents)

    def _x11_client(self, description):
        """An X11 window's client area as XWayland has it, in device pixels: to the pixel,
        where the shell's logical layout halves them. The shell describes an X11 window by its
        id."""
        found = re.match(r"0x[0-9a-fA-F]+", description or "")
        if not found:
            return None
        return window_geometry(self.tool(["xwininfo", "-id", found.group(0)], check=False))

    @property
    def x11_place_step(self):
        """How many device pixels apart the places are that the shell gives an X11 window. GNOME
        48 lays windows out in logical pixels: an X11 window moved to a device pixel between two
        of them goes to the one up or left of it (at scale 2, x 933 becomes 932). GNOME 43 lays
        them out in device pixels and places them to the pixel."""
        return round(self.layout_ratio)

    def work_area(self):
        """The part of the screen the top bar leaves free: x, y, width, height."""
        return self._device(self.eval("korravane.rect(global.workspace_manager"
                                      ".get_active_workspace().get_work_area_for_monitor(0))"))

    def _device(self, rect):
        """A rectangle in the shell's layout, in device pixels."""
        return tuple(round(v * self.layout_ratio) for v in rect)

    def title(self, wid):
        w = self._describe(wid)
        return w["title"] if w else None

    def attached(self, wid):
        """Whether the shell has attached the window to its parent, as GNOME attaches modal
        dialogs: placed on it, moved with it, the parent dimmed."""
        return self._describe(wid)["attached"]

    def dimmed(self, wid):
        return self._describe(wid)["dimmed"]

    def allowed_actions(self, wid):
        return {name for name, allowed in self._describe(wid)["actions"].items() if allowed}

    def focused(self, wid):
        w = self._describe(wid)
        return bool(w and w["focused"])

    def bring_to_front(self, wid):
        self.eval("korravane.byId('%s').activate(global.get_current_time()); true" % wid)

    def move(self, wid, x, y):
        self.eval("korravane.byId('%s').move_frame(true, %d, %d); true"
                  % (wid, round(x / self.layout_ratio), round(y / self.layout_ratio)))

    def _point(self, at, button="null"):
        """The shell's virtual pointer to at (device pixels), its left button pressed there
        ("true") or released ("false") or neither."""
        x, y = (round(v / self.layout_ratio) for v in at)
        return self.eval("korravane.point(%d, %d, %s); true" % (x, y, button))

    def _press(self, at, timeout=20):
        """The left button pressed at at, once the pointer is there: the program under it takes
        a press only once the shell has told it the pointer came in."""
        there = [round(v / self.layout_ratio) for v in at]
        poll("the pointer to come to %r" % (at,), timeout, lambda: True if self._point(at) and
             self.eval("global.get_pointer().slice(0, 2)") == there else None)
        self._point(at, "true")

    def _release(self, at, timeout=20):
        """The left button released at at, and returns once the shell has handled it, the move
        of a window it began ended: a key typed on the shell's virtual keyboard before that
        would reach the move, which takes every key, and not the window."""
        self._point(at, "false")
        poll("the shell to handle the button's release", timeout,
             lambda: True if self.eval("!korravane.held()") else None)

    def click(self, x, y, window=None):
        """A left click at x, y on the screen, or inside window's client area when one is
        given."""
        if window is not None:
            inside = self.window(window)
            x, y = x + inside.x, y + inside.y
        self._press((x, y))
        self._release((x, y))

    def drag(self, start, end, arrived, timeout=20):
        """Drags with the left button of the shell's virtual pointer from start to end, in steps,
        and holds the button there until arrived() returns something, which it returns. The
        pointer moves on at the end meanwhile, as a player's hand does: what follows the drag (a
        window whose move the shell begins once its program asks) catches up at the next
        motion."""
        begun = self.eval("korravane.begun")
        self._press(start, timeout)
        try:
            steps = 8
            for step in range(1, steps + 1):
                self._point([a + (b - a) * step / steps for a, b in zip(start, end)])

            def followed():
                self._point((end[0] - self.layout_ratio, end[1]))
                self._point(end)
                return arrived()

            try:
                followed_by = poll("the drag to %r to be followed" % (end,), timeout, followed)
            except Failure as failure:
                began = self.eval("korravane.begun") > begun
                raise Failure("%s; the shell %s" % (failure, "began a move the pointer did not "
                              "carry" if began else "began no move")) from None
            # The release below waits for the move to end, which only works if the shell tells
            # of its moves.
            if not self.eval("korravane.grabs > 0"):
                raise Failure("the shell followed the drag without telling of a move begun")
            return followed_by
        finally:
            self._release(end, timeout)

    def minimise(self, wid):
        self.eval("korravane.byId('%s').minimize(); true" % wid)

    def minimised(self, wid):
        w = self._describe(wid)
        return None if w is None else w["minimized"]

    def stacking(self):
        return self.eval("global.display.sort_windows_by_stacking(korravane.windows())"
                         ".map(w => String(w.get_id()))")

    def close_by_window_manager(self, wid):
        self.eval("korravane.byId('%s').delete(global.get_current_time()); true" % wid)

    def keys_async(self, *names, delay=10):
        """Types the keys on the shell's virtual keyboard."""
        self.eval("korravane.type(%s, %d); true" % (json.dumps(list(names)), delay))
        return Typing(self)


def _error_in(log):
    """The shell's last error message in its log, as ": message", or nothing."""
    with open(log, errors="replace") as f:
        errors = re.findall(r"-ERROR \*\*: [\d:.]+: (.*)", f.read())
    return ": " + errors[-1] if errors else ""


def _seats_listed():
    try:
        return bool(os.listdir(SEATS))
    except FileNotFoundError:
        return False


def for_version(table, version):
    """The entry of a table keyed by the first shell version it holds for."""
    return table[max(first for first in table if first <= version)]

