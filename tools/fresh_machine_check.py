#!/usr/bin/env python3
"""Proves the quick start where a new player meets it: on a Debian 12 (bookworm) or Debian 13
(trixie) machine that has nothing.

  1. base system: a minimal Debian of the release (debootstrap --variant=minbase) from the
     Debian mirror this machine's apt uses, kept as a tarball in the cache folder, so that
     later runs unpack it in seconds;
  2. quick start: a fresh copy gets git, sudo and an ordinary user who may use sudo; the user
     clones this repository and runs the README's play command exactly as the README writes
     it. The game opens on an X server of this machine (an Xvfb with openbox, its socket bound
     into the system): its help window must map, and the game must end with status 0 once its
     windows are closed by their close boxes;
  3. with --with-tests: in a copy of the release with the test set installed (made once from
     the base system and kept in the cache folder, until the test set changes), the user clones
     the repository and runs the README's test command. The build goes through ccache, whose
     cache is kept in the cache folder (ccache-RELEASE), so that a later check compiles only
     what changed;
  4. with --run COMMAND: in the same system and clone, after the tests if they ran, the user
     runs COMMAND (a soak, a benchmark: `--run "bash tools/e2e-soak.sh 10"`), which must end
     with status 0.
The package is proved in a clean system of its own by tools/package_check.py, which uses the
systems and machines made here.

Everything runs in a mount namespace of its own, so that the mounts into the systems end with
the check however it ends; the systems are deleted after a failure, a Ctrl-C or a SIGTERM as
after a pass, and never through a mount. Each step names itself when it fails, with the end of
its log. Needs root (debootstrap, chroot, mounts) and tools/install-deps.sh test on this machine.

  python3 tools/fresh_machine_check.py --release trixie [--with-tests] [--run COMMAND]
"""

import argparse
import glob
import hashlib
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from desktop_session import XSession  # noqa: E402
from session import Failure, check_tools, poll  # noqa: E402

RELEASES = {"bookworm": 12, "trixie": 13}
# Unstable changes every day; it has no updates or security suites of its own.
UNSTABLE = "sid"
PLAYER = "player"
# Set once the check runs in its own mount namespace.
NAMESPACE_MARK = "KORRAVANE_FRESH_MACHINE_NAMESPACE"
FIRST_DISPLAY = 120
# Where the build system's compiler cache is mounted; it lives in the cache folder.
COMPILER_CACHE = "/var/cache/korravane-ccache"
# The first run downloads and builds everything; later runs reuse the downloaded packages.
QUICK_START_TIMEOUT = 40 * 60
TESTS_TIMEOUT = 90 * 60
# A soak of ten rounds takes about an hour.
RUN_TIMEOUT = 4 * 60 * 60
WINDOW_TIMEOUT = 60


class StepFailed(Exception):
    """A step that did not do what it should, with its name."""


def check_name():
    """The running check's name, which its messages begin with: fresh-machine, package-check."""
    return os.path.splitext(os.path.basename(sys.argv[0]))[0].replace("_", "-")


def log(message):
    print("%s: %s" % (check_name(), message), flush=True)


def run(command, log_file=None, timeout=None, **options):
    """Runs a command to its end; its output goes to log_file or to ours."""
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log_file,
                            stderr=subprocess.STDOUT if log_file else None, timeout=timeout,
                            **options)
    if result.returncode != 0:
        raise Failure("%s exited with status %d" % (shlex.join(command), result.returncode))


def debian_repositories(release):
    """The Debian repositories for the release, as (address, suite) pairs: the release, its
    updates and its security fixes (unstable: itself alone), at the addresses this machine's
    apt fetches its own release from. Read from apt's lists, which are fetched first if they
    name nothing."""
    found = _listed_repositories()
    if not found:
        log("the mirror: apt's lists name no Debian repository; apt-get update")
        subprocess.run(["apt-get", "update", "-qq"], stdin=subprocess.DEVNULL, check=True)
        found = _listed_repositories()
    own = host_release()
    repositories = []
    for address, suite in found:
        if suite == own or suite.startswith(own + "-"):
            pair = (address, release + suite[len(own):])
            if pair not in repositories:
                repositories.append(pair)
    if not any(suite == release for _, suite in repositories):
        raise Failure("this machine's apt fetches no Debian %s, so no mirror is known" % own)
    if release == UNSTABLE:
        repositories = [(address, suite) for address, suite in repositories if suite == release]
    return repositories


