"""Failures a user meets, driven from outside the real app over AT-SPI: the service down at
start-up and back again, a push refused because another clone pushed first (merged and pushed
again by itself), and a sign-in cancelled in the app. Each shows its message and loses nothing.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import unittest

from slatebox_atspi import (find, focus, is_showing, press, press_shortcut, text_of, type_keys,
                            wait_for, wait_gone, wait_until)
from slatebox_atspi.journey import Journey, name_containing

TITLE = "The Lighthouse"
BIBLE = "bible/overview.md"
TYPED = "Storm warning at dusk. "


class FailuresJourney(Journey):
    SCREENSHOT_PREFIX = "failures"

    def test_service_down_at_start_up(self):
        self.run_journey(self.service_down_at_start_up)

    def test_push_refused(self):
        self.run_journey(self.push_refused)

    def test_sign_in_cancelled(self):
        self.run_journey(self.sign_in_cancelled)

    def service_down_at_start_up(self):
        self.sign_in()
        press(wait_for(self.root, "menu item", "Quit Slatebox", showing=False))
        self.assertEqual(self.app.wait_exit(15), 0, self.app.output())

        # Down: the welcome window says why the projects are missing.
        self.server.interrupt()
        self.start_app()
        welcome = self.welcome_window()
        wait_for(self.root, "label", "Your projects could not be listed", within=welcome,
                 timeout=30)
        error = wait_for(self.root, "label", "Connection refused", within=welcome)
        self.shots.take("1-service-down")

        # Back: trying again lists the projects.
        self.server.start()
        press(wait_for(self.root, "push button", "Try Again", within=welcome))
        wait_for(self.root, None, name_containing(TITLE), within=welcome, timeout=20,
                 what="the project list after the service came back")
        wait_gone(self.root, "push button", "Try Again", within=welcome)
        self.assertFalse(is_showing(error) and error.get_name())
        self.shots.take("2-service-back")

    def push_refused(self):
        window = self.open_project(self.sign_in(), TITLE)
        press(wait_for(self.root, "table cell", "overview.md", within=window))
        editor = wait_for(self.root, "text", "File Text", within=window)
        wait_until(lambda: "Logline" in text_of(editor), 10, "the bible in the editor")

        # Another clone pushes first.
        other = self.served_clone()
        with open(os.path.join(other, "README.md"), "w", encoding="utf-8") as readme:
            readme.write("Pushed from elsewhere.\n")
        self.git("add", "README.md", cwd=other)
        self.git("-c", "user.name=Other", "-c", "user.email=other@localhost", "commit", "-qm",
                 "From another clone", cwd=other)
        self.git("push", "-q", "origin", "HEAD:main", cwd=other)

        focus(editor)
        type_keys(TYPED)
        wait_until(lambda: TYPED in text_of(editor), 10, "the typed words")
        press_shortcut("s", "ctrl")

        # The refused push is merged with the other clone's work and pushed again by itself:
        # both clones' words are on the service, and the file is no longer modified.
        wait_until(lambda: TYPED in self.served(BIBLE), 30, "the typed words on the service")
        self.assertEqual(self.served("README.md"), "Pushed from elsewhere.\n")
        wait_for(self.root, "table cell", "overview.md", within=window)
        wait_gone(self.root, "table cell", "overview.md, modified", within=window)
        self.shots.take("3-push-merged")
        self.assertIn(TYPED, text_of(editor))
        transcript = find(self.root, None, "Transcript", within=window)
        self.assertFalse(transcript and "Save failed: " in text_of(transcript))
        with open(os.path.join(self.clone_path(), "README.md"), encoding="utf-8") as readme:
            self.assertEqual(readme.read(), "Pushed from elsewhere.\n")

    def sign_in_cancelled(self):
        welcome = self.welcome_window()
        press(wait_for(self.root, "push button", "Sign In", within=welcome))
        self.browser.wait_for_url()
        wait_for(self.root, None, "Finish signing in in your browser…", within=welcome)
        press(wait_for(self.root, "push button", "Cancel", within=welcome))
        sign_in = wait_for(self.root, "push button", "Sign In", within=welcome)
        self.assertIsNone(find(self.root, None, "Finish signing in in your browser…",
                               within=welcome))
        self.shots.take("4-sign-in-cancelled")
        # Signing in afterwards still works.
        press(sign_in)
        self.browser.wait_for_url()


if __name__ == "__main__":
    unittest.main(verbosity=2)
