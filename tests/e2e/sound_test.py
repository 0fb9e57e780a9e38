#!/usr/bin/env python3
"""The beep of an extra chance, as a player hears it: through the desktop's sound server when
there is one, and the X bell when there is none.

usage: sound_test.py --binary PATH --help-picture PATH --artifacts DIR --beeper PATH
                     --bell-watch PATH

In a virtual X server, the beeper (extra_chance_beep: the real game window on the desktop's
own services) steps forward into an extra chance, and bell_watch tells of every ring of the X
bell:
  1. No sound server and no sound device: the game rings the X bell.
  2. A private PulseAudio server with a null sink as its only output: the beep plays through
     the sound theme's "bell" sound into that sink. A recording of the sink's monitor holds it
     (its loudest sample, measured by sox, is well above silence), and the X bell stays still.
Every wait polls for what it needs, with a time limit. PulseAudio runs from a folder of the
test's own, as whoever runs the test (root included), and ends with it.

Environment: KORRAVANE_E2E_FIRST_DISPLAY, the first X display number tried (default 130; taken
ones are skipped); KORRAVANE_E2E_KEEP=1 keeps the logs and the recording of a run that passed
too.
"""

import os
import re
import select
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the helper modules below leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from program import STEP_TIMEOUT, ok, run_checks, script_arguments
from desktop_session import XSession
from session import (Failure, check_tools, poll, socket_folder, socket_path, start_process,
                     stop_process)

SINK = "korravane_test"
RATE = 44100
# The theme's bell peaks near 0.2 of full scale; a null sink's silence is 0.
HEARD = 0.05
# How long a ring of the X bell may take to be told of, once the beep was made.
BELL_TIMEOUT = 10


class Lines:
    """The lines a program prints, read as they come."""

    def __init__(self, process):
        self.process = process
        self.seen = []
        self._rest = b""

    def read(self, timeout=0.0):
        fd = self.process.stdout.fileno()
        while select.select([fd], [], [], timeout)[0]:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            self._rest += chunk
            timeout = 0.0
        *lines, self._rest = self._rest.split(b"\n")
        self.seen += [line.decode(errors="replace") for line in lines]
        return self.seen

    def await_line(self, what, pattern, timeout):
        def found():
            for line in self.read(0.1):
                if re.search(pattern, line):
                    return line
            if self.process.poll() is not None:
                raise Failure("%s ended with status %d before %s" % (self.process.args[0],
                                                                     self.process.returncode, what))
            return None

        return poll(what, timeout, found, interval=0.05)


def start(command, env):
    """A program whose standard output is read line by line; it ends with this script."""
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return process, Lines(process)


class SoundServer:
    """PulseAudio with a null sink, from a folder of its own: no other client or device."""

    def __init__(self, folder):
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.sockets = socket_folder("korravane-pulse-")
        self.socket = socket_path(self.sockets, "native")
        config = os.path.join(folder, "server.pa")
        with open(config, "w") as f:
            f.write("load-module module-native-protocol-unix socket=%s auth-anonymous=1\n"
                    "load-module module-null-sink sink_name=%s rate=%d\n"
                    "set-default-sink %s\n" % (self.socket, SINK, RATE, SINK))
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=self.sockets, XDG_CONFIG_HOME=folder)
        env.pop("DISPLAY", None)
        env.pop("PULSE_SERVER", None)
        # -n: none of the system's configuration; as root the server warns and runs on.
        self.process = start_process(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disallow-module-loading", "--log-target=stderr"],
            env, os.path.join(folder, "pulseaudio.log"))
        self.env = {"PULSE_SERVER": "unix:" + self.socket}
        try:
            poll("the sound server to take clients", STEP_TIMEOUT, self._ready, interval=0.1)
        except BaseException:
            self.close()
            raise

    def _ready(self):
        if self.process.poll() is not None:
            raise Failure("pulseaudio ended with status %d" % self.process.returncode)
        info = subprocess.run(["pactl", "info"], env=dict(os.environ, **self.env),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return True if info.returncode == 0 and SINK in info.stdout else None

    def close(self):
        stop_process(self.process)
        shutil.rmtree(self.sockets, ignore_errors=True)


def loudest(recording):
    """The largest sample of the recording, as a fraction of full scale (sox's stat)."""
    if not os.path.exists(recording) or os.path.getsize(recording) < 4:
        return 0.0
    stat = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16",
                           "-c", "1", recording, "-n", "stat"],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True)
    found = re.search(r"Maximum amplitude:\s+([-\d.]+)", stat.stderr)
    if not found:
        raise Failure("sox could not measure the recording: %s" % stat.stderr.strip())
    return float(found.group(1))


