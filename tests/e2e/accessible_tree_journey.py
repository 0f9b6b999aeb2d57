"""Every window of the real app as a screen reader meets it, over AT-SPI: the welcome window signed
out and signed in, the "New Project…" sheet, the settings window, a project window with its
sidebar, editor and agent pane (a transcript with messages, attachment chips, the context panel),
a deliverable's cut view, and its render and ship sheets. Each showing control must say what
it is (a role a screen reader can announce) and what it is called (an accessible name, or a
label that names it); Tab must walk the small windows' controls without getting stuck.

Runs inside tests/support/with-secret-service; SLATEBOX_APP_BINARY and SLATEBOX_SERVER_BINARY
name the executables.
"""

import os
import re
import struct
import tempfile
import unittest
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from slatebox_atspi import (action_names, activate, children, focus, has_focus,  # noqa: E402
                            is_showing, press, press_key, press_shortcut, set_text, text_of,
                            type_text, wait_for, wait_gone, wait_until)
from slatebox_atspi.journey import Journey, name_containing  # noqa: E402

TITLE = "The Lighthouse"
DELIVERABLE = "S1E1: Pilot"

# Actions that make a node something the user works, not only reads.
WORKING_ACTIONS = {"Press", "press", "click", "Toggle", "toggle", "ShowMenu"}
# Roles that tell a screen reader's user nothing about how to work a control.
UNHELPFUL_ROLES = {"unknown", "invalid", "filler", "panel", "redundant object"}
WINDOW_ROLES = {"frame", "dialog", "alert", "window", "file chooser"}
# Roles of the controls Tab should stop at.
TAB_STOP_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
                  "password text", "list", "tree", "table", "page tab list", "page tab", "slider",
                  "spin button"}

# Controls whose tabs or items may be parts of them rather than widgets of their own.
ITEM_CONTAINER_ROLES = {"page tab list", "list", "tree", "table", "tree table"}
# (role, name, why the rules above do not apply). Keep this short: each entry is a control a
# screen reader's user meets as it is.
EXCEPTIONS = [
    ("filler", "Settings",
     "QTabWidget: Qt makes the container a focus stop that hands the focus straight to its tab "
     "bar (its focus proxy); the tab bar inside is the control and is announced as one"),
    ("filler", "Cut",
     "the cut view is the focus stop of its playback keys (Space, Left, Right, Home), which its "
     "description lists; it is a region, and AT-SPI has no role closer than a panel"),
]


def write_png(path, width=64, height=48):
    """A small opaque PNG, made without an imaging library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + bytes((40, 110, 150)) * width for _ in range(height))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n"
                   + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def exception_for(role, name):
    return next((entry for entry in EXCEPTIONS if entry[:2] == (role, name)), None)


def has_state(node, state):
    return node.get_state_set().contains(state)


def labelled(node):
    """True when another node names this one (Qt exposes a buddy label so)."""
    return any(relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
               for relation in node.get_relation_set())


def describe(node):
    name = node.get_name()
    return f"{node.get_role_name()} {name!r}" if name else node.get_role_name()


def showing_nodes(root, path=()):
    """(node, path) for each showing node under `root`, depth first; a hidden node's subtree is
    hidden too and is not walked."""
    for index, child in enumerate(children(root)):
        if not is_showing(child):
            continue
        here = (*path, describe(child) if child.get_name() else f"{child.get_role_name()}[{index}]")
        yield child, here
        yield from showing_nodes(child, here)


def offences(node, path):
    """What a screen reader's user would miss at this node (under the `path` of ancestors)."""
    role, name = node.get_role_name(), node.get_name()
    focusable = has_state(node, Atspi.StateType.FOCUSABLE)
    working = focusable or bool(WORKING_ACTIONS.intersection(action_names(node)))
    found = []
    if working and not name and not labelled(node):
        found.append("has no accessible name")
    if role == "combo box" and not labelled(node) and not node.get_description():
        # Qt names a combo box on Linux by its current value; what it chooses must come from a
        # label or its description.
        found.append("has no label or description saying what it chooses")
    if role == "unknown" or (working and role in UNHELPFUL_ROLES):
        found.append(f"has the unhelpful role {role!r}")
    if role == "page tab" and not any(step.startswith("page tab list") for step in path):
        found.append("is a tab in no tab list")
    if role in WINDOW_ROLES - {"dialog"}:
        found.append(f"claims to be a window ({role!r}) inside a window")
    return found


