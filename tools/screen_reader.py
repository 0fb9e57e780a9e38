"""The screen-reader session (a Session, see session.py): an X session (desktop_session.XSession)
with Orca listening on the accessibility bus that the session bus starts, what it would speak
read from its debug log, and the accessible tree read through AT-SPI. The end-to-end test and
the key-latency benchmark share it.

Standard library only; Orca, the accessibility bus and the AT-SPI bindings come from
tools/install-deps.sh."""

import json
import os
import re
import subprocess

from desktop_session import XSession
from session import Failure, poll

# Orca and the AT-SPI bindings are the system's Python packages (python3-pyatspi).
SYSTEM_PYTHON = "/usr/bin/python3"
ORCA = "/usr/bin/orca"
# Orca starts in a few seconds; under load, and with a first start of the accessibility bus,
# it takes longer.
START_TIMEOUT = 60
# The first Orca release seen to watch the X server's keys itself rather than listen through the
# accessibility registry (Debian 13's; Debian 12 has 43).
ORCA_WATCHING_X = 48

# Orca as installed, run with two differences. It refuses to start while any other process of
# the user is named orca, in whatever session: a test or benchmark running beside another (or
# beside the user's own Orca) would fail. Each session here has buses of its own, so its Orca
# minds only its own session. And it writes its debug log through a buffer that it flushes only
# when full, so what it speaks would reach the file seconds or minutes late: the log is opened
# line-buffered. Arguments: Orca's path, then the log's path or nothing.
_ORCA = """
import builtins, sys
orca, log = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else None)
_open = builtins.open
def _open_log_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and not args:
        kwargs.setdefault("buffering", 1)
    return _open(file, mode, *args, **kwargs)
builtins.open = _open_log_line_buffered
launcher = {"__name__": "orca_launcher", "__file__": orca}
with _open(orca, encoding="utf-8") as script:
    exec(compile(script.read(), orca, "exec"), launcher)
launcher["otherOrcas"] = lambda: []
sys.argv = [orca] + (["--debug-file", log] if log else [])
sys.exit(launcher["main"]())
"""

# One thing Orca spoke: the text between the quotes, which may run over several lines of the
# log, each further line indented; the voice, if named, ends the line.
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{[^\n]*\}|\[[^\n]*\])?$",
                     re.S | re.M)
_CONTINUATION = re.compile(r"\n {18}")

# Prints the accessible tree of the application named on the command line as JSON: each
# object's role, name, description and children. The role is named after AT-SPI's constant for
# it ("push button" for ATSPI_ROLE_PUSH_BUTTON), the same on every release: the names that AT-SPI
# gives the roles for reading out change between releases, and at-spi2-core 2.56 renamed
# PUSH_BUTTON to BUTTON, keeping the older name as an alias of the same value, by which the
# role is named here.
_TREE = """
import json, sys
import pyatspi
from gi.repository import Atspi

ALIASES = {int(getattr(Atspi.Role, name)): name for name in ["PUSH_BUTTON"]}

def role_name(role):
    name = ALIASES.get(int(role)) or role.value_name.removeprefix("ATSPI_ROLE_")
    return name.lower().replace("_", " ")

def node(obj):
    return {"role": role_name(obj.getRole()), "name": obj.name,
            "description": obj.description,
            "children": [node(child) for child in obj if child is not None]}

for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == sys.argv[1]:
        print(json.dumps(node(app)))
        break
"""


# How Orca has its key presses, in two numbers from the accessibility registry: the keystroke
# listeners (Orca 43 listens through the registry), and the desktop's events registered (Orca 48
# watches the X server's keys itself, through at-spi2-core's device, which it starts just before
# it registers for the desktop's events; it adds no keystroke listener).
_KEYS_HEARD = """
from gi.repository import Gio, GLib
session = Gio.bus_get_sync(Gio.BusType.SESSION)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                            None, GLib.VariantType("(s)"), 0, 5000).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
listeners = bus.call_sync("org.a11y.atspi.Registry",
                          "/org/a11y/atspi/registry/deviceeventcontroller",
                          "org.a11y.atspi.DeviceEventController", "GetKeystrokeListeners",
                          None, None, 0, 5000).unpack()[0]
events = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                       "org.a11y.atspi.Registry", "GetRegisteredEvents",
                       None, None, 0, 5000).unpack()[0]
print(len(listeners), len(events))
"""