def beep(session, args, env, name):
    """Starts the beeper and the bell watch; returns them once the extra chance was earned."""
    watch, bells = start([args.bell_watch], session.env)
    bells.await_line("the bell watch to listen", r"^watching$", STEP_TIMEOUT)
    beeper, said = start([args.beeper], env)
    line = said.await_line("%s: the extra chance" % name, r"^extra chance:", STEP_TIMEOUT)
    if line != "extra chance: 7 chances":
        raise Failure("%s: the beeper says %r" % (name, line))
    return watch, bells, beeper


def check_x_bell_without_sound(session, args, folder):
    """No sound server to reach and no sound device: the X bell rings."""
    empty = os.path.join(folder, "no-sound-devices.conf")
    open(empty, "w").close()
    env = dict(session.env, PULSE_SERVER="unix:" + os.path.join(folder, "no-sound-server"),
               ALSA_CONFIG_PATH=empty)
    watch, bells, beeper = beep(session, args, env, "no sound server")
    try:
        bells.await_line("the X bell to ring", r"^bell$", BELL_TIMEOUT)
    finally:
        stop_process(beeper)
        stop_process(watch)
    ok("no sound server: the extra chance rings the X bell")


def check_sound_server_plays_it(session, args, folder, sessions):
    """The beep reaches the sound server, and the X bell stays still."""
    server = SoundServer(os.path.join(folder, "pulse"))
    sessions.append(server)
    env = dict(session.env, **server.env)
    recording = os.path.join(folder, "sink.raw")
    recorder = start_process(["parec", "-d", SINK + ".monitor", "--format=s16le",
                              "--rate=%d" % RATE, "--channels=1", recording],
                             env, os.path.join(folder, "parec.log"))
    try:
        poll("the recording to start", STEP_TIMEOUT,
             lambda: True if os.path.exists(recording) and os.path.getsize(recording) else None)
        before = loudest(recording)
        if before >= HEARD:
            raise Failure("the sink was not silent before the beep (%g)" % before)
        watch, bells, beeper = beep(session, args, env, "sound server")
        try:
            def heard():
                peak = loudest(recording)
                return peak if peak >= HEARD else None

            peak = poll("the beep in the recording of the sink", STEP_TIMEOUT, heard,
                        interval=0.2)
            if "bell" in bells.read(0.2):
                raise Failure("the X bell rang although the sound server played the beep")
        finally:
            stop_process(beeper)
            stop_process(watch)
    finally:
        stop_process(recorder)
    ok("a sound server: the extra chance's beep plays through it (loudest sample %.3f of full"
       " scale), and the X bell stays still" % peak)


def main():
    args = script_arguments(__doc__, helpers=["beeper", "bell-watch"])

    def checks(recorder, sessions):
        check_tools(["Xvfb", "pulseaudio", "pactl", "parec", "sox"])
        first_display = int(os.environ.get("KORRAVANE_E2E_FIRST_DISPLAY", "130"))
        session = XSession(first_display, recorder.folder, window_manager=None)
        sessions.append(session)
        ok("X server on %s" % session.display)
        check_x_bell_without_sound(session, args, recorder.folder)
        check_sound_server_plays_it(session, args, recorder.folder, sessions)

    return run_checks(args.artifacts, "sound", checks)


if __name__ == "__main__":
    sys.exit(main())
