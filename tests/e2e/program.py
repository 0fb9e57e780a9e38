"""The program under test, one run at a time, and the record of what the checks saw."""

import argparse
import os
import shutil
import subprocess
import time
import traceback

from session import Failure, poll, stop_process
from pixels import Image

# Generous limits: under the sanitizers the program starts and paints several times slower.
START_TIMEOUT = 60
STEP_TIMEOUT = 20
EXIT_TIMEOUT = 30


class Recorder:
    """Keeps the screenshots that checks look at, numbered in the order they were taken."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        os.makedirs(folder, exist_ok=True)

    def save(self, name, image):
        self.count += 1
        path = os.path.join(self.folder, "%03d-%s.png" % (self.count, name))
        image.save_png(path)
        return path

    def path(self, name):
        return os.path.join(self.folder, name)


def script_arguments(doc, helpers=(), window_managers=None, scales=None, native_scales=False):
    """The command line every end-to-end script takes: the program under test, the help
    picture it must show, and the folder for the screenshots; the path of each helper program
    that the script names; for a script that runs under one of several window managers, which
    one and at which scales; and for one that runs at whole scales, which (by default those
    given)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--help-picture", required=True)
    parser.add_argument("--artifacts", required=True)
    for helper in helpers:
        parser.add_argument("--" + helper, required=True)
    if window_managers:
        parser.add_argument("--window-manager", required=True, choices=window_managers)
        parser.add_argument("--scales", nargs="+", type=float, default=[1, 2, 1.5],
                            help="device pixel ratios, one run each (default: 1 2 1.5)")
    if scales:
        parser.add_argument("--scales", nargs="+", type=int, default=list(scales),
                            help="scales, one session each (default: %s)"
                            % " ".join(map(str, scales)))
    if native_scales:
        parser.add_argument("--native-scales", nargs="+", type=int, default=list(scales),
                            help="of those, the scales also played natively on Wayland "
                            "(default: all)")
    return parser.parse_args()


def ok(message):
    print("ok: " + message, flush=True)


def run_checks(artifacts, what, checks):
    """Runs checks(recorder, sessions) and returns the test's exit status. The checks put every
    session they open into the list sessions, which are closed however the checks end. Every
    failure ends here, with the screenshots kept and their folder printed; a run that passed
    leaves none behind unless KORRAVANE_E2E_KEEP is set."""
    stamp = time.strftime("%Y%m%d-%H%M%S")
    recorder = Recorder(os.path.join(artifacts, "run-%s-%d" % (stamp, os.getpid())))
    sessions = []
    started = time.monotonic()
    try:
        checks(recorder, sessions)
    except Exception as error:
        if not isinstance(error, Failure):
            traceback.print_exc()
        print("FAILED: %s" % error, flush=True)
        print("screenshots and logs are kept in %s" % recorder.folder, flush=True)
        return 1
    finally:
        for session in reversed(sessions):
            session.close()
    print("all %s checks passed in %.0f s" % (what, time.monotonic() - started), flush=True)
    if os.environ.get("KORRAVANE_E2E_KEEP"):
        print("screenshots and logs are kept in %s" % recorder.folder)
    else:
        shutil.rmtree(recorder.folder, ignore_errors=True)
    return 0


