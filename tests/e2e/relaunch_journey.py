"""Quit and come back, driven from outside the real app over AT-SPI: after a conversation and a
quit, another clone pushes to the project; the relaunched app is still signed in, restores the
conversation, and fast-forwards the clone to what was pushed.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import unittest

from slatebox_atspi import (find, focus, press, press_key, text_of, type_keys, wait_for,
                            wait_until)
from slatebox_atspi.journey import Journey, name_containing

TITLE = "The Lighthouse"
QUESTION = "Who keeps the lighthouse"
PUSHED_LINE = "A second keeper arrives on the night ferry."


class RelaunchJourney(Journey):
    SCREENSHOT_PREFIX = "relaunch"

    def test_relaunch(self):
        self.run_journey(self.journey)

    def journey(self):
        window = self.open_project(self.sign_in(), TITLE)
        composer = wait_for(self.root, "text", "Message", within=window, timeout=20)
        focus(composer)
        type_keys(QUESTION)
        wait_until(lambda: text_of(composer) == QUESTION, 5, "the question in the composer")
        press_key("Return")
        transcript = wait_for(self.root, None, "Transcript", within=window)
        wait_until(lambda: "You said" in text_of(transcript), 30, "the agent's reply")
        tab = wait_for(self.root, "page tab", name_containing("Who keeps"), within=window,
                       timeout=10, what="the conversation's tab, named after the question")
        tab_name = tab.get_name()
        self.shots.take("1-before-quit")

        press(wait_for(self.root, "menu item", "Quit Slatebox", showing=False))
        self.assertEqual(self.app.wait_exit(15), 0, self.app.output())

        # Meanwhile another clone pushes to the project.
        other = self.served_clone()
        with open(os.path.join(other, "bible", "overview.md"), "a", encoding="utf-8") as bible:
            bible.write("\n" + PUSHED_LINE + "\n")
        self.git("-c", "user.name=Other", "-c", "user.email=other@localhost", "commit", "-qam",
                 "From another clone", cwd=other)
        self.git("push", "-q", "origin", "HEAD:main", cwd=other)
        pushed = self.git("rev-parse", "HEAD", cwd=other).strip()

        # Relaunched: still signed in, straight to the project list.
        self.start_app()
        welcome = self.welcome_window()
        wait_for(self.root, "push button", "New Project…", within=welcome, timeout=20)
        self.assertIsNone(find(self.root, "push button", "Sign In", within=welcome))
        self.shots.take("2-relaunched")

        # The project: the conversation is back and the clone has the pushed commit.
        window = self.open_project(welcome, TITLE)
        wait_for(self.root, "page tab", tab_name, within=window, timeout=10)
        transcript = wait_for(self.root, None, "Transcript", within=window)
        wait_until(lambda: QUESTION in text_of(transcript), 10, "the restored conversation")
        wait_until(lambda: self.git("-C", self.clone_path(), "rev-parse", "HEAD").strip()
                   == pushed, 30, "the clone to fast-forward to the pushed commit")
        with open(os.path.join(self.clone_path(), "bible", "overview.md"),
                  encoding="utf-8") as bible:
            self.assertIn(PUSHED_LINE, bible.read())
        self.shots.take("3-restored")


if __name__ == "__main__":
    unittest.main(verbosity=2)
