"""The environment the app's process tests run it in: a throwaway home and runtime folder under
SCRATCH, no session bus, and a service address where nothing listens, so the app's calls fail at
once and stay on this machine."""
import os


def scratch_environment(scratch):
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {
        "PATH": os.environ["PATH"],
        "LANG": "C.UTF-8",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime,
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
        "SLATEBOX_API_BASE_URL": "http://127.0.0.1:9",
    }
