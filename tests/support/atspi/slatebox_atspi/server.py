"""The reference service on a free port with a fresh data folder."""

import select
import subprocess
import tempfile
import time


class ReferenceServer:
    def __init__(self, binary, arguments=(), start_timeout=15, port=0):
        """`port` 0 lets the server choose a free one."""
        self.binary = binary
        self.requested_port = port
        self.arguments = list(arguments)
        self.start_timeout = start_timeout
        self.data = None
        self.process = None
        self.port = None
        self._errors = None

    @property
    def base_url(self):
        return f"http://127.0.0.1:{self.port}"

    def start(self):
        if self.data is None:
            self.data = tempfile.TemporaryDirectory(prefix="slatebox-server-")
        # A file, not a pipe: a chatty server must never block on a full pipe.
        if self._errors is None:
            self._errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [self.binary, "--data", self.data.name, "--port", str(self.requested_port),
             *self.arguments],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._errors)
        # The first line is the port, printed once the socket is bound.
        ready, _, _ = select.select([self.process.stdout], [], [], self.start_timeout)
        line = self.process.stdout.readline() if ready else b""
        if not line.strip().isdigit():
            self.stop()
            raise RuntimeError(f"the server printed no port: {self.errors()!r}")
        self.port = int(line)
        return self

    def errors(self):
        if self._errors is None:
            return ""
        self._errors.seek(0)
        return self._errors.read().decode(errors="replace")

    def interrupt(self):
        """Stops the server as an outage would, keeping its data; start() brings it back on the
        same port with the same accounts and projects."""
        self.requested_port = self.port
        self._end_process()

    def stop(self):
        self._end_process()
        if self._errors:
            self._errors.close()
            self._errors = None
        if self.data:
            self.data.cleanup()
            self.data = None

    def _end_process(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            deadline = time.monotonic() + 5
            while self.process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.02)
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait()
        if self.process:
            self.process.stdout.close()
            self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
