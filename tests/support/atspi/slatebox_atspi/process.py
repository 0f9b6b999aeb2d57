"""The application under test as a child process on the private display."""

import os
import subprocess

from .tree import Desktop
from .waiting import wait_until

# AT-SPI works on the xcb platform only; QT_ACCESSIBILITY=1 alone does not switch the bridge on.
ACCESSIBLE_QT = {"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def environment(display, extra=None):
    """The process environment for a Qt app on `display` that an assistive tool can see."""
    env = dict(os.environ)
    env.update(ACCESSIBLE_QT)
    env["DISPLAY"] = display.name
    env.update(extra or {})
    return env


class AppProcess:
    """One launch of `program`; its output goes to `log_path` so a failure can show it."""

    def __init__(self, program, arguments, display, extra_env=None, log_path=None):
        self.command = [program, *arguments]
        self.env = environment(display, extra_env)
        self.log_path = log_path
        self.process = None

    def start(self):
        Desktop.connect()
        log = open(self.log_path, "wb") if self.log_path else subprocess.DEVNULL
        try:
            self.process = subprocess.Popen(self.command, env=self.env,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        finally:
            if self.log_path:
                log.close()
        return self

    @property
    def pid(self):
        return self.process.pid

    def is_alive(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout):
        """Waits for the process to end by itself and returns its exit status."""
        wait_until(lambda: not self.is_alive(), timeout, f"{self.command[0]} to exit")
        return self.process.returncode

    def output(self):
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def stop(self):
        if self.is_alive():
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def launch_again(self, arguments, timeout):
        """Runs a second launch of the same program with the same environment to its end."""
        return subprocess.run([self.command[0], *arguments], env=self.env, timeout=timeout,
                              stdin=subprocess.DEVNULL, capture_output=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
