"""A private X server on a free display, so runs never share a screen and can be parallel."""

import os
import select
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


class VirtualDisplay:
    """Xvfb started with -displayfd: the server picks a free display number and reports it.

    Starting it also makes it the display of this process and of every service the session bus
    starts from then on: the accessibility registry synthesises key events on its own DISPLAY,
    so start the display before the first application registers on AT-SPI. The accessibility
    bus launcher holds a connection to it and ends with it: use one display per D-Bus session
    and keep it until the last application has gone.
    """

    def __init__(self, width=1280, height=800, start_timeout=10):
        self.width = width
        self.height = height
        self.start_timeout = start_timeout
        self.process = None
        self.name = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        finally:
            os.close(read_end)
        self.name = f":{number}"
        os.environ["DISPLAY"] = self.name
        self._publish_to_session_bus()
        return self

    def _publish_to_session_bus(self):
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "UpdateActivationEnvironment",
                      GLib.Variant("(a{ss})", ({"DISPLAY": self.name},)), None,
                      Gio.DBusCallFlags.NONE, 5000, None)

    def _read_display_number(self, fd):
        deadline = time.monotonic() + self.start_timeout
        data = b""
        while not data.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(remaining, 0))
            chunk = os.read(fd, 64) if ready else b""
            if not chunk:
                self.stop()
                raise RuntimeError("Xvfb reported no display number")
            data += chunk
        return int(data.strip())

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