class AccessibleTreeJourney(Journey):
    SCREENSHOT_PREFIX = "accessible-tree"

    def setUp(self):
        super().setUp()
        self.offenders = []
        self.used_exceptions = set()

    def test_accessible_tree(self):
        self.run_journey(self.journey)
        self.assertTrue(self.app.is_alive(), "the app died while its tree was read")
        unused = [entry[:2] for entry in EXCEPTIONS if entry[:2] not in self.used_exceptions]
        self.assertEqual(unused, [], "exceptions that no window needs any more")
        self.assertEqual(self.offenders, [], "controls a screen reader cannot make sense of:\n"
                         + "\n".join(self.offenders))

    def audit(self, window, step):
        """Reads the window's showing tree as a screen reader would and notes each offender by
        role and path; takes the step's screenshot."""
        self.shots.take(step)
        if window.get_role_name() not in WINDOW_ROLES:
            self.offenders.append(f"[{step}] window {describe(window)} has the role "
                                  f"{window.get_role_name()!r}, not a window's")
        for node, path in showing_nodes(window):
            found = offences(node, path[:-1])
            exception = exception_for(node.get_role_name(), node.get_name())
            if found and exception:
                self.used_exceptions.add(exception[:2])
                continue
            for offence in found:
                self.offenders.append(f"[{step}] {describe(node)} {offence}: "
                                      f"{describe(window)} > {' > '.join(path[:-1])}")

    def focused(self, window):
        """(node, path) of the innermost showing node of `window` that has the keyboard focus,
        or None."""
        found = None
        focused_paths = set()
        for node, path in showing_nodes(window):
            if not has_focus(node):
                continue
            focused_paths.add(path)
            # Qt reports the current tab of a tab bar, or item of a view, focused even when the
            # bar or view is not. Such a part has no SetFocus of its own, as a widget has.
            parent = node.get_parent()
            if (parent is not None and parent.get_role_name() in ITEM_CONTAINER_ROLES
                    and "SetFocus" not in action_names(node)
                    and path[:-1] not in focused_paths):
                continue
            found = (node, path)
        return found

    def tab_stops(self, window):
        """What Tab should stop at: each enabled control, and each group of radio buttons once
        (arrows move within it)."""
        return {describe(node.get_parent()) if node.get_role_name() == "radio button"
                else describe(node)
                for node, _ in showing_nodes(window)
                if node.get_role_name() in TAB_STOP_ROLES
                and has_state(node, Atspi.StateType.FOCUSABLE)
                and has_state(node, Atspi.StateType.ENABLED)}

    def check_tab_order(self, window, step):
        """Tab, pressed once more than there are stops, moves the focus every time and reaches
        every enabled control of the window."""
        stops = self.tab_stops(window)
        reached = []
        current = self.focused(window)
        for _ in range(len(stops) + 1):
            press_key("Tab")
            before = current[1] if current else None
            try:
                current = wait_until(
                    lambda: (lambda now: now if now and now[1] != before else None)(
                        self.focused(window)), 3, "the focus to move")
            except AssertionError:
                self.offenders.append(f"[{step}] Tab leaves the focus stuck at "
                                      f"{' > '.join(before) if before else 'nothing'}")
                return
            # A list's focus shows on its current item, a tab widget's on its tab: the path
            # names the stop.
            reached.extend(current[1])
        missed = sorted(stops - set(reached))
        if missed:
            self.offenders.append(f"[{step}] Tab never reaches {missed}; it went {reached}")

    def journey(self):
        welcome = self.welcome_window()
        wait_for(self.root, "push button", "Sign In", within=welcome)
        activate(self.display, welcome)
        self.audit(welcome, "1-welcome-signed-out")
        self.check_tab_order(welcome, "1-welcome-signed-out")

        self.sign_in()
        wait_for(self.root, None, lambda name: bool(name) and TITLE in name, within=welcome,
                 timeout=20, what=f"the row of {TITLE!r}")
        self.audit(welcome, "2-project-list")
        activate(self.display, welcome)
        self.check_tab_order(welcome, "2-project-list")

        press(wait_for(self.root, "push button", "New Project…", within=welcome))
        sheet = wait_for(self.root, "dialog", "New Project")
        activate(self.display, sheet)
        # A title makes "Create" a control Tab stops at.
        type_text(wait_for(self.root, "text", "Title", within=sheet), "Harbour Lights")
        self.audit(sheet, "3-new-project-sheet")
        self.check_tab_order(sheet, "3-new-project-sheet")
        press(wait_for(self.root, "push button", "Cancel", within=sheet))
        wait_gone(self.root, "dialog", "New Project")

        press(wait_for(self.root, "menu item", "Settings…", showing=False))
        settings = wait_for(self.root, None, "Settings", timeout=10, what="the settings window")
        activate(self.display, settings)
        self.audit(settings, "4-settings")
        self.check_tab_order(settings, "4-settings")
        press_shortcut("w", "ctrl")
        wait_gone(self.root, None, "Settings")

        window = self.open_project(welcome, TITLE)
        editor = wait_for(self.root, "text", "File Text", within=window, timeout=20)
        wait_for(self.root, "text", "Message", within=window)
        self.audit(window, "5-project-window")

        # The find bar, with a word in its field so the field's clear button shows.
        focus(editor)
        press_shortcut("f", "ctrl")
        type_text(wait_for(self.root, "text", "Find", within=window), "MARA")
        wait_for(self.root, "push button", "Next Match", within=window)
        self.audit(window, "6-find-bar")
        press_key("Escape")
        wait_gone(self.root, "push button", "Next Match", within=window)

        press(wait_for(self.root, "table cell", DELIVERABLE, within=window))
        cut = wait_for(self.root, None, "Cut", within=window, timeout=10, what="the cut view")
        card = wait_for(self.root, "push button", "Shot sc01-sh02", within=cut)
        self.audit(window, "7-cut-view")
        self.check_tab_order(window, "7-cut-view")

        # A shot card pressed as a screen reader presses it opens the shot's inspector.
        press(card)
        wait_for(self.root, "push button", "Close inspector", within=cut)
        self.audit(window, "8-shot-inspector")

        # After the cut view's Tab walk: Tab does not yet leave a transcript that holds links.
        self.agent_pane(window)

        # The render gate and the ship sheet, each left with Cancel.
        press(wait_for(self.root, "push button", "Render…", within=cut))
        gate = wait_for(self.root, "dialog", name_containing("Render"), timeout=10)
        wait_for(self.root, "push button", "Cancel", within=gate)
        self.audit(gate, "12-render-gate")
        press(wait_for(self.root, "push button", "Cancel", within=gate))
        wait_gone(self.root, "dialog", name_containing("Render"))

        press(wait_for(self.root, "push button", "Ship…", within=cut))
        sheet = wait_for(self.root, "dialog", name_containing("Ship"), timeout=10)
        wait_for(self.root, "check box", "Air date", within=sheet)
        self.audit(sheet, "13-ship-sheet")
        press(wait_for(self.root, "push button", "Cancel", within=sheet))
        wait_gone(self.root, "dialog", name_containing("Ship"))

    def agent_pane(self, window):
        """A conversation with messages, a picture attached to the next one, and the context
        panel, read as a screen reader reads them."""
        composer = wait_for(self.root, "text", "Message", within=window)
        type_text(composer, "What is the tone of the pilot?")
        press_key("Return")
        transcript = wait_for(self.root, None, "Transcript", within=window)
        wait_until(lambda: "You said:" in text_of(transcript), 30, "the agent's reply")
        wait_for(self.root, "push button", "Send", within=window, timeout=10)
        # The conversation's tab is the selected one.
        tab = wait_for(self.root, "page tab", None, within=wait_for(
            self.root, "page tab list", "Chats", within=window))
        self.assertTrue(has_state(tab, Atspi.StateType.SELECTED), "the chat's tab is selected")
        self.audit(window, "9-transcript")

        # A picture from the attach button's file dialog becomes a chip above the composer.
        folder = tempfile.mkdtemp(prefix="attach-")
        picture = os.path.join(folder, "mara.png")
        write_png(picture)
        press(wait_for(self.root, "push button", name_containing("Attach images"),
                       within=window))
        dialog = wait_for(self.root, "dialog", "Attach images to the message", timeout=10)
        # Set rather than typed: typing a path opens the dialog's completion list, which would
        # take the Return.
        file_name = wait_for(self.root, "text", name_containing("File name"), within=dialog)
        focus(file_name)
        set_text(file_name, picture)
        press_key("Return")
        wait_gone(self.root, "dialog", "Attach images to the message")
        activate(self.display, window)
        wait_for(self.root, "push button", "Remove mara.png", within=window, timeout=10)
        self.audit(window, "10-attachment-chips")

        # The context panel, opened from the ring and closed from its own button.
        press(wait_for(self.root, "push button", "Context usage", within=window))
        panel = wait_for(self.root, "filler", "Context Usage", within=window, timeout=10)
        wait_for(self.root, "push button", "Close", within=panel)
        self.audit(window, "11-context-panel")
        press(wait_for(self.root, "push button", "Close", within=panel))
        wait_gone(self.root, "filler", "Context Usage", within=window)


if __name__ == "__main__":
    unittest.main(verbosity=2)
