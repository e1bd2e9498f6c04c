#!/usr/bin/env python3
"""Asks an X window to close as a window manager does: a WM_DELETE_WINDOW client message.

    close_window.py <window id>

Exits with 1 when the window does not take part in WM_DELETE_WINDOW (its WM_PROTOCOLS lack it),
since the message would then not close it.
"""
import ctypes
import ctypes.util
import sys

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    # XEvent is a union padded to 24 longs.
    _fields_ = [("client_message", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    window = int(sys.argv[1], 0)

    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                     ctypes.POINTER(ctypes.c_int)]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(Event)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        print("close_window.py: cannot open the display", file=sys.stderr)
        return 1
    try:
        protocols_atom = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        delete_atom = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)

        protocols = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_int(0)
        if not xlib.XGetWMProtocols(display, window, ctypes.byref(protocols), ctypes.byref(count)):
            print(f"close_window.py: window {window:#x} has no WM_PROTOCOLS", file=sys.stderr)
            return 1
        supported = [protocols[i] for i in range(count.value)]
        xlib.XFree(protocols)
        if delete_atom not in supported:
            print(f"close_window.py: window {window:#x} does not take WM_DELETE_WINDOW",
                  file=sys.stderr)
            return 1

        event = Event()
        message = event.client_message
        message.type = CLIENT_MESSAGE
        message.window = window
        message.message_type = protocols_atom
        message.format = 32
        message.data[0] = delete_atom
        message.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event)):
            print("close_window.py: XSendEvent failed", file=sys.stderr)
            return 1
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
