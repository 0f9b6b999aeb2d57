"""What every end-to-end journey sets up: the reference service with seeded projects, a scratch
profile, a recording browser, a private display and the real app; plus the steps most journeys
begin with (signing in, opening a project) and a way to read what the service holds."""

import atexit
import os
import re
import secrets
import subprocess
import sys
import tempfile
import unittest

from .process import AppProcess
from .screenshots import Screenshots
from .server import ReferenceServer
from .slatebox import (RecordingBrowser, api, files_containing, keychain_service, keychain_token,
                       launch, processes_exposing, sign_in_through_browser)
from .tree import (TRANSIENT, Desktop, activate, is_selected, press, press_key, tab_to, wait_for,
                   wait_until)
from .xserver import VirtualDisplay

APP = os.environ.get("SLATEBOX_APP_BINARY", "")
SERVER = os.environ.get("SLATEBOX_SERVER_BINARY", "")
SCREENSHOTS = os.environ.get("SLATEBOX_SCREENSHOTS_DIR", "")


_display = None


def shared_display():
    """One private X server for every journey of this process. The accessibility bus of the
    D-Bus session ends with the display it started on, so a display stopped after one test
    would leave the next test's app with no bus to register on."""
    global _display
    if _display is None:
        _display = VirtualDisplay().start()
        atexit.register(_display.stop)
    return _display


def name_containing(text):
    """A name matcher for nodes whose accessible name includes `text`."""
    return lambda name: bool(name) and text in name


