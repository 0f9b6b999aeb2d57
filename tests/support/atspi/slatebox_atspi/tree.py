"""Finding and working the controls of an application in the accessibility tree.

Only libatspi is used: it never sends Properties.GetAll, which crashes Qt 6.4's bridge. Caching
is switched off for the application so every read sees the live value.
"""

import re
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from .waiting import wait_until  # noqa: E402
from .windowfocus import focus_window  # noqa: E402

# Objects come and go while a window changes; such errors mean "not there (yet)".
TRANSIENT = (GLib.Error,)

# Modifier masks of the X keyboard, for shortcuts.
MODIFIERS = {"shift": 1 << 0, "ctrl": 1 << 2, "alt": 1 << 3}


class Desktop:
    """The accessibility desktop of the current D-Bus session."""

    @staticmethod
    def connect():
        """Brings up the accessibility bus and its registry, which start on demand. Done before
        an application starts, so it does not race them to it (it then failed to register now
        and then). Start the VirtualDisplay first: they keep the DISPLAY they start with."""
        Atspi.init()
        Atspi.get_desktop(0).get_child_count()

    @staticmethod
    def application(pid, timeout=10):
        """Waits for the application of process `pid` to register and returns its root node."""
        Desktop.connect()

        def registered():
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(index)
                if app is not None and app.get_process_id() == pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            return None

        return wait_until(registered, timeout, f"the application of process {pid} on AT-SPI",
                          ignored=TRANSIENT)


def _matches(value, expected):
    if expected is None:
        return True
    if isinstance(expected, re.Pattern):
        return value is not None and expected.fullmatch(value) is not None
    if callable(expected):
        return expected(value)
    return value == expected


def _role_matches(node, role):
    if role is None:
        return True
    if isinstance(role, Atspi.Role):
        return node.get_role() == role
    return node.get_role_name() == role


def is_showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def find_all(root, role=None, name=None, showing=True, limit=None):
    """Nodes under `root` (breadth first) of `role` (an Atspi.Role or a role name such as
    "push button") whose accessible name equals `name` (or matches a compiled pattern, or
    satisfies a predicate). With `showing`, only nodes on screen count."""
    found = []
    queue = [root]
    while queue and (limit is None or len(found) < limit):
        node = queue.pop(0)
        for child in children(node):
            if (_role_matches(child, role) and _matches(child.get_name(), name)
                    and (not showing or is_showing(child))):
                found.append(child)
            queue.append(child)
    return found


def find(root, role=None, name=None, within=None, showing=True):
    """The first node of `role` and `name` under `root`. `within` narrows the search to the
    subtree of an ancestor: a node, or the first (role, name) found, e.g. ("dialog", None)."""
    if isinstance(within, Atspi.Accessible):
        root = within
    elif within is not None:
        root = find(root, *within)
        if root is None:
            return None
    matches = find_all(root, role, name, showing, limit=1)
    return matches[0] if matches else None


def wait_for(root, role=None, name=None, within=None, timeout=10, showing=True, what=None):
    """Waits until find() has a node and returns it. `what` describes it for the timeout
    message (by default the role and name)."""
    if what is None:
        place = within.get_name() if isinstance(within, Atspi.Accessible) else within
        what = f"{role} {name!r}" + (f" in {place!r}" if place else "")
    return wait_until(lambda: find(root, role, name, within, showing), timeout, what,
                      ignored=TRANSIENT)


def wait_gone(root, role=None, name=None, within=None, timeout=10):
    """Waits until no showing node of `role` and `name` is left."""
    wait_until(lambda: find(root, role, name, within) is None, timeout,
               f"{role} {name!r} to disappear", ignored=TRANSIENT)


def action_names(node):
    if "Action" not in node.get_interfaces():
        return []
    # The non-deprecated get_name is not in the typelib of libatspi 2.46.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return [Atspi.Action.get_action_name(node, index)
                for index in range(Atspi.Action.get_n_actions(node))]


def press(node, action=("Press", "press", "click", "Toggle", "toggle")):
    """Runs the node's press action (asynchronous: wait for its effect)."""
    wanted = (action,) if isinstance(action, str) else action
    names = action_names(node)
    for index, name in enumerate(names):
        if name in wanted:
            if not Atspi.Action.do_action(node, index):
                raise AssertionError(f"{node.get_name()!r} refused action {name!r}")
            return
    raise AssertionError(f"{node.get_role_name()} {node.get_name()!r} has no action among "
                         f"{wanted}; it has {names}")