def described(pid):
    """A process by its id, command line and parent: what a leftover is and who started it."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        with open("/proc/%d/stat" % pid) as f:
            parent = f.read().rsplit(")", 1)[1].split()[1]
    except OSError:
        return "%d (gone meanwhile)" % pid
    return "%d (%s; started by %s)" % (pid, command, parent)


def waits(pid):
    """Each thread of a process by name, with the kernel function it sleeps in: a clue to
    where a program hangs."""
    found = []
    try:
        for task in sorted(os.listdir("/proc/%d/task" % pid), key=int):
            folder = "/proc/%d/task/%s" % (pid, task)
            with open(folder + "/comm") as name, open(folder + "/wchan") as wchan:
                found.append("%s (%s)" % (name.read().strip(), wchan.read().strip() or "running"))
    except OSError:
        pass  # gone meanwhile
    return ", ".join(found) or "none left"


def keep_stacks(pid, path):
    """Writes the stack of each thread of a process to path, where gdb is at hand (it is not
    among the test tools); says whether it did."""
    if shutil.which("gdb") is None:
        return False
    try:
        with open(path, "wb") as out:
            subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                           timeout=60)
    except (OSError, subprocess.SubprocessError):
        return False
    return True


class Run:
    """One run of the program under test, started in the session with its programs' environment
    or env; or started by another session (started_by) with its windows looked for on this one."""

    def __init__(self, session, binary, recorder, name, env=None, started_by=None):
        self.session = session
        self.recorder = recorder
        self.name = name
        self.process = (started_by or session).start([binary], recorder.path(name + ".log"),
                                                     env=env)

    def alive(self):
        if self.process.poll() is not None:
            raise Failure(
                "%s: the program ended with status %d (see %s)"
                % (self.name, self.process.returncode, self.recorder.path(self.name + ".log"))
            )

    def screenshot(self):
        return Image.from_ppm(self.session.screenshot())

    def save(self, name, image):
        return self.recorder.save("%s-%s" % (self.name, name), image)

    def one_window(self, title):
        self.alive()
        ids = self.session.visible_windows(title)
        if len(ids) > 1:
            raise Failure("%s: %d windows titled %r" % (self.name, len(ids), title))
        return ids[0] if ids else None

    def gone(self, title):
        """True once no window bears the title, for a poll. How many bear it does not matter
        here: as a window manager takes a window down, mutter 48's frame, titled as its client,
        may stay up beside it for a moment."""
        self.alive()
        return True if not self.session.visible_windows(title) else None

    def await_window(self, title, timeout=START_TIMEOUT):
        # While the window manager frames a window, its frame (mutter 48 titles a frame as its
        # client) may be up beside the client for a moment: two windows count only if they stay.
        shown = []

        def just_one():
            self.alive()
            shown[:] = self.session.visible_windows(title)
            return shown[0] if len(shown) == 1 else None

        try:
            wid = poll("a window titled %r" % title, timeout, just_one)
        except Failure:
            if len(shown) > 1:
                raise Failure("%s: %d windows titled %r" % (self.name, len(shown), title))
            raise
        return poll("the window manager to frame %r" % title, STEP_TIMEOUT,
                    lambda: self.session.window(wid))

    def stop(self):
        stop_process(self.process)

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        if error is not None:
            self.keep_last_look()
        self.stop()

    def keep_last_look(self):
        try:  # what the screen showed when a check failed, before the program goes
            self.save("at-failure", self.screenshot())
        except Exception:
            pass

    def await_exit(self):
        try:
            status = self.process.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            stacks = self.recorder.path(self.name + "-stacks.txt")
            raise Failure("%s: the program did not end within %d s; its threads wait in: %s%s"
                          % (self.name, EXIT_TIMEOUT, waits(self.process.pid),
                             "; their stacks are in " + stacks
                             if keep_stacks(self.process.pid, stacks) else ""))
        if status != 0:
            raise Failure("%s: the program ended with status %d" % (self.name, status))
        ok("%s: the program ended with status 0" % self.name)
        self.check_nothing_left()

    def check_nothing_left(self):
        titles = ["Help", "Korravane", "Game Over"]
        left = []

        def all_gone():
            left[:] = [t for t in titles if self.session.visible_windows(t)]
            return True if not left else None

        # The window manager takes down a frame only once it has seen its client go, and mutter
        # 48 draws its frames in a client of its own, titled as their clients: on a busy machine
        # such a frame may still be up at the first look after the program has ended.
        try:
            poll("the windows to go", STEP_TIMEOUT, all_gone)
        except Failure:
            raise Failure("%s: windows still shown after the end: %s" % (self.name, left))
        processes = self.session.processes_on_display()
        if processes:
            raise Failure("%s: processes still running on the display: %s"
                          % (self.name, ", ".join(described(pid) for pid in processes)))
        ok("%s: no window and no process is left" % self.name)
