"""An agent turn in agent mode, driven from outside the real app over AT-SPI: the user asks the
agent to update the open script, draw a character sheet and delete a skill; the reply streams
into the transcript with its notes, the open tab shows the edit, the sidebar gains the new file
and loses the deleted one, the disk follows, and the context ring reports its usage.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import time
import unittest

from slatebox_atspi import (find, focus, press, press_key, text_of, type_keys, wait_for,
                            wait_gone, wait_until)
from slatebox_atspi.journey import Journey

SCRIPT = "deliverables/s1e01/script.fountain"
SKETCH = "characters/agent-sketch.png"
DELETED = ".slatebox/skills/logline.md"
REQUEST = f"Please update the script, draw a character sheet image and delete {DELETED}"


class AgentTurnJourney(Journey):
    SCREENSHOT_PREFIX = "agent-turn"

    def test_agent_turn(self):
        self.run_journey(self.journey)

    def journey(self):
        window = self.open_project(self.sign_in(), "The Lighthouse")
        clone = self.clone_path()
        editor = wait_for(self.root, "text", "File Text", within=window, timeout=20)
        script_before = text_of(editor)
        context = wait_for(self.root, "push button", "Context usage", within=window)
        usage_before = context.get_description()

        # Agent mode, from the composer's mode menu. Qt leaves popup menus out of the tree a
        # tool walks (a screen reader hears them through focus events), so the open menu is
        # worked with the keys: Ask, Agent, Return.
        mode = wait_for(self.root, "push button", "Mode", within=window)
        for _ in range(3):  # a busy app may open the menu after the first keys went by
            press(mode, "ShowMenu")
            time.sleep(0.5)
            press_key("Down")
            press_key("Down")
            press_key("Return")
            try:
                wait_until(lambda: mode.get_description() == "Agent", 3, "agent mode")
                break
            except AssertionError:
                press_key("Escape")
        self.assertEqual(mode.get_description(), "Agent")
        composer = find(self.root, "text", "Message", within=window)
        focus(composer)
        type_keys(REQUEST)
        wait_until(lambda: text_of(composer) == REQUEST, 5, "the request in the composer")
        self.shots.take("1-request")
        press_key("Return")

        # The reply streams in with the notes of what the agent did.
        transcript = wait_for(self.root, None, "Transcript", within=window)
        wait_until(lambda: "I deleted" in text_of(transcript), 30, "the agent's reply")
        said = text_of(transcript)
        for note in ("Wrote", "Deleted"):
            self.assertIn(note, said)
        self.assertEqual(text_of(composer), "", "the sent message stays in the composer")

        # The open script shows the agent's edit; the sidebar and the disk follow every change.
        wait_until(lambda: text_of(editor) != script_before, 10, "the script to show the edit")
        wait_for(self.root, "table cell", "agent-sketch.png", within=window, timeout=10)
        wait_gone(self.root, "table cell", "logline.md", within=window, timeout=10)
        self.assertTrue(os.path.isfile(os.path.join(clone, SKETCH)))
        self.assertFalse(os.path.exists(os.path.join(clone, DELETED)))
        with open(os.path.join(clone, SCRIPT), encoding="utf-8") as script:
            self.assertEqual(script.read(), text_of(editor))

        # The usage ring speaks of the context the turn used.
        wait_until(lambda: context.get_description() not in ("", usage_before), 10,
                   "the context ring to report usage")
        self.assertRegex(context.get_description(), r"^Context used: \d+%$")
        self.shots.take("2-reply")


if __name__ == "__main__":
    unittest.main(verbosity=2)