class Journey(unittest.TestCase):
    """A journey's test case. Subclasses set `SCREENSHOT_PREFIX` and `PROJECTS` (tuples of
    org, slug, title, type seeded on the service) and may add server arguments."""

    SCREENSHOT_PREFIX = "journey"
    PROJECTS = (("demo", "lighthouse", "The Lighthouse", "series"),)
    SERVER_ARGUMENTS = ()

    def setUp(self):
        self.seed_token = "seed-" + secrets.token_hex(8)
        self.server = self.start_server()
        for org, slug, title, kind in self.PROJECTS:
            status, _ = self.api("POST", "/v1/projects",
                                 {"org": org, "slug": slug, "title": title, "type": kind})
            self.assertEqual(status, 201, f"seeding {org}/{slug}")

        scratch = tempfile.TemporaryDirectory(prefix="slatebox-e2e-")
        self.addCleanup(scratch.cleanup)
        # Resolved, so a profile's keychain name computed here matches the app's.
        self.scratch = os.path.realpath(scratch.name)
        self.profile = os.path.join(self.scratch, "profile")
        os.makedirs(self.profile)
        # Runs after the app has stopped and before the scratch folder goes.
        self.addCleanup(self.check_token_in_no_file)
        self.browser = RecordingBrowser(self.scratch)
        self.display = shared_display()
        self.shots = Screenshots(SCREENSHOTS, self.SCREENSHOT_PREFIX, self.display)
        self.app = None
        self.start_app()

    def start_server(self, port=0):
        server = ReferenceServer(SERVER, ["--user", f"demo={self.seed_token}",
                                          *self.SERVER_ARGUMENTS], port=port).start()
        self.addCleanup(server.stop)
        return server

    def start_app(self):
        """Launches the app on the profile (again, after a quit) and finds its accessible root."""
        self.app = launch(APP, self.profile, self.server.base_url, self.browser, self.display,
                          os.path.join(self.scratch, "slatebox.log"))
        self.addCleanup(self.app.stop)
        try:
            self.root = Desktop.application(self.app.pid, timeout=20)
        except BaseException:
            print("--- slatebox output ---\n" + self.app.output(), file=sys.stderr)
            raise

    def api(self, method, path, body=None):
        return api(self.server.base_url, self.seed_token, method, path, body)

    def run_journey(self, journey):
        """Runs `journey`; on failure, a last screenshot and the app's output."""
        try:
            journey()
            if self.app and self.app.is_alive():
                self.check_token_on_no_command_line()
        except BaseException:
            if self.app and self.app.is_alive():
                self.shots.take("failure")
            if self.app:
                print("--- slatebox output ---\n" + self.app.output(), file=sys.stderr)
            print("--- server errors ---\n" + self.server.errors()[-4000:], file=sys.stderr)
            raise

    def device_token(self):
        return keychain_token(keychain_service(self.profile))

    def check_token_on_no_command_line(self):
        """No process of the session (the app, git, the browser) carries the app's device token
        on its command line or in its environment."""
        token = self.device_token()
        if token:
            self.assertEqual(processes_exposing(token.encode()), [],
                             "the device token is on a command line or in an environment")

    def check_token_in_no_file(self):
        """After every journey the device token is in the keychain only: not in settings, chats,
        caches, clones, core files or the app's log, all of which live under the profile, the
        home folder or the scratch folder. The keyring's own files are the keychain itself."""
        token = self.device_token()
        if not token:
            return
        keyrings = os.path.join(os.environ["XDG_DATA_HOME"], "keyrings")
        for folder in (self.profile, os.environ["HOME"], self.scratch):
            self.assertEqual(files_containing(folder, token.encode(), skip=[keyrings]), [],
                             f"the device token is written in a file under {folder}")

    def relaunch(self, *arguments):
        """A second launch on the profile: it hands `arguments` to the running app and ends."""
        finished = self.app.launch_again(["--profile", self.profile, *arguments], timeout=60)
        self.assertEqual(finished.returncode, 0, finished.stderr)

    def welcome_window(self, timeout=20):
        return wait_for(self.root, "frame", "Slatebox", timeout=timeout)

    def sign_in(self):
        welcome = self.welcome_window()
        sign_in_through_browser(self.root, welcome, self.browser, self.relaunch)
        return welcome

    def open_project(self, welcome, title):
        """Opens the project `title` from the list as the keyboard does: the row is chosen,
        Shift+Tab from "New Project…" reaches the list, Return opens it. Returns the project
        window, made active."""
        row = wait_for(self.root, None, name_containing(title), within=welcome, timeout=20,
                       what=f"the row of {title!r}")
        activate(self.display, welcome)
        press(row)
        # The choice is asynchronous: Return before it lands would open nothing.
        wait_until(lambda: is_selected(row), 5, f"the row of {title!r} to be selected",
                   ignored=TRANSIENT)
        projects = wait_for(self.root, "list", "Projects", within=welcome)
        tab_to(projects, backwards=True)
        press_key("Return")
        window = wait_for(self.root, "frame", re.compile(f".*{re.escape(title)}.*"), timeout=60)
        activate(self.display, window)
        return window

    def clone_path(self, org="demo", slug=None):
        return os.path.join(self.profile, "Slatebox", org, slug or self.PROJECTS[0][1])

    def served_clone(self, org="demo", slug=None):
        """A fresh clone of the project as the service holds it now."""
        origin = subprocess.run(["git", "-C", self.clone_path(org, slug), "remote", "get-url",
                                 "origin"], capture_output=True, text=True,
                                check=True).stdout.strip()
        fresh = tempfile.mkdtemp(dir=self.scratch)
        self.git("clone", "-q", origin.replace("http://", f"http://token:{self.seed_token}@", 1),
                 fresh)
        return fresh

    def served(self, path, org="demo", slug=None):
        """The text of `path` as the service holds it now."""
        with open(os.path.join(self.served_clone(org, slug), path), encoding="utf-8") as file:
            return file.read()

    @staticmethod
    def git(*arguments, cwd=None):
        """Runs git with no credential prompts or helpers; returns its standard output."""
        return subprocess.run(["git", "-c", "credential.helper=", *arguments], cwd=cwd,
                              check=True, capture_output=True, text=True,
                              env={**os.environ, "GIT_TERMINAL_PROMPT": "0"}).stdout


__all__ = ["AppProcess", "Journey", "name_containing"]
