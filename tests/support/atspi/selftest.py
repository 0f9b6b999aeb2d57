"""Self-test of the AT-SPI driver against its probe window (probe/ProbeMain.cpp).

One display for the run, as the accessibility bus lives with it; each case starts its own
probe. Run inside a private D-Bus session
(tests/support/with-secret-service) with SLATEBOX_PROBE_BINARY and SLATEBOX_SERVER_BINARY set.
"""

import os
import struct
import tempfile
import time
import unittest
import urllib.request

from slatebox_atspi import (AppProcess, Desktop, ReferenceServer, Screenshots, VirtualDisplay,
                            WaitTimeout, activate, find, press, press_shortcut, set_text,
                            text_of, type_text, wait_for, wait_until)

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

    def test_reference_server_answers_on_its_port_and_cleans_up(self):
        with ReferenceServer(os.environ["SLATEBOX_SERVER_BINARY"]) as server:
            data = server.data.name
            with urllib.request.urlopen(f"{server.base_url}/v1/auth/login?client=mac&challenge="
                                        + "0" * 64, timeout=5) as page:
                self.assertIn("Continue as", page.read().decode())
        self.assertFalse(os.path.exists(data))


if __name__ == "__main__":
    unittest.main(verbosity=2)
