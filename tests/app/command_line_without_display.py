"""`slatebox --help`, `-h` and `--version` print to stdout and exit 0 on a machine with no
display at all, without opening a window; an unknown option is named on stderr and exits 2.

Usage: command_line_without_display.py APP_BINARY VERSION SCRATCH_DIR
"""
import os
import shutil
import subprocess
import sys

from scratch_environment import scratch_environment

USAGE_ERROR = 2


def environment(scratch):
    # No DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: a window could not open anywhere, so an
    # app that tried would fail rather than print.
    return scratch_environment(scratch)


def run(binary, scratch, *arguments):
    return subprocess.run([binary, *arguments], env=environment(scratch), capture_output=True,
                          text=True, timeout=20, check=False)


def expect(condition, what, result):
    if not condition:
        sys.exit(f"{what}\nexit {result.returncode}\nstdout:\n{result.stdout}\n"
                 f"stderr:\n{result.stderr}")


def main():
    binary, version, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    for option in ("--help", "-h"):
        result = run(binary, scratch, option)
        expect(result.returncode == 0, f"{option} did not exit 0", result)
        for mention in ("--profile", "slatebox:", "--version"):
            expect(mention in result.stdout, f"{option} does not mention {mention}", result)

    result = run(binary, scratch, "--version")
    expect(result.returncode == 0, "--version did not exit 0", result)
    expect(version in result.stdout.split(), f"--version does not print {version}", result)

    # An unknown option, and the profile option with one dash, which would otherwise start the
    # app on the user's own profile.
    for bogus, named in (("--bogus", "bogus"), ("--bogus=1", "bogus"),
                         ("-profile", "-profile"), ("-profile=/tmp/x", "-profile")):
        result = run(binary, scratch, bogus, *([] if "=" in bogus else ["/tmp/x"]))
        expect(result.returncode == USAGE_ERROR, f"{bogus} did not exit {USAGE_ERROR}", result)
        expect(named in result.stderr, f"{bogus}: stderr does not name the option", result)
        expect(result.stdout == "", f"{bogus}: printed on stdout", result)
    shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
