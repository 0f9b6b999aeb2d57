"""Self-test of the AT-SPI driver against its probe window (probe/ProbeMain.cpp).

One display for the run, as the accessibility bus lives with it; each case starts its own
probe. Run inside a private D-Bus session
(tests/support/with-secret-service) with SLATEBOX_PROBE_BINARY and SLATEBOX_SERVER_BINARY set.
"""

import base64
import hashlib
import os
import secrets
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.request

from slatebox_atspi import (AppProcess, Desktop, ReferenceServer, Screenshots, VirtualDisplay,
                            WaitTimeout, activate, find, press, press_shortcut, set_text,
                            text_of, type_text, wait_for, wait_until)
from slatebox_atspi.slatebox import (api, files_containing, keychain_service, keychain_token,
                                     submit_login_page)

PROBE = os.environ["SLATEBOX_PROBE_BINARY"]
SCREENSHOTS = os.environ["SLATEBOX_SCREENSHOTS_DIR"]
DISPLAY = VirtualDisplay()


def setUpModule():
    DISPLAY.start()


def tearDownModule():
    DISPLAY.stop()


class ProbeCase(unittest.TestCase):
    def setUp(self):
        self.display = DISPLAY
        self.logs = tempfile.mkdtemp(prefix="probe-log-")
        self.app = AppProcess(PROBE, [], self.display,
                              log_path=os.path.join(self.logs, "probe.log")).start()
        self.addCleanup(self.app.stop)
        self.root = Desktop.application(self.app.pid)
        self.window = wait_for(self.root, "frame", "Harness Probe")

    def tearDown(self):
        self.assertTrue(self.app.is_alive() or self.app.process.returncode == 0,
                        "the probe died:\n" + self.app.output())

    def test_press_reaches_the_button_each_time(self):
        button = wait_for(self.root, "push button", "Press Me", within=("frame", "Harness Probe"))
        press(button)
        wait_for(self.root, "label", "Pressed 1")
        press(button)
        wait_for(self.root, "label", "Pressed 2")
        self.assertTrue(self.app.is_alive())

    def test_set_text_replaces_the_contents_without_typing(self):
        field = wait_for(self.root, "text", "Answer")  # named by its form label
        set_text(field, "first")
        set_text(field, "hello")
        wait_for(self.root, "label", "Echo: hello")
        self.assertIsNotNone(find(self.root, "label", "Typed: "))

    def test_typed_text_arrives_as_user_edits(self):
        field = wait_for(self.root, "text", "Answer")
        activate(self.display, self.window)
        type_text(field, "My Show!")
        type_text(field, " 2")
        wait_for(self.root, "label", "Typed: My Show! 2")
        self.assertEqual(text_of(field), "My Show! 2")

    def test_menu_item_works_while_its_menu_is_closed(self):
        quit_item = wait_for(self.root, "menu item", "Quit Probe", showing=False)
        press(quit_item)
        self.assertEqual(self.app.wait_exit(5), 0)

    def test_shortcut_reaches_the_active_window(self):
        activate(self.display, self.window)
        press_shortcut("q", "ctrl")
        self.assertEqual(self.app.wait_exit(5), 0)

    def test_screenshot_is_the_whole_screen(self):
        path = Screenshots(SCREENSHOTS, "selftest", self.display).take("probe")
        with open(path, "rb") as png:
            header = png.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", header[16:24]), (1280, 800))

    def test_missing_node_times_out_with_its_description(self):
        started = time.monotonic()
        with self.assertRaisesRegex(WaitTimeout, "push button 'Nowhere'"):
            wait_for(self.root, "push button", "Nowhere", timeout=0.3)
        self.assertLess(time.monotonic() - started, 3)


class DriverPartsCase(unittest.TestCase):
    def test_wait_until_returns_the_first_true_value(self):
        values = iter([None, 0, "ready"])
        self.assertEqual(wait_until(lambda: next(values), 1, "a value"), "ready")

    def test_login_page_gives_a_code_the_service_exchanges(self):
        verifier = secrets.token_urlsafe(32)
        challenge = hashlib.sha256(verifier.encode()).hexdigest()
        with ReferenceServer(os.environ["SLATEBOX_SERVER_BINARY"]) as server:
            data = server.data.name
            deep_link = submit_login_page(
                f"{server.base_url}/v1/auth/login?client=mac&challenge={challenge}")
            self.assertRegex(deep_link, r"^slatebox://auth\?code=[^&]+$")
            code = deep_link.partition("code=")[2]
            status, answer = api(server.base_url, "", "POST", "/v1/auth/device/exchange",
                                 {"code": code, "verifier": verifier})
            self.assertEqual((status, answer["user"]["slug"]), (201, "demo"))
        self.assertFalse(os.path.exists(data))

    def test_keychain_token_reads_what_qtkeychain_stores(self):
        service = keychain_service("/some/profile")
        self.assertRegex(service, r"^com\.kestrelory\.slatebox\.profile-[0-9a-f]{16}$")
        self.assertIsNone(keychain_token(service))
        # The item as QtKeychain's libsecret backend writes binary data.
        subprocess.run(["secret-tool", "store", "--label", service, "user", "device-token",
                        "server", service, "type", "base64"],
                       input=base64.b64encode(b"tok.en-1~"), check=True, timeout=10)
        self.assertEqual(keychain_token(service), "tok.en-1~")

    def test_files_containing_skips_the_given_folders(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, contents in [("a/plain.txt", b"x TOKEN y"), ("b/other.txt", b"none"),
                                   ("skipped/store", b"TOKEN")]:
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as file:
                    file.write(contents)
            found = files_containing(folder, b"TOKEN", skip=[os.path.join(folder, "skipped")])
            self.assertEqual(found, [os.path.join(folder, "a", "plain.txt")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
