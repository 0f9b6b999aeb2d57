"""A new user's first project, driven from outside the real app over AT-SPI: sign in through the
browser, see the account's projects, create one (cloned and opened), ignore a foreign deep link,
quit; the device token then sits in the keychain and in no file.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import re
import time
import unittest

from slatebox_atspi import (activate, children, is_showing, press, text_of, type_text, wait_for,
                            wait_gone, wait_until)
from slatebox_atspi.journey import Journey
from slatebox_atspi.slatebox import api, submit_login_page

SEEDED = [("demo", "night-ferry", "Night Ferry", "film"),
          ("harbour-pictures", "tide-tables", "Tide Tables", "series")]
NEW_TITLE = "Harbour Lights"
NEW_SLUG = "harbour-lights"


class FirstProjectJourney(Journey):
    SCREENSHOT_PREFIX = "first-project"
    PROJECTS = SEEDED

    def second_launch(self, *arguments):
        """A later launch with the same profile: it hands `arguments` over and exits."""
        started = time.monotonic()
        finished = self.app.launch_again(["--profile", self.profile, *arguments], timeout=15)
        self.assertEqual(finished.returncode, 0, finished.stderr)
        self.assertLess(time.monotonic() - started, 5, "the second launch took its time")

    def shown_windows(self):
        return sorted((node.get_role_name(), node.get_name()) for node in children(self.root)
                      if is_showing(node))

    def test_first_project(self):
        self.run_journey(self.journey)

    def journey(self):
        # Signed out: the welcome window offers to sign in.
        welcome = wait_for(self.root, "frame", "Slatebox", timeout=20)
        sign_in = wait_for(self.root, "push button", "Sign In", within=welcome)
        self.shots.take("1-signed-out")

        # Sign in: the browser gets the login page, the user continues as demo there, and the
        # page's redirect comes back as a second launch carrying the deep link.
        press(sign_in)
        login_url = self.browser.wait_for_url()
        self.assertTrue(login_url.startswith(self.server.base_url + "/v1/auth/login?"), login_url)
        wait_for(self.root, None, "Finish signing in in your browser…", within=welcome)
        self.shots.take("2-waiting-for-browser")
        deep_link = submit_login_page(login_url)
        self.assertRegex(deep_link, r"^slatebox://auth\?code=")
        self.second_launch(deep_link)

        # Signed in: the account's projects, by title, from both of its organisations. (A row
        # may speak more than the title.)
        for _, _, title, _ in SEEDED:
            wait_for(self.root, None, lambda name, title=title: bool(name) and title in name,
                     within=welcome, timeout=20, what=f"a project row naming {title!r}")
        self.shots.take("3-project-list")

        # New Project… → the sheet; the title drives the slug; Create clones and opens it.
        press(wait_for(self.root, "push button", "New Project…", within=welcome))
        sheet = wait_for(self.root, "dialog", None)
        title_field = wait_for(self.root, "text", "Title", within=sheet)
        activate(self.display, sheet)
        type_text(title_field, NEW_TITLE)
        slug_field = wait_for(self.root, "text", "Slug", within=sheet)
        wait_until(lambda: text_of(slug_field) == NEW_SLUG, 5, f"the slug to read {NEW_SLUG}")
        press(wait_for(self.root, "radio button", "Series", within=sheet))
        self.shots.take("4-new-project-sheet")
        press(wait_for(self.root, "push button", "Create", within=sheet))

        clone = os.path.join(self.profile, "Slatebox", "demo", NEW_SLUG)
        wait_until(lambda: os.path.isfile(os.path.join(clone, "slatebox.yaml")), 60,
                   f"the clone {clone}")
        project_window = wait_for(self.root, "frame",
                                  re.compile(f".*({re.escape(NEW_TITLE)}|{NEW_SLUG}).*"),
                                  timeout=30)
        wait_gone(self.root, "frame", "Slatebox")
        self.assertTrue(is_showing(project_window))
        # A series opens on its pilot's script, with its bible and shot list in the sidebar.
        wait_for(self.root, "page tab", "script.fountain", within=project_window, timeout=20)
        wait_for(self.root, "table cell", "overview.md", within=project_window)
        press(wait_for(self.root, "table cell", "S1E1: Pilot", within=project_window))
        wait_for(self.root, "push button", "Shot sc01-sh01", within=project_window, timeout=20)
        for path in ("bible/overview.md", "deliverables/s1e01/script.fountain",
                     "deliverables/s1e01/shots.yaml"):
            self.assertTrue(os.path.isfile(os.path.join(clone, path)), path)
        self.shots.take("5-project-window")

        # A link of another scheme changes nothing.
        windows = self.shown_windows()
        self.second_launch("other://x")
        self.assertTrue(self.app.is_alive(), "the app died on a foreign link")
        self.assertEqual(self.shown_windows(), windows)

        # While it runs, no process of the session (the app, git, the browser) shows the token.
        self.check_token_on_no_command_line()

        # Quit from the menu.
        press(wait_for(self.root, "menu item", "Quit Slatebox", showing=False))
        self.assertEqual(self.app.wait_exit(15), 0, self.app.output())

        # The token is in the keychain under the profile's name and it is the account's. That it
        # is on no command line and in no file is checked after every journey.
        token = self.device_token()
        self.assertTrue(token, "no device token in the keychain")
        status, me = api(self.server.base_url, token, "GET", "/v1/me")
        self.assertEqual((status, me["user"]["slug"]), (200, "demo"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
