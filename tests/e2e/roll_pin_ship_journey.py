"""From a shot to a release, driven from outside the real app over AT-SPI: roll a shot, watch it
render and play, pin the take (the card turns, the lock file is committed by the next save),
price the rest of the cut at the render gate, ship with an air date (a tag and a ship record on
the service, the deliverable locked) and start a revision.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import datetime
import os
import unittest

from slatebox_atspi import (find, is_showing, press, press_shortcut, text_of, wait_for,
                            wait_gone, wait_until)
from slatebox_atspi.journey import Journey, name_containing

DELIVERABLE = "S1E1: Pilot"
SHOT = "Shot sc01-sh01"
LOCK = "slatebox.lock"


def is_enabled(node):
    from gi.repository import Atspi

    return node.get_state_set().contains(Atspi.StateType.ENABLED)


class RollPinShipJourney(Journey):
    SCREENSHOT_PREFIX = "roll-pin-ship"
    SERVER_ARGUMENTS = ("--render-seconds", "1")

    def test_roll_pin_ship(self):
        self.run_journey(self.journey)

    def journey(self):
        window = self.open_project(self.sign_in(), "The Lighthouse")
        press(wait_for(self.root, "table cell", DELIVERABLE, within=window))
        cut = wait_for(self.root, "filler", "Cut", within=window, timeout=10)
        card = wait_for(self.root, "push button", SHOT, within=cut, timeout=20)
        self.assertIn("Unrendered", card.get_description())
        self.shots.take("1-cut")

        # Roll: the inspector says "Rendering…" until the take is done, then shows its video.
        press(card)
        inspector = wait_for(self.root, "filler", SHOT, within=cut, timeout=10)
        press(wait_for(self.root, "push button", "Roll", within=inspector))
        wait_for(self.root, "label", "Rendering…", within=inspector, timeout=10)
        self.shots.take("2-rendering")
        video = wait_for(self.root, "filler", "Take video", within=inspector, timeout=30)
        wait_until(lambda: "Proxy" in card.get_description(), 10, "the card to show its proxy")

        # The take plays in the inspector.
        press(wait_for(self.root, "push button", "Play", within=video))
        wait_for(self.root, "push button", "Pause", within=video, timeout=10)
        self.shots.take("3-playing")

        # Pin: the card turns, the lock file appears and the next save commits it.
        press(wait_for(self.root, "push button", "Pin", within=inspector))
        wait_until(lambda: "Pinned" in card.get_description(), 10, "the card to show the pin")
        lock_row = wait_for(self.root, "table cell", LOCK + ", modified", within=window,
                            timeout=10)
        self.shots.take("4-pinned")
        press_shortcut("s", "ctrl")
        wait_until(lambda: lock_row.get_name() == LOCK, 30, "the save to commit the lock file")
        wait_until(lambda: LOCK in os.listdir(self.served_clone()), 30,
                   "the lock file on the service")

        # The render gate prices what is left to render.
        press(wait_for(self.root, "push button", "Render…", within=cut))
        gate = wait_for(self.root, "dialog", name_containing("Render"), timeout=10)
        wait_for(self.root, "label", name_containing("3 of 4 shots dirty · ~$"), within=gate,
                 timeout=20)
        self.shots.take("5-render-gate")
        press(wait_for(self.root, "push button", "Cancel", within=gate))
        wait_gone(self.root, "dialog", name_containing("Render"))

        # Ship with an air date: a tag and a ship record on the service, the shot locked.
        press(wait_for(self.root, "push button", "Ship…", within=cut))
        sheet = wait_for(self.root, "dialog", name_containing("Ship"), timeout=10)
        press(wait_for(self.root, "check box", "Air date", within=sheet))
        airs = wait_for(self.root, None, "Airs", within=sheet)
        wait_until(lambda: is_enabled(airs), 5, "the air date field")
        air_date = text_of(airs)
        datetime.date.fromisoformat(air_date)
        self.shots.take("6-ship-sheet")
        press(wait_for(self.root, "push button", "Ship", within=sheet))
        wait_for(self.root, None, f"Shipped · airs {air_date}", within=cut, timeout=30)
        # The sheet stays until the tag is pushed and the release recorded.
        wait_gone(self.root, "dialog", name_containing("Ship"), timeout=30)
        tags = self.git("ls-remote", "--tags", self.served_origin())
        self.assertIn("refs/tags/ship/s1e01", tags)
        status, ships = self.api("GET", "/v1/ships?org=demo&slug=lighthouse")
        self.assertEqual(status, 200)
        self.assertEqual([(ship["deliverable"], ship.get("airDate")) for ship in ships["ships"]],
                         [("s1e01", air_date)])
        reroll = wait_for(self.root, "push button", "Re-roll", within=inspector)
        wait_until(lambda: not is_enabled(reroll), 10, "the shipped shot to lock")
        self.shots.take("7-shipped")

        # Start Revision unlocks the deliverable again.
        press(wait_for(self.root, "push button", "Start Revision…", within=cut))
        wait_for(self.root, "push button", "Ship…", within=cut, timeout=30)
        wait_until(lambda: is_enabled(reroll), 10, "the shot to unlock")
        self.assertIsNone(find(self.root, None, name_containing("Shipped"), within=cut))
        self.shots.take("8-revision")

    def served_origin(self):
        origin = self.git("-C", self.clone_path(), "remote", "get-url", "origin").strip()
        return origin.replace("http://", f"http://token:{self.seed_token}@", 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
