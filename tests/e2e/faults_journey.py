"""Faults of the service, the network and the disk, driven through the real app over AT-SPI: each
case scripts a fault on the reference service (or the file system), acts as the user, reads the
text the user is shown and checks that nothing already written is lost: the earlier messages stay
in the transcript and reach the chats file, the editor's words stay in the editor, on disk and
marked modified, and the clone stays a valid repository.

One service and one app serve every case: a chat turn refused with a JSON or a non-JSON body, an
`error` event after some reply, an undecodable line, a body that ends without `done`, a dropped
connection, a stall the user stops, a render that fails, a disk that fills during a save (the
clones root on a small tmpfs; skipped where mounting is not permitted) and a device token the
service no longer knows. (The service down at start-up and a push refused because another clone
pushed first are in failures_journey.py.)

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import configparser
import errno
import hashlib
import json
import os
import re
import sqlite3
import subprocess
import unittest

from slatebox_atspi import (find, focus, press, press_key, press_shortcut, text_of, type_keys,
                            wait_for, wait_until)
from slatebox_atspi.journey import Journey
from slatebox_atspi.tree import TRANSIENT
from slatebox_atspi.slatebox import api, keychain_service, keychain_token

TITLE = "The Lighthouse"
BIBLE = "bible/overview.md"
DELIVERABLE = "S1E1: Pilot"
SHOT = "Shot sc01-sh01"
STALE = ("⚠ A file update from the server could not be read — local files may be stale. "
         "Ask the agent to re-check its last edit.")
REVOKED = "the device token is unknown or has been revoked"


def step(text=None, pause=0, **fields):
    """One step of a scripted turn: a `delta` event, or the raw fields given."""
    return {"pauseMs": pause, **({"event": {"delta": text}} if text is not None else {}),
            **fields}


# Name, the request the user sends, the service's script of the turn, and the reply the user
# is shown: exact text, or a pattern where the words are the network library's own.
CHAT_CASES = (
    ("429-json", "Case one, please.",
     {"status": 429, "body": '{"error":"slow down"}', "contentType": "application/json"},
     "Agent error: slow down"),
    ("502-html", "Case two, please.",
     {"status": 502, "body": "<html><body><h1>502 Bad Gateway</h1></body></html>",
      "contentType": "text/html"},
     "Agent error: agent chat failed (502)"),
    ("500-plain", "Case three, please.",
     {"status": 500, "body": "upstream crashed", "contentType": "text/plain"},
     "Agent error: agent chat failed (500)"),
    ("error-event", "Case four, please.",
     {"steps": [step("The storm "), step("breaks."),
                step(event={"error": "the model ran out of time"})]},
     "The storm breaks.\n\n(Agent error: the model ran out of time)"),
    ("undecodable-line", "Case five, please.",
     {"steps": [step("Before the gap."), {"line": "data: {not json"},
                {"line": 'data: {"edit":{"path":"x.md"}}'}, {"line": "event: ping"},
                step("After the gap."), step(event={"done": True})]},
     f"Before the gap.\n{STALE}\n\n{STALE}\nAfter the gap."),
    ("no-done", "Case six, please.",
     {"steps": [step("A reply with no end.")]},
     "A reply with no end."),
    # Qt 6.4 reports a chunked body cut short either as "Connection closed" or, depending on
    # when it notices the socket closing, as a body that simply ended (no `done`): both keep
    # the partial reply.
    ("dropped", "Case seven, please.",
     {"steps": [step("Half a reply"), {"pauseMs": 100, "drop": True}]},
     re.compile(r"Half a reply(\n+\(Agent error: Connection closed\))?")),
)

STALL_REQUEST = "Case eight, please."
STALL_REPLY = "Waiting on the tide"


class FaultsJourney(Journey):
    SCREENSHOT_PREFIX = "faults"
    SERVER_ARGUMENTS = ("--test-hooks", "--render-seconds", "1", "--render-failure-rate", "1")
    # Light, so the error texts are looked at on the default desktop look; the last case is
    # looked at dark.
    appearance = "light"

    def test_fault_matrix(self):
        self.run_journey(self.journey)

    def start_app(self):
        self.write_setting("appearance", self.appearance)
        super().start_app()

    def journey(self):
        self.figures = []
        self.said = []  # (role, exact text or pattern) of every message, in order
        welcome = self.sign_in()
        self.token = keychain_token(keychain_service(self.profile))
        self.assertTrue(self.token, "the device token in the keychain")
        mount_refusal = self.mount_small_clones_root()
        self.window = self.open_project(welcome, TITLE)
        self.transcript = wait_for(self.root, None, "Transcript", within=self.window)
        self.composer = wait_for(self.root, "text", "Message", within=self.window)

        for name, request, script, reply in CHAT_CASES:
            with self.subTest(case=name):
                self.chat_case(name, request, script, reply)
        with self.subTest(case="stalled"):
            self.stalled_case()
        with self.subTest(case="render-fails"):
            self.render_fails_case()
        with self.subTest(case="disk-full"):
            if mount_refusal:
                self.skipTest(f"no tmpfs for the clones root: {mount_refusal}")
            self.disk_full_case()
        with self.subTest(case="token-refused"):
            self.token_refused_case()
        self.quit_and_check_chats()
        self.relaunch_with_refused_token()
        self.write_figures()

    # --- the chat cases ---------------------------------------------------------------------

    def chat_case(self, name, request, script, reply):
        self.script_next_turn(script)
        shown = self.send(request, reply)
        self.shots.take(f"chat-{name}")
        self.said += [("user", request), ("assistant", reply)]
        self.assert_transcript_keeps_everything()
        self.figures.append((name, shown))

    def stalled_case(self):
        # The service stalls for longer than the test waits; the user stops the turn and keeps
        # what had arrived.
        self.script_next_turn({"steps": [step(STALL_REPLY), step(" never comes", pause=20000)]})
        self.type_request(STALL_REQUEST)
        wait_until(lambda: STALL_REPLY in text_of(self.transcript), 15, "the stalled reply")
        press(wait_for(self.root, "push button", "Stop", within=self.window))
        expected = STALL_REPLY + "\n\n(stopped)"
        shown = self.wait_for_reply(expected)
        self.shots.take("chat-stalled-stopped")
        self.said += [("user", STALL_REQUEST), ("assistant", expected)]
        self.assert_transcript_keeps_everything()
        self.figures.append(("stalled", shown))

    def script_next_turn(self, script):
        status, answer = api(self.server.base_url, self.token, "POST", "/v1/test/agent-turn",
                             script)
        self.assertEqual(status, 200, answer)

    def type_request(self, request):
        focus(self.composer)
        type_keys(request)
        wait_until(lambda: text_of(self.composer) == request, 5, "the request in the composer")
        press_key("Return")

    def send(self, request, reply):
        self.type_request(request)
        return self.wait_for_reply(reply)

    def wait_for_reply(self, reply):
        """Waits until the turn has ended and the transcript shows `reply` (each of its lines);
        returns the reply as shown."""
        def ended_with_reply():
            can_send = find(self.root, "push button", "Send", within=self.window)
            return can_send and matching_lines(text_of(self.transcript), reply)

        return wait_until(ended_with_reply, 20,
                          f"the turn to end with {getattr(reply, 'pattern', reply)!r}",
                          ignored=TRANSIENT)

    def assert_transcript_keeps_everything(self):
        said = text_of(self.transcript)
        for role, text in self.said:
            self.assertTrue(matching_lines(said, text),
                            f"the {role} message {text!r} is no longer in the transcript:\n"
                            f"{said!r}")

    # --- a render that fails ----------------------------------------------------------------

    def render_fails_case(self):
        press(wait_for(self.root, "table cell", DELIVERABLE, within=self.window))
        cut = wait_for(self.root, "filler", "Cut", within=self.window, timeout=10)
        press(wait_for(self.root, "push button", SHOT, within=cut, timeout=20))
        inspector = wait_for(self.root, "filler", SHOT, within=cut, timeout=10)
        press(wait_for(self.root, "push button", "Roll", within=inspector))
        error = wait_for(self.root, "label",
                         "The demo renderer dropped this take (render failure rate 1)",
                         within=inspector, timeout=30, what="the failed take's error")
        self.shots.take("render-failed")
        # The failed take is listed, and rolling again is still offered.
        wait_for(self.root, "push button", "Re-roll", within=inspector)
        self.assert_transcript_keeps_everything()
        self.figures.append(("render-fails", error.get_name()))

    # --- a disk that fills during a save ----------------------------------------------------

    def mount_small_clones_root(self):
        """Puts the clones root on a 16 MiB tmpfs before the project is cloned. Returns why it
        could not, or None."""
        root = os.path.join(self.profile, "Slatebox")
        try:
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m,mode=0700",
                                      "slatebox-faults", root], capture_output=True, text=True,
                                     timeout=10)
        except (OSError, subprocess.TimeoutExpired) as error:
            return str(error)
        if mounted.returncode != 0:
            return mounted.stderr.strip() or f"mount exited with {mounted.returncode}"
        self.addCleanup(subprocess.run, ["umount", "--lazy", root], capture_output=True)
        return None

    def disk_full_case(self):
        editor = self.open_bible()
        words = "Fog rolls over the harbour. "
        filler = os.path.join(self.profile, "Slatebox", "filler")
        fill_until_full(filler)
        self.addCleanup(lambda: os.path.exists(filler) and os.remove(filler))

        on_disk = self.bible_on_disk()
        focus(editor)
        type_keys(words)
        wait_until(lambda: words in text_of(editor), 10, "the typed words")
        failure = self.save_failing()
        self.assertEqual(failure, f"Save failed: Could not write {BIBLE}: No space left on device")
        self.shots.take("disk-full")
        # The words stay in the editor and marked modified; the file on disk is not cut short.
        self.assertIn(words, text_of(editor))
        row = wait_for(self.root, "table cell", "overview.md, modified", within=self.window)
        self.assertEqual(self.bible_on_disk(), on_disk)
        self.assert_clone_valid()
        self.assertNotIn(words, self.served(BIBLE))
        self.said.append(("assistant", failure))
        self.assert_transcript_keeps_everything()
        self.figures.append(("disk-full", failure))

        # Room again: the same save goes through.
        os.remove(filler)
        focus(editor)
        press_shortcut("s", "ctrl")
        wait_until(lambda: row.get_name() == "overview.md", 30, "the save to clear the mark")
        self.assertIn(words, self.served(BIBLE))
        self.assert_clone_valid()

    def bible_on_disk(self):
        with open(os.path.join(self.clone_path(), BIBLE), encoding="utf-8") as bible:
            return bible.read()

    def open_bible(self):
        press(wait_for(self.root, "table cell", "overview.md", within=self.window))
        editor = wait_for(self.root, "text", "File Text", within=self.window, timeout=10)
        wait_until(lambda: "Logline" in text_of(editor), 10, "the bible in the editor")
        return editor

    def save_failing(self):
        """Saves with Ctrl+S and returns the "Save failed: …" message the save leaves in the
        chat, as shown."""
        def failures():
            lines = re.split("[\n\u2028\u2029\ufdd0\ufdd1]", text_of(self.transcript))
            return [line for line in lines if line.startswith("Save failed: ")]

        before = len(failures())
        press_shortcut("s", "ctrl")
        return wait_until(lambda: len(failures()) > before and failures()[-1], 30,
                          "the save's failure")

    def assert_clone_valid(self):
        # Read-only: with the disk full, git may not even refresh its index.
        for command in (("fsck", "--no-progress"), ("--no-optional-locks", "status")):
            checked = subprocess.run(["git", "-C", self.clone_path(), *command],
                                     capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0,
                             f"git {command[0]} on the clone: {checked.stderr}")

    # --- a token the service no longer knows --------------------------------------------------

    def token_refused_case(self):
        self.revoke_token()

        request = "Case nine, please."
        reply = "Agent error: " + REVOKED
        shown = self.send(request, reply)
        self.shots.take("token-refused-chat")
        self.said += [("user", request), ("assistant", reply)]
        self.assert_transcript_keeps_everything()
        self.figures.append(("token-refused (chat)", shown))

        # A save is refused by the git host; the words stay.
        editor = self.open_bible()
        words = "Gulls over the breakwater. "
        focus(editor)
        type_keys(words)
        wait_until(lambda: words in text_of(editor), 10, "the typed words")
        failure = self.save_failing()
        self.shots.take("token-refused-save")
        self.assertIn(words, text_of(editor))
        wait_for(self.root, "table cell", "overview.md, modified", within=self.window)
        self.assertIn(words, self.bible_on_disk())
        self.assert_clone_valid()
        self.said.append(("assistant", failure))
        self.assert_transcript_keeps_everything()
        self.figures.append(("token-refused (save)", failure))
        self.unsaved_words = words

    def revoke_token(self):
        """Restarts the service on the same data without the app's device token."""
        self.server.interrupt()
        with sqlite3.connect(os.path.join(self.server.data.name, "slatebox.db")) as database:
            stored = "sha256:" + hashlib.sha256(self.token.encode()).hexdigest()
            removed = database.execute("DELETE FROM device_tokens WHERE token = ?",
                                       (stored,)).rowcount
        self.assertEqual(removed, 1, "the app's device token on the service")
        self.server.start()

    # --- after quit ---------------------------------------------------------------------------

    def quit_and_check_chats(self):
        press(wait_for(self.root, "menu item", "Quit Slatebox", showing=False))
        self.assertEqual(self.app.wait_exit(15), 0, self.app.output())

        path = os.path.join(self.profile, "data", "Slatebox", "Chats", "demo", "lighthouse.json")
        with open(path, encoding="utf-8") as chats:
            saved = json.load(chats)
        messages = [(message["role"], message["text"])
                    for chat in saved["chats"] for message in chat["messages"]]
        self.assertEqual(len(messages), len(self.said), messages)
        for (role, text), (expected_role, expected) in zip(messages, self.said):
            self.assertEqual(role, expected_role)
            if isinstance(expected, re.Pattern):
                self.assertRegex(text, f"^(?:{expected.pattern})$")
            else:
                self.assertEqual(text, expected)
        # The words the refused save kept are on disk, and the token is still the user's.
        self.assertIn(self.unsaved_words, self.bible_on_disk())
        self.assertEqual(keychain_token(keychain_service(self.profile)), self.token)

    def relaunch_with_refused_token(self):
        """Dark this time: the welcome window says why the projects are missing."""
        self.appearance = "dark"
        self.start_app()
        welcome = self.welcome_window()
        wait_for(self.root, "label", "Your projects could not be listed", within=welcome,
                 timeout=30)
        error = wait_for(self.root, "label", REVOKED, within=welcome)
        self.shots.take("token-refused-welcome-dark")
        self.figures.append(("token-refused (relaunch)", error.get_name()))

    # --- helpers ------------------------------------------------------------------------------

    def write_setting(self, key, value):
        """Sets one key of the profile's settings file (read by the next launch), keeping the
        others."""
        folder = os.path.join(self.profile, "config", "Slatebox")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "Slatebox.conf")
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read(path, encoding="utf-8")
        if not settings.has_section("General"):
            settings.add_section("General")
        settings.set("General", key, value)
        with open(path, "w", encoding="utf-8") as out:
            settings.write(out, space_around_delimiters=False)

    def write_figures(self):
        folder = os.environ.get("SLATEBOX_TEST_LOGS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "faults-shown.txt"), "w", encoding="utf-8") as out:
            for name, shown in self.figures:
                out.write(f"{name}\t{shown!r}\n")


def matching_lines(said, expected):
    """The text shown for `expected` when each of its lines is a line of `said` (the
    transcript's rendered text), else None. A pattern is matched against the text with
    paragraph breaks as line feeds."""
    # Paragraph and table-cell boundaries (a user message is a cell) read as line breaks.
    shown = re.sub("[\u2028\u2029\ufdd0\ufdd1]", "\n", said)
    if isinstance(expected, re.Pattern):
        found = expected.search(shown)
        return found.group(0) if found else None
    lines = [line for line in expected.split("\n") if line]
    present = shown.split("\n")
    return expected if all(line in present for line in lines) else None


def fill_until_full(path):
    """Writes `path` until its file system has no room left."""
    chunk = b"\0" * (1 << 20)
    with open(path, "wb", buffering=0) as filler:
        while chunk:
            try:
                filler.write(chunk)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
                chunk = chunk[:len(chunk) // 2] if len(chunk) > 1 else b""


if __name__ == "__main__":
    unittest.main(verbosity=2)
