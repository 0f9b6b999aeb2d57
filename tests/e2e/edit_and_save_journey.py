"""Editing a source as a person would, driven from outside the real app over AT-SPI: open a
project, choose its bible in the sidebar, type into it, see the change marked in the sidebar,
save with Ctrl+S; the service then holds the commit and the mark is gone.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import time
import unittest

from slatebox_atspi import focus, press, press_shortcut, text_of, type_keys, wait_for, wait_until
from slatebox_atspi.journey import Journey

BIBLE = "bible/overview.md"
BIBLE_ROW = "overview.md"
TYPED = "Dawn over the quay. "


class EditAndSaveJourney(Journey):
    SCREENSHOT_PREFIX = "edit-and-save"

    def test_edit_and_save(self):
        self.run_journey(self.journey)

    def journey(self):
        window = self.open_project(self.sign_in(), "The Lighthouse")
        self.shots.take("1-opened")

        # Chosen in the sidebar, the bible opens in a tab of its own.
        press(wait_for(self.root, "table cell", BIBLE_ROW, within=window))
        wait_for(self.root, None, BIBLE_ROW, within=("page tab list", "Open files"), timeout=10,
                 what="the bible's tab")
        editor = wait_for(self.root, "text", "File Text", within=window)
        wait_until(lambda: "#" in text_of(editor), 10, "the bible's text in the editor")

        # Typed at the caret, as a person would: the text changes and the sidebar speaks of
        # the file as modified.
        focus(editor)
        type_keys(TYPED)
        wait_until(lambda: TYPED in text_of(editor), 10, "the typed words in the bible")
        row = wait_for(self.root, "table cell", BIBLE_ROW + ", modified", within=window,
                       timeout=10)
        # The gutter's mark follows after its short debounce; the picture should show it.
        time.sleep(0.5)
        self.shots.take("2-edited")

        # Ctrl+S commits and pushes: the service holds the words and the mark goes.
        press_shortcut("s", "ctrl")
        wait_until(lambda: row.get_name() == BIBLE_ROW, 30, "the bible's modified mark to clear")
        self.assertIn(TYPED, self.served(BIBLE))
        self.shots.take("3-saved")


if __name__ == "__main__":
    unittest.main(verbosity=2)