def host_release():
    """This machine's Debian release by its code name."""
    with open("/etc/os-release") as f:
        for line in f:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    raise Failure("/etc/os-release names no release")


def _listed_repositories():
    out = subprocess.run(
        ["apt-get", "indextargets", "--format", "$(REPO_URI) $(CODENAME) $(ORIGIN) $(COMPONENT)"],
        capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] == "Debian" and fields[3] == "main" \
                and (fields[0], fields[1]) not in found:
            found.append((fields[0], fields[1]))
    return found


def cache_folder(given):
    folder = given or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "korravane",
        "fresh-machine")
    os.makedirs(folder, exist_ok=True)
    return folder


def base_system(release, cache, repositories, logs):
    """The tarball of a minimal system of the release, made once."""
    tarball = os.path.join(cache, "%s-minbase.tar" % release)
    if os.path.exists(tarball):
        log("base system: reusing %s" % tarball)
        return tarball
    mirror = next(address for address, suite in repositories if suite == release)
    root = tempfile.mkdtemp(prefix="debootstrap-", dir=cache)
    os.chmod(root, 0o755)
    try:
        log("base system: debootstrap --variant=minbase %s (a few minutes)" % release)
        with open(os.path.join(logs, "debootstrap.log"), "wb") as out:
            run(["debootstrap", "--variant=minbase", release, root, mirror], out, timeout=1800)
        save_system(root, tarball)
    finally:
        remove_tree(root)
    return tarball


def save_system(root, tarball, leave_out=()):
    """Writes the system in root to tarball, whole or not at all."""
    partial = tarball + ".partial"
    run(["tar", "--numeric-owner", "--xattrs", "-C", root, "-cf", partial]
        + ["--exclude=." + path for path in leave_out] + ["."])
    os.rename(partial, tarball)


def test_set_system(release, base, cache, repositories, logs):
    """The tarball of the release with git, sudo and tools/install-deps.sh's test set installed,
    made once from the base system for each version of the test set."""
    packages = subprocess.run(["bash", os.path.join(HERE, "install-deps.sh"), "test", "--list"],
                              capture_output=True, text=True, check=True).stdout.split()
    packages = ["git", "sudo"] + packages
    digest = hashlib.sha256(" ".join(sorted(packages)).encode()).hexdigest()[:12]
    tarball = os.path.join(cache, "%s-test-set-%s.tar" % (release, digest))
    if os.path.exists(tarball):
        log("test set: reusing %s" % tarball)
        return tarball
    for old in glob.glob(os.path.join(cache, "%s-test-set-*.tar" % release)):
        os.remove(old)  # made for a test set that has changed since
    log("test set: installing %d packages into a copy of the base system" % len(packages))
    with Machine("test-set", base, cache, repositories, logs) as machine:
        # The downloads stay in the shared cache, which is mounted, not saved with the system.
        machine.as_root("apt-get update -qq\n"
                        "apt-get install -y -q --no-install-recommends %s" % " ".join(packages),
                        "test-set.log", timeout=3600)
        machine.unmount()
        save_system(machine.root, tarball, leave_out=["/var/lib/apt/lists"])
    return tarball


def owned_by_package(path):
    """Whether an installed package brought the file."""
    return subprocess.run(["dpkg-query", "--search", path], stdin=subprocess.DEVNULL,
                          capture_output=True).returncode == 0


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


def unmount_all(path):
    """Unmounts everything at or under path; fails if anything stays mounted."""
    for point in mounts_under(path):
        if subprocess.run(["umount", point], stderr=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["umount", "--lazy", point])
    left = mounts_under(path)
    if left:
        raise Failure("%s is still mounted" % ", ".join(left))


def remove_tree(path):
    """Deletes a folder that a system was made in, never through a mount: one under it (that
    debootstrap or a step left) is unmounted first, and if that fails, the folder stays."""
    if not os.path.exists(path):
        return
    try:
        unmount_all(path)
    except Failure as error:
        log("left %s in place: %s" % (path, error))
        return
    shutil.rmtree(path, ignore_errors=True)


