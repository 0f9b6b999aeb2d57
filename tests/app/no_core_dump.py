"""A crash of the app writes no core file, so the device token it holds in memory does not end up
on disk; with SLATEBOX_ALLOW_CORE_DUMPS=1 a core file is written, which shows the check can see
one. The app is also checked to have wiped the demo token from its starting environment block,
which /proc/<pid>/environ keeps showing after the variable is unset.

Usage: no_core_dump.py APP_BINARY SCRATCH_DIR
Exits 77 (skipped) where the machine hands core dumps to a program instead of the crashing
process's folder: there is no file to look for.
"""
import os
import resource
import secrets
import shutil
import signal
import subprocess
import sys
import time

from scratch_environment import scratch_environment

SKIPPED = 77


def core_pattern():
    with open("/proc/sys/kernel/core_pattern", encoding="utf-8") as pattern:
        return pattern.read().strip()


def environment(scratch, token, allow_dumps):
    env = scratch_environment(scratch)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["SLATEBOX_DEMO_TOKEN"] = token
    if allow_dumps:
        env["SLATEBOX_ALLOW_CORE_DUMPS"] = "1"
    return env


def allow_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def read_environ(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            return environ.read()
    except OSError:
        return b""


def wait_for_token_taken(app, token):
    """The app wipes the token from its environment block once it has taken it; until then a
    crash would find nothing in memory worth protecting."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if app.poll() is not None:
            raise SystemExit(f"the app ended early with {app.returncode}")
        environ = read_environ(app.pid)
        if environ and token not in environ:
            return
        time.sleep(0.1)
    raise SystemExit("the demo token stayed in the app's environment block")


def crash(binary, scratch, allow_dumps):
    """Starts the app, crashes it with SIGSEGV and returns the core files it left."""
    token = "tok-" + secrets.token_hex(16)
    folder = os.path.join(scratch, "dumps-allowed" if allow_dumps else "dumps-forbidden")
    os.makedirs(folder)
    app = subprocess.Popen([binary, "--profile", os.path.join(folder, "profile")],
                           env=environment(folder, token, allow_dumps), cwd=folder,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, preexec_fn=allow_core_files)
    try:
        wait_for_token_taken(app, token.encode())
        os.kill(app.pid, signal.SIGSEGV)
        app.wait(60)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    if app.returncode != -signal.SIGSEGV:
        raise SystemExit(f"the app ended with {app.returncode}, not by SIGSEGV")
    return [os.path.join(folder, name) for name in os.listdir(folder) if name.startswith("core")]


def main():
    binary, scratch = sys.argv[1], sys.argv[2]
    pattern = core_pattern()
    if pattern.startswith("|") or "/" in pattern:
        print(f"skipped: core dumps go to {pattern!r}, not the crashing process's folder")
        return SKIPPED
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    allowed = crash(binary, scratch, allow_dumps=True)
    if not allowed:
        print("skipped: no core file even with dumps allowed (a limit of this machine)")
        return SKIPPED
    forbidden = crash(binary, scratch, allow_dumps=False)
    if forbidden:
        raise SystemExit(f"a crash wrote a core file: {forbidden}")
    shutil.rmtree(scratch, ignore_errors=True)
    print("a crash writes no core file; with dumps allowed it does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
