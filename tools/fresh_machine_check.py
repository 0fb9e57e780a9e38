#!/usr/bin/env python3
"""Proves the quick start where a new player runs it: on a Debian 12 machine that has nothing.

  1. base system: a minimal Debian 12 (debootstrap --variant=minbase bookworm) from the Debian
     mirror this machine's apt uses, kept as a tarball in the cache folder, so that later runs
     unpack it in seconds;
  2. quick start: a fresh copy gets git, sudo and an ordinary user who may use sudo; the user
     clones this repository and runs the README's play command exactly as the README writes
     it. The game opens on an X server of this machine (an Xvfb with openbox, its socket bound
     into the system): its help window must map, and the game must end with status 0 once its
     windows are closed by their close boxes;
     With --with-tests, the player then runs the README's test command in the same clone;
  3. package: a second fresh copy installs the Debian package with apt-get install ./....deb,
     and the installed game is started and closed the same way.

Each step names itself when it fails, with the end of its log. Needs root (debootstrap, chroot,
mounts) and tools/install-deps.sh test on this machine; the package comes from --deb, as
tools/package-check.sh builds it.

  python3 tools/fresh_machine_check.py --deb build/package/korravane_1.0.0-1_amd64.deb
"""

import argparse
import glob
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from desktop_session import Failure, XSession, check_tools, poll  # noqa: E402

SUITE = "bookworm"
PLAYER = "player"
FIRST_DISPLAY = 120
# The first run downloads and builds everything; later runs reuse the downloaded packages.
QUICK_START_TIMEOUT = 40 * 60
PACKAGE_TIMEOUT = 15 * 60
TESTS_TIMEOUT = 90 * 60
WINDOW_TIMEOUT = 60


class StepFailed(Exception):
    """A step that did not do what it should, with its name."""


def log(message):
    print("fresh-machine: " + message, flush=True)


def run(command, log_file=None, timeout=None, **options):
    """Runs a command to its end; its output goes to log_file or to ours."""
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log_file,
                            stderr=subprocess.STDOUT if log_file else None, timeout=timeout,
                            **options)
    if result.returncode != 0:
        raise Failure("%s exited with status %d" % (shlex.join(command), result.returncode))


def debian_repositories():
    """The Debian repositories this machine's apt fetches from, as (address, suite) pairs:
    the release, its updates and its security fixes. Read from apt's lists, which are fetched
    first if they do not name the release."""
    found = _listed_repositories()
    if not any(suite == SUITE for _, suite in found):
        log("the mirror: apt's lists name no Debian %s; apt-get update" % SUITE)
        subprocess.run(["apt-get", "update", "-qq"], stdin=subprocess.DEVNULL, check=True)
        found = _listed_repositories()
    if not any(suite == SUITE for _, suite in found):
        raise Failure("this machine's apt fetches no Debian %s" % SUITE)
    return found


def _listed_repositories():
    out = subprocess.run(
        ["apt-get", "indextargets", "--format", "$(REPO_URI) $(CODENAME) $(ORIGIN) $(COMPONENT)"],
        capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] == "Debian" and fields[3] == "main" \
                and fields[1].startswith(SUITE) and (fields[0], fields[1]) not in found:
            found.append((fields[0], fields[1]))
    return found


def cache_folder(given):
    folder = given or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "korravane",
        "fresh-machine")
    os.makedirs(os.path.join(folder, "apt-archives", "partial"), exist_ok=True)
    return folder


def base_system(cache, repositories, logs):
    """The tarball of a minimal Debian 12, made once."""
    tarball = os.path.join(cache, "%s-minbase.tar" % SUITE)
    if os.path.exists(tarball):
        log("base system: reusing %s" % tarball)
        return tarball
    mirror = next(address for address, suite in repositories if suite == SUITE)
    root = tempfile.mkdtemp(prefix="debootstrap-", dir=cache)
    os.chmod(root, 0o755)
    try:
        log("base system: debootstrap --variant=minbase %s (a few minutes)" % SUITE)
        with open(os.path.join(logs, "debootstrap.log"), "wb") as out:
            run(["debootstrap", "--variant=minbase", SUITE, root, mirror], out, timeout=1800)
        partial = tarball + ".partial"
        run(["tar", "--numeric-owner", "--xattrs", "-C", root, "-cf", partial, "."])
        os.rename(partial, tarball)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return tarball