class Machine:
    """A fresh copy of a system in a folder of its own, with this machine's apt settings,
    /proc, /sys, /dev, the X server's socket folder and a shared download cache mounted into it.
    Closing it ends every process still running in it, unmounts and deletes it; it closes
    itself if setting it up fails, and on leaving a with block."""

    def __init__(self, name, tarball, cache, repositories, logs, x_server=True):
        self.name = name
        self.x_server = x_server
        self.logs = logs
        self.root = tempfile.mkdtemp(prefix="fresh-%s-" % name, dir=cache)
        try:
            self._set_up(tarball, cache, repositories)
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()

    def _set_up(self, tarball, cache, repositories):
        run(["tar", "--numeric-owner", "--xattrs", "-C", self.root, "-xf", tarball])
        os.chmod(self.root, 0o755)  # its root folder, which every account must reach
        self._write_apt_settings(repositories)
        shutil.copy("/etc/resolv.conf", self.path("/etc/resolv.conf"))
        with open(self.path("/etc/hosts"), "w") as f:  # as the installer writes it
            f.write("127.0.0.1\tlocalhost\n127.0.1.1\t%s\n" % socket.gethostname())
        self._mount(["-t", "proc", "proc"], "/proc")
        # As every running system has it: GNOME Shell 48 finds its place among the system's
        # services there, and without it starts no X server for X11 programs.
        self._mount(["-t", "sysfs", "sysfs"], "/sys")
        self._mount(["--rbind", "/dev"], "/dev")
        if self.x_server:  # this machine's X servers, for windows shown outside
            self._mount(["--bind", "/tmp/.X11-unix"], "/tmp/.X11-unix")
        # One download cache per release: two checks of different releases may run at once,
        # and apt holds its cache's lock for as long as it installs.
        release = repositories[0][1]
        archives = os.path.join(cache, "apt-archives-" + release)
        os.makedirs(os.path.join(archives, "partial"), exist_ok=True)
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
        # Only this machine's own settings: a package's (appstream's 50appstream) would make that
        # package's installation inside stop at a question about its changed file.
        for setting in glob.glob("/etc/apt/apt.conf.d/*"):
            with open(setting, errors="replace") as f:
                if "Acquire" in f.read() and "docker-clean" not in setting \
                        and not owned_by_package(setting):
                    shutil.copy(setting, self.path("/etc/apt/apt.conf.d/"))
        with open(self.path("/etc/apt/apt.conf.d/90fresh-machine-keep-downloads"), "w") as f:
            f.write('Binary::apt::APT::Keep-Downloaded-Packages "true";\n')
        if any(suite == UNSTABLE for _, suite in repositories):
            # The mirror's unstable may be a snapshot whose Release file has passed the date it
            # is valid until.
            with open(self.path("/etc/apt/apt.conf.d/90fresh-machine-snapshot"), "w") as f:
                f.write('Acquire::Check-Valid-Until "false";\n')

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

    def clone_for_player(self):
        """Puts this checkout's commit where the player clones it from: /tmp/korravane.bundle."""
        bundle = self.path("/tmp/korravane.bundle")
        branch = subprocess.run(["git", "-C", REPO, "symbolic-ref", "-q", "--short", "HEAD"],
                                capture_output=True, text=True).stdout.split()
        with open(os.path.join(self.logs, "bundle.log"), "ab") as out:
            run(["git", "-C", REPO, "bundle", "create", bundle, "HEAD"] + branch, out)
        os.chmod(bundle, 0o644)

    def use_compiler_cache(self, folder):
        """Has the player's builds go through ccache, with its cache in folder on this machine,
        which outlives the system: a later check compiles only what has changed. Returns the
        settings for the player's environment."""
        self.as_root("apt-get update -qq\n"
                     "apt-get install -y -q --no-install-recommends ccache",
                     "%s-setup.log" % self.name)
        os.makedirs(folder, exist_ok=True)
        os.chown(folder, *self._account_ids(PLAYER))
        self._mount(["--bind", folder], COMPILER_CACHE)
        # CMake takes the launcher from the environment when it first configures a build.
        return {"CMAKE_CXX_COMPILER_LAUNCHER": "ccache", "CCACHE_DIR": COMPILER_CACHE,
                "CCACHE_BASEDIR": "/home/%s" % PLAYER, "CCACHE_MAXSIZE": "3G"}

    def start_as_player(self, command, display, log_name, env=None, offline=False):
        """Starts a login shell of the player's that runs command in the player's home, on the
        given X display (or none), with the given environment besides the login's own, and
        returns it with the path of its log. Offline, it runs in a network namespace of its own,
        which has no network but its own loopback."""
        log_path = os.path.join(self.logs, log_name)
        variables = dict(env or {}, **({"DISPLAY": display} if display else {}))
        inner = "".join("export %s=%s; " % (name, shlex.quote(value))
                        for name, value in sorted(variables.items())) + "cd; " + command
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "TERM": "dumb"}
        with open(log_path, "ab") as out:
            process = subprocess.Popen(
                (["unshare", "--net"] if offline else [])
                + ["chroot", self.root, "runuser", "--login", PLAYER, "-c", inner],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env,
                start_new_session=True)
        return process, log_path

    def run_as_player(self, command, log_name, timeout, env=None, offline=False):
        """Runs command as the player to its end, which must be status 0."""
        process, log_path = self.start_as_player(command, None, log_name, env, offline)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end within %d s" % (command, timeout)) from None
        finally:
            stop_group(process)
        if status != 0:
            raise Failure("%s ended with status %d\nits log (%s) ends:\n%s"
                          % (command, status, log_path, tail(log_path)))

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

    def unmount(self):
        """Ends every process inside and unmounts all that was mounted into the system."""
        self._kill_processes_inside()
        unmount_all(self.root)

    def close(self):
        """Closing again does nothing."""
        if os.path.exists(self.root):
            self._kill_processes_inside()
            remove_tree(self.root)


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


