"""An agent turn that edits the open file while the user types in it, then undone, driven from
outside the real app over AT-SPI: the user asks for a new tone and goes on writing in the bible
while the agent works; the agent's edit is merged with the user's words (the reply says so),
and "Undo Turn" takes the agent's words out and leaves the user's, on screen and on disk.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import unittest

from slatebox_atspi import find, focus, press, press_key, text_of, type_keys, wait_for, wait_until
from slatebox_atspi.journey import Journey
from slatebox_atspi.slatebox import api, keychain_service, keychain_token

BIBLE = "bible/overview.md"
BIBLE_ROW = "overview.md"
REQUEST = "Give the tone more salt"
TYPED = "Dawn over the quay. "
TONE = "Quiet, salt-worn, warm under the cold. Long looks, short lines."
AGENT_TONE = "Salt and fog, said slowly; every line a held breath."
MERGED_NOTE = "Merged with your edits to " + BIBLE


class TurnUndoJourney(Journey):
    SCREENSHOT_PREFIX = "turn-undo"
    SERVER_ARGUMENTS = ("--test-hooks",)

    def test_turn_undo(self):
        self.run_journey(self.journey)

    def journey(self):
        window = self.open_project(self.sign_in(), "The Lighthouse")
        token = keychain_token(keychain_service(self.profile))
        press(wait_for(self.root, "table cell", BIBLE_ROW, within=window))
        editor = wait_for(self.root, "text", "File Text", within=window)
        wait_until(lambda: TONE in text_of(editor), 10, "the bible's text in the editor")
        before = text_of(editor)

        # The agent rewrites the tone from the text it was sent, a few seconds into the turn.
        script = {"steps": [
            {"pauseMs": 0, "event": {"delta": "Reworking the tone."}},
            {"pauseMs": 4000, "event": {"edit": {"path": BIBLE,
                                                 "contents": before.replace(TONE, AGENT_TONE)}}},
            {"pauseMs": 0, "event": {"delta": " Done."}},
        ]}
        status, answer = api(self.server.base_url, token, "POST", "/v1/test/agent-turn", script)
        self.assertEqual(status, 200, answer)
        composer = find(self.root, "text", "Message", within=window)
        focus(composer)
        type_keys(REQUEST)
        wait_until(lambda: text_of(composer) == REQUEST, 5, "the request in the composer")
        press_key("Return")

        # Meanwhile the user goes on writing in the bible.
        focus(editor)
        type_keys(TYPED)
        wait_until(lambda: TYPED in text_of(editor), 5, "the typed words in the bible")

        transcript = wait_for(self.root, None, "Transcript", within=window)
        wait_until(lambda: MERGED_NOTE in text_of(transcript), 20, "the merged note")
        wait_until(lambda: AGENT_TONE in text_of(editor), 10, "the agent's tone in the editor")
        merged = text_of(editor)
        self.assertIn(TYPED, merged, "the agent's edit overwrote the user's words")
        self.assertNotIn(TONE, merged)
        self.shots.take("1-merged")

        # Undo Turn: the agent's words go, the user's stay; the turn reads as undone.
        press(wait_for(self.root, "push button", "Undo Turn", within=window, timeout=10))
        wait_until(lambda: TONE in text_of(editor), 10, "the tone from before the turn")
        undone = text_of(editor)
        self.assertNotIn(AGENT_TONE, undone)
        self.assertIn(TYPED, undone)
        self.assertEqual(undone.replace(TYPED, "", 1), before)
        wait_for(self.root, "push button", "Redo Turn", within=window, timeout=5)
        wait_for(self.root, "label", "Undone", within=window, timeout=5)
        with open(os.path.join(self.clone_path(), BIBLE), encoding="utf-8") as bible:
            self.assertEqual(bible.read(), undone)
        self.shots.take("2-undone")


if __name__ == "__main__":
    unittest.main(verbosity=2)