def mounts_under(path):
    """The mount points at or under path, deepest first."""
    path = os.path.realpath(path)
    points = []
    with open("/proc/self/mountinfo") as f:
        for line in f:
            point = line.split()[4].replace("\\040", " ")
            if point == path or point.startswith(path + "/"):
                points.append(point)
    return sorted(points, key=len, reverse=True)


class Machine:
    """A fresh copy of the base system in a folder of its own, with this machine's apt
    settings, /proc, /dev, the X server's socket folder and a shared download cache mounted
    into it. Closing it ends every process still running in it, unmounts and deletes it."""

    def __init__(self, name, tarball, cache, repositories, logs):
        self.name = name
        self.logs = logs
        self.root = tempfile.mkdtemp(prefix="fresh-%s-" % name, dir=cache)
        run(["tar", "--numeric-owner", "--xattrs", "-C", self.root, "-xf", tarball])
        os.chmod(self.root, 0o755)  # its root folder, which every account must reach
        self._write_apt_settings(repositories)
        shutil.copy("/etc/resolv.conf", self.path("/etc/resolv.conf"))
        with open(self.path("/etc/hosts"), "w") as f:  # as the installer writes it
            f.write("127.0.0.1\tlocalhost\n127.0.1.1\t%s\n" % socket.gethostname())
        self._mount(["-t", "proc", "proc"], "/proc")
        self._mount(["--rbind", "/dev"], "/dev")
        self._mount(["--bind", "/tmp/.X11-unix"], "/tmp/.X11-unix")
        archives = os.path.join(cache, "apt-archives")
        # apt downloads as its own account, _apt, as on any Debian system.
        apt_account = self._account_ids("_apt")
        if apt_account:
            os.chown(os.path.join(archives, "partial"), apt_account[0], -1)
        self._mount(["--bind", archives], "/var/cache/apt/archives")

    def _account_ids(self, name):
        """The user and group id of an account of the system inside, or None."""
        with open(self.path("/etc/passwd")) as f:
            for line in f:
                fields = line.split(":")
                if fields[0] == name:
                    return int(fields[2]), int(fields[3])
        return None

    def path(self, inside):
        return os.path.join(self.root, inside.lstrip("/"))

    def _mount(self, how, inside):
        os.makedirs(self.path(inside), exist_ok=True)
        run(["mount"] + how + [self.path(inside)])
        if "--rbind" in how:
            run(["mount", "--make-rslave", self.path(inside)])

    def _write_apt_settings(self, repositories):
        # The same mirror as this machine, and its fetching settings (a proxy, a snapshot
        # mirror's validity). Packages stay in the download cache, which every copy shares.
        with open(self.path("/etc/apt/sources.list"), "w") as f:
            for address, suite in repositories:
                f.write("deb %s %s main\n" % (address, suite))
        for setting in glob.glob("/etc/apt/apt.conf.d/*"):
            with open(setting, errors="replace") as f:
                if "Acquire" in f.read() and "docker-clean" not in setting:
                    shutil.copy(setting, self.path("/etc/apt/apt.conf.d/"))
        with open(self.path("/etc/apt/apt.conf.d/90fresh-machine-keep-downloads"), "w") as f:
            f.write('Binary::apt::APT::Keep-Downloaded-Packages "true";\n')

    def as_root(self, script, log_name, timeout=1800):
        with open(os.path.join(self.logs, log_name), "ab") as out:
            run(["chroot", self.root, "/bin/sh", "-ec", script], out, timeout=timeout,
                env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                     "DEBIAN_FRONTEND": "noninteractive", "HOME": "/root"})

    def add_player(self, with_sudo):
        script = "useradd --create-home --shell /bin/bash %s\n" % PLAYER
        if with_sudo:
            script += ("echo '%s ALL=(ALL) NOPASSWD: ALL' > /etc/sudoers.d/%s\n"
                       "chmod 0440 /etc/sudoers.d/%s\n" % (PLAYER, PLAYER, PLAYER))
        self.as_root(script, "%s-setup.log" % self.name)

    def start_as_player(self, command, display, log_name):
        """Starts a login shell of the player's that runs command in the player's home, on the
        given X display (or none), and returns it with the path of its log."""
        log_path = os.path.join(self.logs, log_name)
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "TERM": "dumb"}
        inner = ("export DISPLAY=%s; " % display if display else "") + "cd; " + command
        with open(log_path, "ab") as out:
            process = subprocess.Popen(
                ["chroot", self.root, "runuser", "--login", PLAYER, "-c", inner],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env,
                start_new_session=True)
        return process, log_path

    def _kill_processes_inside(self):
        root = os.path.realpath(self.root)
        for _ in range(50):
            inside = []
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    if os.path.realpath("/proc/%s/root" % entry) == root:
                        inside.append(int(entry))
                except OSError:
                    continue
            if not inside:
                return
            for pid in inside:
                try:
                    os.kill(pid, 9)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)

    def close(self):
        self._kill_processes_inside()
        for point in mounts_under(self.root):
            if subprocess.run(["umount", point], stderr=subprocess.DEVNULL).returncode != 0:
                subprocess.run(["umount", "--lazy", point])
        left = mounts_under(self.root)
        if left:
            # Never delete through a mount: that would reach this machine's own files.
            raise Failure("%s is still mounted; left in place" % ", ".join(left))
        shutil.rmtree(self.root, ignore_errors=True)