def check_quick_start(tarball, cache, repositories, logs, session):
    with Machine("quick-start", tarball, cache, repositories, logs) as machine:
        machine.clone_for_player()
        # What a new player has before the README: git to fetch the game, sudo to install.
        machine.as_root("apt-get update -qq\n"
                        "apt-get install -y -q --no-install-recommends git sudo",
                        "quick-start-setup.log")
        machine.add_player(with_sudo=True)
        play, _ = readme_commands()
        log("quick start: as %s, in a fresh clone: %s" % (PLAYER, play))
        process, log_path = machine.start_as_player(
            "git clone -q /tmp/korravane.bundle korravane && cd korravane && " + play,
            session.display, "quick-start.log")
        try:
            play_and_close(session, process, log_path, QUICK_START_TIMEOUT, "the quick start")
        finally:
            stop_group(process)


def stop_group(process):
    """Ends what a command started in the machine, if it is still running."""
    if process.poll() is None:
        os.killpg(process.pid, 9)
        process.wait()


def tests_on_release(release, tarball, cache, repositories, logs, with_tests, command):
    """Runs the README's test command (with_tests), then command if given, as the player in a
    fresh clone, in a copy of the release with the test set installed."""
    with Machine("tests", tarball, cache, repositories, logs) as machine:
        machine.clone_for_player()
        machine.add_player(with_sudo=True)
        compiler_cache = machine.use_compiler_cache(os.path.join(cache, "ccache-" + release))
        machine.run_as_player("git clone -q /tmp/korravane.bundle korravane", "tests.log", 300)
        _, test = readme_commands()
        try:
            if with_tests:
                log("tests: as %s, in a fresh clone: %s" % (PLAYER, test))
                machine.run_as_player("cd korravane && " + test, "tests.log", TESTS_TIMEOUT,
                                      compiler_cache)
                log("tests: %s" % ctest_summary(os.path.join(logs, "tests.log")))
            if command:
                log("run: as %s, in the clone: %s" % (PLAYER, command))
                machine.run_as_player("cd korravane && " + command, "run.log", RUN_TIMEOUT,
                                      compiler_cache)
                log("run: passed; its output is in %s" % os.path.join(logs, "run.log"))
        finally:
            keep_test_artifacts(machine, logs)


