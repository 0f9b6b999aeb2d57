"""Editing a source as a person would, driven from outside the real app over AT-SPI: open a
project, type into its bible, see the change marked in the gutter and the sidebar, save with
Ctrl+S; the service then holds the commit and the marks are gone.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import re
import secrets
import subprocess
import sys
import tempfile
import time
import unittest

from slatebox_atspi import (Desktop, ReferenceServer, Screenshots, VirtualDisplay, activate,
                            focus, has_focus, press, press_key, press_shortcut, text_of,
                            type_keys, wait_for, wait_until)
from slatebox_atspi.slatebox import RecordingBrowser, api, launch, sign_in_through_browser

APP = os.environ["SLATEBOX_APP_BINARY"]
SERVER = os.environ["SLATEBOX_SERVER_BINARY"]
SCREENSHOTS = os.environ["SLATEBOX_SCREENSHOTS_DIR"]
TITLE = "The Lighthouse"
SLUG = "lighthouse"
SCRIPT = "deliverables/s1e01/script.fountain"
DELIVERABLE = "S1E1: Pilot"
MODIFIED = DELIVERABLE + ", modified"
TYPED = "Dawn over the quay. "


class EditAndSaveJourney(unittest.TestCase):
    def setUp(self):
        seed_token = self.seed_token = "seed-" + secrets.token_hex(8)
        self.server = ReferenceServer(SERVER, ["--user", f"demo={seed_token}"]).start()
        self.addCleanup(self.server.stop)
        status, _ = api(self.server.base_url, seed_token, "POST", "/v1/projects",
                        {"org": "demo", "slug": SLUG, "title": TITLE, "type": "series"})
        self.assertEqual(status, 201)

        scratch = tempfile.TemporaryDirectory(prefix="slatebox-e2e-")
        self.addCleanup(scratch.cleanup)
        self.scratch = os.path.realpath(scratch.name)
        self.profile = os.path.join(self.scratch, "profile")
        os.makedirs(self.profile)
        self.browser = RecordingBrowser(scratch.name)
        self.display = VirtualDisplay().start()
        self.addCleanup(self.display.stop)
        self.shots = Screenshots(SCREENSHOTS, "edit-and-save", self.display)
        self.app = launch(APP, self.profile, self.server.base_url, self.browser, self.display,
                          os.path.join(self.scratch, "slatebox.log"))
        self.addCleanup(self.app.stop)
        self.root = Desktop.application(self.app.pid, timeout=20)

    def relaunch(self, *arguments):
        finished = self.app.launch_again(["--profile", self.profile, *arguments], timeout=15)
        self.assertEqual(finished.returncode, 0, finished.stderr)

    def served(self, path):
        """The file at `path` as the service holds it now: a fresh clone of the origin."""
        clone = os.path.join(self.profile, "Slatebox", "demo", SLUG)
        origin = subprocess.run(["git", "-C", clone, "remote", "get-url", "origin"],
                                capture_output=True, text=True, check=True).stdout.strip()
        fresh = tempfile.mkdtemp(dir=self.scratch)
        authorised = origin.replace("http://", f"http://token:{self.seed_token}@", 1)
        subprocess.run(["git", "-c", "credential.helper=", "clone", "-q", authorised, fresh],
                       check=True, capture_output=True,
                       env={**os.environ, "GIT_TERMINAL_PROMPT": "0"})
        with open(os.path.join(fresh, path), encoding="utf-8") as file:
            return file.read()

    def test_edit_and_save(self):
        try:
            self.journey()
        except BaseException:
            if self.app.is_alive():
                self.shots.take("failure")
            print("--- slatebox output ---\n" + self.app.output(), file=sys.stderr)
            raise

    def journey(self):
        welcome = wait_for(self.root, "frame", "Slatebox", timeout=20)
        sign_in_through_browser(self.root, welcome, self.browser, self.relaunch)
        row = wait_for(self.root, None, lambda name: bool(name) and TITLE in name,
                       within=welcome, timeout=20, what=f"the row of {TITLE!r}")
        # The row's button is drawn, not a control: select the row and press Return, as the
        # keyboard does.
        # The row's button is drawn, not a control: select the row and press Return in the
        # list, reached from "New Project…" with Shift+Tab, as the keyboard does.
        activate(self.display, welcome)
        press(row)
        projects = wait_for(self.root, "list", "Projects", within=welcome)
        wait_until(lambda: has_focus(projects) or press_key("Tab", "shift"), 5,
                   "the project list to take the keyboard focus")
        press_key("Return")
        window = wait_for(self.root, "frame", re.compile(f".*{re.escape(TITLE)}.*"), timeout=60)
        activate(self.display, window)
        self.shots.take("1-opened")

        # Typed at the caret of the open script, as a person would: the text changes and the
        # sidebar speaks of the deliverable as modified.
        editor = wait_for(self.root, "text", "File Text", within=window, timeout=20)
        focus(editor)
        type_keys(TYPED)
        wait_until(lambda: TYPED in text_of(editor), 10, "the typed words in the script")
        deliverable = wait_for(self.root, "table cell", MODIFIED, within=window, timeout=10)
        # The gutter's mark follows after its short debounce; the picture should show it.
        time.sleep(0.5)
        self.shots.take("2-edited")

        # Ctrl+S commits and pushes: the service holds the words and the mark goes.
        press_shortcut("s", "ctrl")
        wait_until(lambda: deliverable.get_name() == DELIVERABLE, 30,
                   "the deliverable's modified mark to clear")
        self.assertIn(TYPED, self.served(SCRIPT))
        self.shots.take("3-saved")


if __name__ == "__main__":
    unittest.main(verbosity=2)