def readme_commands():
    """The quick start's commands as the README writes them: play, then test."""
    with open(os.path.join(REPO, "README.md")) as f:
        text = f.read()
    block = re.search(r"## Quick start.*?```sh\n(.*?)```", text, re.S)
    commands = [line.split("#", 1)[0].strip() for line in block.group(1).splitlines()] \
        if block else []
    commands = [command for command in commands if command]
    if len(commands) != 2:
        raise Failure("the README's quick start should hold two commands, not %r" % commands)
    return commands


def tail(path, lines=40):
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return "(no log)"


def play_and_close(session, process, log_path, timeout, what):
    """Waits for the help window, then closes it and the game window by their close boxes; the
    game must then end with status 0."""
    def help_window():
        if process.poll() is not None:
            raise Failure("%s ended with status %d before showing its help window"
                          % (what, process.returncode))
        ids = session.visible_windows("Help")
        return ids[0] if ids else None

    deadline = time.monotonic() + timeout
    while True:
        try:
            wid = poll("the help window", min(60, max(1, deadline - time.monotonic())),
                       help_window, interval=0.5)
            break
        except Failure as error:
            if process.poll() is not None or time.monotonic() >= deadline:
                raise Failure("%s\nits log (%s) ends:\n%s" % (error, log_path, tail(log_path)))
    log("%s: the help window is up" % what)
    session.close_by_window_manager(wid)
    game = session.wait_window("Korravane", WINDOW_TIMEOUT)
    log("%s: the game window is up" % what)
    session.close_by_window_manager(game)
    try:
        status = process.wait(timeout=WINDOW_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end after its game window was closed" % what) from None
    if status != 0:
        raise Failure("%s ended with status %d\nits log (%s) ends:\n%s"
                      % (what, status, log_path, tail(log_path)))


def step(name, action):
    """Runs one named step and returns what it returned; a failure names the step."""
    log("step: %s" % name)
    started = time.monotonic()
    try:
        result = action()
    except (Failure, subprocess.SubprocessError, OSError) as error:
        raise StepFailed("step '%s' failed: %s" % (name, error)) from None
    log("step: %s passed in %.0f s" % (name, time.monotonic() - started))
    return result


def check_quick_start(tarball, cache, repositories, logs, session, with_tests):
    machine = Machine("quick-start", tarball, cache, repositories, logs)
    try:
        bundle = machine.path("/tmp/korravane.bundle")
        branch = subprocess.run(["git", "-C", REPO, "symbolic-ref", "-q", "--short", "HEAD"],
                                capture_output=True, text=True).stdout.split()
        with open(os.path.join(logs, "bundle.log"), "wb") as out:
            run(["git", "-C", REPO, "bundle", "create", bundle, "HEAD"] + branch, out)
        os.chmod(bundle, 0o644)
        # What a new player has before the README: git to fetch the game, sudo to install.
        machine.as_root("apt-get update -qq\n"
                        "apt-get install -y -qq --no-install-recommends git sudo >/dev/null",
                        "quick-start-setup.log")
        machine.add_player(with_sudo=True)
        play, test = readme_commands()
        log("quick start: as %s, in a fresh clone: %s" % (PLAYER, play))
        process, log_path = machine.start_as_player(
            "git clone -q /tmp/korravane.bundle korravane && cd korravane && " + play,
            session.display, "quick-start.log")
        try:
            play_and_close(session, process, log_path, QUICK_START_TIMEOUT, "the quick start")
        finally:
            stop_group(process)
        if with_tests:
            log("quick start: as %s, in the same clone: %s" % (PLAYER, test))
            process, log_path = machine.start_as_player("cd korravane && " + test, None,
                                                        "quick-start-tests.log")
            try:
                status = process.wait(timeout=TESTS_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure("%s did not end within %d s" % (test, TESTS_TIMEOUT)) from None
            finally:
                stop_group(process)
            if status != 0:
                raise Failure("%s ended with status %d\nits log (%s) ends:\n%s"
                              % (test, status, log_path, tail(log_path)))
    finally:
        machine.close()


def stop_group(process):
    """Ends what a command started in the machine, if it is still running."""
    if process.poll() is None:
        os.killpg(process.pid, 9)
        process.wait()


def check_package(deb, tarball, cache, repositories, logs, session):
    machine = Machine("package", tarball, cache, repositories, logs)
    try:
        shutil.copy(deb, machine.path("/tmp/"))
        machine.as_root("apt-get update -qq\n"
                        "apt-get install -y -qq --no-install-recommends ./tmp/%s >/dev/null"
                        % shlex.quote(os.path.basename(deb)), "package-install.log",
                        timeout=PACKAGE_TIMEOUT)
        machine.add_player(with_sudo=False)
        process, log_path = machine.start_as_player("/usr/games/korravane", session.display,
                                                    "package-game.log")
        try:
            play_and_close(session, process, log_path, WINDOW_TIMEOUT, "the installed game")
        finally:
            stop_group(process)
    finally:
        machine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--deb", required=True, help="the Debian package to install")
    parser.add_argument("--cache", help="where the base system and downloads are kept "
                        "(default ~/.cache/korravane/fresh-machine)")
    parser.add_argument("--logs", help="where the steps' logs go (default: a new folder)")
    parser.add_argument("--with-tests", action="store_true",
                        help="after the play command, run the quick start's test command too, "
                        "as the player in the same machine (an hour or so; CI does not)")
    args = parser.parse_args()
    if os.geteuid() != 0:
        sys.exit("fresh-machine: run as root: it makes a Debian system with debootstrap and "
                 "mounts into it")
    deb = os.path.abspath(args.deb)
    if not os.path.isfile(deb):
        sys.exit("fresh-machine: no package at %s (tools/package-check.sh builds it)" % deb)
    try:
        check_tools(["debootstrap", "chroot", "mount", "git", "Xvfb", "openbox", "wmctrl"])
    except Failure as error:
        sys.exit("fresh-machine: %s" % error)
    logs = args.logs or tempfile.mkdtemp(prefix="fresh-machine-logs-")
    os.makedirs(logs, exist_ok=True)
    log("logs in %s" % logs)
    cache = cache_folder(args.cache)
    started = time.monotonic()
    try:
        repositories = step("the mirror", debian_repositories)
        tarball = step("base system", lambda: base_system(cache, repositories, logs))
        with XSession(FIRST_DISPLAY, logs, window_manager="openbox") as session:
            step("quick start", lambda: check_quick_start(tarball, cache, repositories, logs,
                                                          session, args.with_tests))
            step("package", lambda: check_package(deb, tarball, cache, repositories, logs,
                                                  session))
    except (StepFailed, Failure) as error:
        print("fresh-machine: FAILED: %s" % error, file=sys.stderr, flush=True)
        sys.exit(1)
    log("passed in %.0f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