def keep_test_artifacts(machine, logs):
    """The end-to-end tests keep the screenshots and logs of each failed run in the build
    folder, which goes with the machine: they are copied into the logs folder (regular files
    only; a run may leave sockets behind)."""
    folder = machine.path("/home/%s/korravane/build/test/tests/e2e/artifacts" % PLAYER)
    if not os.path.isdir(folder) or not os.listdir(folder):
        return
    kept = os.path.join(logs, "e2e-artifacts")

    def copy_regular(source, target):
        if os.path.isfile(source) and not os.path.islink(source):
            shutil.copy2(source, target)

    shutil.copytree(folder, kept, copy_function=copy_regular, dirs_exist_ok=True)
    log("tests: the failed runs' screenshots and logs are in %s" % kept)


def ctest_summary(log_path):
    """CTest's closing count from a test log."""
    with open(log_path, errors="replace") as f:
        found = re.findall(r"^\d+% tests passed.*$", f.read(), re.M)
    return found[-1] if found else "(CTest printed no count)"


def in_own_mount_namespace():
    """Runs this script again in a mount namespace of its own, unless it already is: what it
    mounts there is seen by nothing else, and goes when its last process ends."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        return
    os.environ[NAMESPACE_MARK] = "1"
    command = ["unshare", "--mount", "--propagation", "private", sys.executable,
               os.path.abspath(sys.argv[0])] + sys.argv[1:]
    os.execvp(command[0], command)


def stop_on_sigterm():
    """A SIGTERM ends the check as a Ctrl-C does: through its clean-up."""
    def stop(number, frame):
        log("stopped by SIGTERM; cleaned up")
        raise SystemExit(143)

    signal.signal(signal.SIGTERM, stop)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--release", choices=sorted(RELEASES), default="bookworm",
                        help="the Debian release to check on (default bookworm)")
    parser.add_argument("--cache", help="where the systems and downloads are kept "
                        "(default ~/.cache/korravane/fresh-machine)")
    parser.add_argument("--logs", help="where the steps' logs go (default: a new folder)")
    parser.add_argument("--with-tests", action="store_true",
                        help="run the README's test command as the player as well")
    parser.add_argument("--run", metavar="COMMAND",
                        help="then run COMMAND as the player in the test set's clone")
    args = parser.parse_args()
    release = args.release

    def steps(logs):
        log("Debian %d (%s); logs in %s" % (RELEASES[release], release, logs))
        cache = cache_folder(args.cache)
        repositories = step("the mirror", lambda: debian_repositories(release))
        base = step("base system", lambda: base_system(release, cache, repositories, logs))
        with XSession(FIRST_DISPLAY, logs, window_manager="openbox") as session:
            step("quick start", lambda: check_quick_start(base, cache, repositories, logs,
                                                          session))
        if args.with_tests or args.run:
            test_set = step("test set", lambda: test_set_system(release, base, cache,
                                                                repositories, logs))
            step("tests" if args.with_tests else "run",
                 lambda: tests_on_release(release, test_set, cache, repositories, logs,
                                          args.with_tests, args.run))

    run_check(["Xvfb", "openbox", "wmctrl"], args.logs, steps)


def run_check(tools, logs, steps):
    """A check in Debian systems of its own: as root, with its tools, in a mount namespace of its
    own; steps(logs) runs with the logs folder given, or a new one. A failure, a Ctrl-C and a
    SIGTERM end it through its clean-up, naming what failed."""
    name = check_name()
    if os.geteuid() != 0:
        sys.exit("%s: run as root: it makes a Debian system with debootstrap and mounts into it"
                 % name)
    try:
        check_tools(["debootstrap", "chroot", "mount", "unshare", "git"] + tools)
    except Failure as error:
        sys.exit("%s: %s" % (name, error))
    in_own_mount_namespace()
    stop_on_sigterm()
    logs = logs or tempfile.mkdtemp(prefix=name + "-logs-")
    os.makedirs(logs, exist_ok=True)
    started = time.monotonic()
    try:
        steps(logs)
    except (StepFailed, Failure) as error:
        print("%s: FAILED: %s" % (name, error), file=sys.stderr, flush=True)
        sys.exit(1)
    except KeyboardInterrupt:
        print("%s: stopped by Ctrl-C; cleaned up" % name, file=sys.stderr, flush=True)
        sys.exit(130)
    log("passed in %.0f s" % (time.monotonic() - started))

if __name__ == "__main__":
    main()
