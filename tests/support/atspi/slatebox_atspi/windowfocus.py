"""Giving a top-level window the keyboard focus, as a window manager would when it maps one.

The private X server runs without a window manager, and Qt ignores the focus X gives to the
window under the pointer; so a window is never active and window shortcuts (Ctrl+Q) and typing
go nowhere. Setting the input focus on the X window of a given title makes Qt activate it.
"""

import ctypes
import ctypes.util

_X11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_X11.XOpenDisplay.restype = ctypes.c_void_p
_X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_X11.XDefaultRootWindow.restype = ctypes.c_ulong
_X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_X11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
_X11.XFree.argtypes = [ctypes.c_void_p]
_X11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_X11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("window_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


_X11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(_WindowAttributes)]
_IS_VIEWABLE = 2
_REVERT_TO_PARENT = 2
_CURRENT_TIME = 0

# A window may be unmapped between finding and focusing it; the default handler would exit.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, event: 0)
_X11.XSetErrorHandler(_ERROR_HANDLER)


def _children(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not _X11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(children), ctypes.byref(count)):
        return []
    found = [children[index] for index in range(count.value)]
    if children:
        _X11.XFree(children)
    return found


def _title(display, window):
    name = ctypes.c_char_p()
    if not _X11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return None
    title = name.value.decode("latin-1")
    _X11.XFree(name)
    return title


def _is_viewable(display, window):
    attributes = _WindowAttributes()
    if not _X11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return False
    return attributes.map_state == _IS_VIEWABLE


def _find(display, window, title):
    """The topmost window titled `title` that is on screen: Qt keeps hidden windows of the same
    title (a closed welcome window, say), which cannot take the focus."""
    for child in reversed(_children(display, window)):  # topmost first
        if _title(display, child) == title and _is_viewable(display, child):
            return child
        found = _find(display, child, title)
        if found:
            return found
    return None


def focus_window(display_name, title):
    """Raises the window titled `title` on `display_name` and gives it the input focus.
    True when such a window was found."""
    display = _X11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        window = _find(display, _X11.XDefaultRootWindow(display), title)
        if window:
            _X11.XRaiseWindow(display, window)
            _X11.XSetInputFocus(display, window, _REVERT_TO_PARENT, _CURRENT_TIME)
            _X11.XSync(display, 0)
        return bool(window)
    finally:
        _X11.XCloseDisplay(display)