def text_of(node):
    """The text of a text node (an editable field's contents), else its accessible name."""
    if "Text" in node.get_interfaces():
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    return node.get_name()


def set_text(node, text):
    """Replaces the field's contents through EditableText. Qt sets them as a program would
    (QLineEdit::textEdited is not emitted); use type_text where the app reacts to typing."""
    if not node.set_text_contents(text):
        raise AssertionError(f"{node.get_name()!r} refused the text {text!r}")
    wait_until(lambda: text_of(node) == text, 5, f"{node.get_name()!r} to read {text!r}",
               ignored=TRANSIENT)


def is_active(window):
    return window.get_state_set().contains(Atspi.StateType.ACTIVE)


def activate(display, window, timeout=5):
    """Makes the top-level `window` (a "frame" or "dialog" node) the active one, as a window
    manager does for a new window; typing and window shortcuts need an active window. (Qt
    activates a modal dialog by itself.)"""
    # Always given the X input focus: Qt may still think a window active whose keyboard focus
    # X dropped (the focused window of an earlier launch went away), and keys would go nowhere.
    title = window.get_name()
    wait_until(lambda: focus_window(display.name, title), timeout,
               f"an X window titled {title!r}")
    wait_until(lambda: is_active(window), timeout,
               f"window {title!r} to become active", ignored=TRANSIENT)


def focus(node, timeout=5):
    node.grab_focus()
    wait_until(lambda: node.get_state_set().contains(Atspi.StateType.FOCUSED), timeout,
               f"{node.get_name()!r} to take the keyboard focus", ignored=TRANSIENT)


def type_text(node, text, timeout=5):
    """Focuses the field and types `text` with generated key events, appending to it. Its
    window must be active. Keep to ASCII: other characters go through one spare key code that
    the X server remaps per character, and Qt may read a later mapping."""
    focus(node)
    before = text_of(node)
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
    wait_until(lambda: text_of(node) == before + text, timeout,
               f"{node.get_name()!r} to read {before + text!r}", ignored=TRANSIENT)


def press_shortcut(key, *modifiers):
    """Sends a key (a character such as "q") with modifiers ("ctrl", "shift", "alt") to the
    focused window."""
    mask = 0
    for modifier in modifiers:
        mask |= MODIFIERS[modifier]
    Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        Atspi.generate_keyboard_event(ord(key), None, Atspi.KeySynthType.SYM)
    finally:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


# X key symbols of keys that type no character.
KEYSYMS = {"Tab": 0xff09, "Return": 0xff0d, "Escape": 0xff1b, "Home": 0xff50, "Left": 0xff51, "Right": 0xff53,
           "Down": 0xff54, "Up": 0xff52}


def press_key(name, *modifiers):
    """Sends one key that types no character ("Return", "Tab", "Home", …), with modifiers
    ("ctrl", "shift", "alt"), to the focused window."""
    mask = 0
    for modifier in modifiers:
        mask |= MODIFIERS[modifier]
    Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        Atspi.generate_keyboard_event(KEYSYMS[name], None, Atspi.KeySynthType.SYM)
    finally:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


def has_focus(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSED)


def type_keys(text):
    """Types ASCII `text` with generated key events into whatever has the keyboard focus."""
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)


def outline(node, depth=0, max_depth=40, showing=True):
    """The subtree under `node` as indented "role 'name' [actions]" lines, for failure output
    and for finding a control's role and name while writing a journey."""
    lines = []
    try:
        for child in children(node):
            if showing and not is_showing(child):
                continue
            actions = action_names(child)
            lines.append("  " * depth + f"{child.get_role_name()} {child.get_name()!r}"
                         + (f" {actions}" if actions else ""))
            if depth < max_depth:
                lines.extend(outline(child, depth + 1, max_depth, showing))
    except TRANSIENT:
        lines.append("  " * depth + "…(changed while read)")
    return lines


def tab_to(node, backwards=False, presses=8, settle=1.0):
    """Moves the keyboard focus to `node` with Tab (Shift+Tab when `backwards`), one press at a
    time, each given `settle` seconds to land, so a busy app is never tabbed past the node."""
    modifiers = ("shift",) if backwards else ()
    for _ in range(presses):
        if has_focus(node):
            return
        press_key("Tab", *modifiers)
        try:
            wait_until(lambda: has_focus(node), settle, "", ignored=TRANSIENT)
            return
        except AssertionError:
            continue
    raise AssertionError(f"{node.get_name()!r} never took the keyboard focus")


def is_selected(node):
    return node.get_state_set().contains(Atspi.StateType.SELECTED)
