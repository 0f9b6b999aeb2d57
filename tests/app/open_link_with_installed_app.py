"""A "slatebox:" link opened with xdg-open, as the browser does after sign-in, starts the installed
app with the link, without root: the build's "app" component goes into a scratch prefix that a
throwaway desktop session sees as its only data folder.

Usage: open_link_with_installed_app.py CMAKE BUILD_DIR SCRATCH_DIR

Two ways xdg-open finds the handler are covered: with no desktop named it reads the prefix's
mimeinfo.cache (built by update-desktop-database) through xdg-mime and runs the entry's Exec; on
GNOME it hands the link to `gio open`, which also needs the entry's %u to pass the link on.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

LINK = "slatebox://auth?code=x"
APP_START_TIMEOUT = 10


def install(cmake, build_dir, prefix):
    subprocess.run([cmake, "--install", build_dir, "--prefix", prefix, "--component", "app"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["update-desktop-database", os.path.join(prefix, "share", "applications")],
                   check=True)


def session_environment(scratch, prefix, name, desktop):
    """A desktop session's variables with every folder in `scratch`: nothing reaches the real
    home, the machine's own desktop entries or a running session bus."""
    home = os.path.join(scratch, name, "home")
    runtime = os.path.join(scratch, name, "run")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    environment = {
        "PATH": os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"],
        "LANG": "C.UTF-8",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime,
        "XDG_DATA_DIRS": os.path.join(prefix, "share"),
        "XDG_CONFIG_DIRS": os.path.join(scratch, name, "xdg"),
        # xdg-open only looks up handlers when a display is named; the app itself draws offscreen,
        # so the display never has to exist.
        "WAYLAND_DISPLAY": "no-display",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
        # Where no handler is found xdg-open tries every browser it knows: none may start.
        "BROWSER": "false",
        "QT_QPA_PLATFORM": "offscreen",
        "SLATEBOX_PROFILE": os.path.join(scratch, name, "profile"),
        "SLATEBOX_API_BASE_URL": "http://127.0.0.1:1",
    }
    if desktop:
        environment["XDG_CURRENT_DESKTOP"] = desktop
    return environment


def command_line(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return f.read().decode(errors="replace").rstrip("\0").split("\0")


def processes_of(executable):
    """(pid, arguments) of each running process of `executable`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") == executable:
                found.append((int(entry), command_line(entry)))
        except OSError:
            pass  # gone, or not ours to read
    return found


def stop(pid):
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            os.kill(pid, 0)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def open_link(scratch, prefix, name, desktop):
    """None when the installed app started with the link, else what went wrong."""
    executable = os.path.realpath(os.path.join(prefix, "bin", "slatebox"))
    log_path = os.path.join(scratch, name + "-xdg-open.log")
    with open(log_path, "wb") as log:
        opener = subprocess.Popen(["xdg-open", LINK],
                                  env=session_environment(scratch, prefix, name, desktop),
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  start_new_session=True)
    started = []
    try:
        deadline = time.monotonic() + APP_START_TIMEOUT
        while not started and time.monotonic() < deadline:
            started = processes_of(executable)
            # xdg-open waits for the app in the generic case; an early exit is a failure to open.
            if not started and opener.poll() is not None:
                break
            time.sleep(0.05)
    finally:
        for pid, _ in started:
            stop(pid)
        try:
            os.killpg(opener.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        opener.wait()
    if not started:
        with open(log_path, errors="replace") as log:
            return f"{executable} did not start (xdg-open exit {opener.returncode}): {log.read()}"
    arguments = started[0][1]
    if LINK not in arguments[1:]:
        return f"the installed app started without the link: {arguments}"
    return None


def main():
    cmake, build_dir, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    prefix = os.path.join(scratch, "prefix")
    install(cmake, build_dir, prefix)

    desktops = {"no-desktop": None}
    if shutil.which("gio"):
        desktops["gnome"] = "GNOME"
    failures = []
    for name, desktop in desktops.items():
        problem = open_link(scratch, prefix, name, desktop)
        print(f"{name}: {'FAIL ' + problem if problem else 'ok'}")
        if problem:
            failures.append(name)
    if not failures:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
