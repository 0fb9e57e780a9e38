"""Key presses for a KWin Wayland session, sent as a player's keyboard would send them: through
KWin's fake input protocol (org_kde_kwin_fake_input), so that they reach whatever window has
the keyboard, native Wayland and XWayland alike. X11 tools reach no native Wayland window, and
KWin 5.27 offers no other way in.

The client speaks the Wayland wire protocol itself (a few fixed messages on the compositor's
socket), so it needs no library. Standard library only.
"""

import os
import socket
import struct
import time

# Linux input event codes of the keys the tests press, by their X keysym names.
KEY_CODES = {
    "Escape": 1, "Return": 28, "space": 57, "F1": 59, "KP_Enter": 96, "Up": 103, "Left": 105,
    "Right": 106, "Down": 108,
}
INTERFACE = "org_kde_kwin_fake_input"
VERSION = 4  # the first with keyboard_key

# Object ids and opcodes, as the protocols number them.
DISPLAY_ID = 1
DISPLAY_SYNC, DISPLAY_GET_REGISTRY = 0, 1
DISPLAY_ERROR = 0
REGISTRY_BIND = 0
REGISTRY_GLOBAL = 0
CALLBACK_DONE = 0
FAKE_AUTHENTICATE, FAKE_KEYBOARD_KEY = 0, 10
PRESSED, RELEASED = 1, 0


class KeyboardError(Exception):
    """The compositor refused the keyboard, or went away."""


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _read_string(body, offset):
    (length,) = struct.unpack_from("=I", body, offset)
    text = body[offset + 4 : offset + 4 + length - 1].decode(errors="replace")
    return text, offset + 4 + length + (-length % 4)


class FakeKeyboard:
    """One connection to the compositor that types keys until closed. Kept open for the whole
    session, it is a keyboard the seat always has, so a window gets its keys from the first."""

    def __init__(self, socket_path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(10)
        self._next_id = 2
        self._buffer = b""
        try:
            self._socket.connect(socket_path)
            registry = self._new_id()
            self._send(DISPLAY_ID, DISPLAY_GET_REGISTRY, struct.pack("=I", registry))
            globals_ = self._roundtrip(registry)
            name = globals_.get(INTERFACE)
            if name is None:
                raise KeyboardError("the compositor offers no %s" % INTERFACE)
            self._device = self._new_id()
            self._send(registry, REGISTRY_BIND, struct.pack("=I", name) + _string(INTERFACE)
                       + struct.pack("=II", VERSION, self._device))
            self._send(self._device, FAKE_AUTHENTICATE,
                       _string("Korravane tests") + _string("pressing keys as a player"))
            self._roundtrip(registry)
        except BaseException:
            self._socket.close()
            raise

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _send(self, target, opcode, body=b""):
        header = struct.pack("=II", target, ((8 + len(body)) << 16) | opcode)
        self._socket.sendall(header + body)

    def _roundtrip(self, registry):
        """Waits until the compositor has handled every request sent so far; the globals it
        announced meanwhile, by interface name."""
        callback = self._new_id()
        self._send(DISPLAY_ID, DISPLAY_SYNC, struct.pack("=I", callback))
        globals_ = {}
        while True:
            sender, opcode, body = self._receive()
            if sender == DISPLAY_ID and opcode == DISPLAY_ERROR:
                _, code = struct.unpack_from("=II", body)
                message, _ = _read_string(body, 8)
                raise KeyboardError("the compositor reported error %d: %s" % (code, message))
            if sender == registry and opcode == REGISTRY_GLOBAL:
                (name,) = struct.unpack_from("=I", body)
                interface, _ = _read_string(body, 4)
                globals_[interface] = name
            if sender == callback and opcode == CALLBACK_DONE:
                return globals_

    def _receive(self):
        while True:
            if len(self._buffer) >= 8:
                sender, size_opcode = struct.unpack_from("=II", self._buffer)
                size = size_opcode >> 16
                if len(self._buffer) >= size:
                    body = self._buffer[8:size]
                    self._buffer = self._buffer[size:]
                    return sender, size_opcode & 0xFFFF, body
            chunk = self._socket.recv(65536)
            if not chunk:
                raise KeyboardError("the compositor closed the connection")
            self._buffer += chunk

    def press(self, names, delay_ms=20):
        """Presses and releases each key in turn, delay_ms apart; returns once the compositor
        has taken them all."""
        codes = [key_code(name) for name in names]
        for i, code in enumerate(codes):
            if i:
                time.sleep(delay_ms / 1000)
            self._send(self._device, FAKE_KEYBOARD_KEY, struct.pack("=II", code, PRESSED))
            self._send(self._device, FAKE_KEYBOARD_KEY, struct.pack("=II", code, RELEASED))
        # Events of the display (a sync's answer) are all this client gets; no registry is
        # listened to any more.
        self._roundtrip(registry=None)

    def close(self):
        self._socket.close()


def key_code(name):
    try:
        return KEY_CODES[name]
    except KeyError:
        raise KeyboardError("no key code known for %r" % name) from None


def main():
    """Types the keys named on the command line into the session of WAYLAND_DISPLAY, delay
    milliseconds apart: fake_keyboard.py DELAY KEY..."""
    import sys

    runtime = os.environ["XDG_RUNTIME_DIR"]
    keyboard = FakeKeyboard(os.path.join(runtime, os.environ["WAYLAND_DISPLAY"]))
    try:
        keyboard.press(sys.argv[2:], int(sys.argv[1]))
    finally:
        keyboard.close()


if __name__ == "__main__":
    main()
