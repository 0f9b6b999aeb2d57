"""Drives a Qt application from outside, over AT-SPI, as a screen reader would.

The pieces: a private X server (`VirtualDisplay`), the application under test (`AppProcess`), the
accessibility tree (`Desktop`, `find`, `press`, `set_text`, `type_text`), deadlines
(`wait_until`), whole-screen screenshots (`Screenshots`) and the reference service
(`ReferenceServer`). Qt exposes no object names over AT-SPI, so controls are found by role and
accessible name, optionally under an ancestor.

Run the driver with Debian's /usr/bin/python3 inside a private D-Bus session (the accessibility
bus starts on demand there).
"""

from .waiting import WaitTimeout, wait_until
from .xserver import VirtualDisplay
from .process import AppProcess
from .tree import Desktop, action_names, activate, children, find, find_all, focus, has_focus, \
    is_active, is_showing, outline, tab_to, \
    press, press_key, press_shortcut, set_text, text_of, type_keys, type_text, wait_for, wait_gone
from .screenshots import Screenshots
from .server import ReferenceServer