def orca_release():
    """The installed Orca's major version, such as 43: releases word some of what they speak
    differently."""
    result = subprocess.run(
        [SYSTEM_PYTHON, "-c", "from orca import orca_platform; print(orca_platform.version)"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
    found = re.match(r"(\d+)\.", result.stdout)
    if not found:
        raise Failure("Orca's version is unknown: %s" % (result.stdout + result.stderr).strip())
    return int(found.group(1))


class ScreenReaderSession(XSession):
    """An X session (see XSession for the arguments) with Orca started on its display and bus,
    speech going nowhere. With debug_log its debug log records every line it would speak;
    without, Orca runs as a player runs it (the log costs time on every key press)."""

    def __init__(self, first_display, logs=None, window_manager="openbox", scale=1,
                 debug_log=True):
        self.debug_log = debug_log
        super().__init__(first_display, logs, window_manager, scale)

    def _start(self):
        super()._start()
        self.log = os.path.join(self.logs, "orca-debug.log")
        home = os.path.join(self.folder, "orca-home")
        os.makedirs(home)
        self.orca_env = dict(self.env)
        self.orca_env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "GSETTINGS_BACKEND": "memory",
            # No speech server is started for it: a spawned one would outlive the session.
            "SPEECHD_CMD": "/bin/false",
        })
        command = [SYSTEM_PYTHON, "-c", _ORCA, ORCA] + ([self.log] if self.debug_log else [])
        self.orca = self.start_own(command, "orca.log", self.orca_env)
        if self.debug_log:
            self.await_spoken("Orca to start", lambda text: text == "Screen reader on.",
                              timeout=START_TIMEOUT)
        else:
            self.keys_from_x = orca_release() >= ORCA_WATCHING_X
            poll("Orca to listen to the keys", START_TIMEOUT, self._keys_heard, interval=0.5)

    def _keys_heard(self):
        if self.orca.poll() is not None:
            raise Failure("Orca ended with status %d" % self.orca.returncode)
        result = subprocess.run([SYSTEM_PYTHON, "-c", _KEYS_HEARD], env=self.orca_env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        counts = result.stdout.split()
        if result.returncode != 0 or len(counts) != 2:
            return None  # the registry is not up yet
        listeners, events = map(int, counts)
        return True if listeners or (self.keys_from_x and events) else None

    def spoken(self):
        """Everything Orca has spoken so far, one entry an utterance."""
        if self.orca.poll() is not None:
            raise Failure("Orca ended with status %d (see %s)" % (self.orca.returncode,
                                                                   self.log))
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return [_CONTINUATION.sub("\n", m.group(1)) for m in _SPOKEN.finditer(text)]

    def await_spoken(self, what, matches, after=0, timeout=20):
        """The index of the first utterance from index after on that matches, once there is
        one."""

        def found():
            spoken = self.spoken()
            for i in range(after, len(spoken)):
                if matches(spoken[i]):
                    return i
            return None

        try:
            return poll(what, timeout, found, interval=0.1)
        except Failure as error:
            raise Failure("%s; Orca spoke meanwhile (the last 20): %r"
                          % (error, self.spoken()[after:][-20:]))

    def tree(self, application):
        """The application's accessible tree as AT-SPI gives it, or None while it is not on the
        bus."""
        result = subprocess.run([SYSTEM_PYTHON, "-c", _TREE, application], env=self.orca_env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if result.returncode != 0:
            raise Failure("reading the accessible tree failed: %s"
                          % result.stderr.decode(errors="replace"))
        out = result.stdout.decode()
        return json.loads(out) if out.strip() else None


def find(node, role, name=None):
    """The objects in the tree with the role (and the name, when one is given), depth first."""
    found = []
    if node["role"] == role and (name is None or node["name"] == name):
        found.append(node)
    for child in node["children"]:
        found.extend(find(child, role, name))
    return found
