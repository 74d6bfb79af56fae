"""garvish's window in a Wayland session, through AT-SPI: the View menu's pointer marker item
is off, and its name says it is for X11 only.

    sway_marker_probe.py GUI_TESTS_FOLDER
"""
import sys

sys.path.insert(0, sys.argv[1])

import pyatspi  # noqa: E402

from atspi_windows import descendants, mapper_window, wait_for  # noqa: E402

def main():
    _, mapper = mapper_window()

    def item():
        for n in descendants(mapper):
            if n.name == "Show Pointer Marker (X11 Only)" and n.getRole() in (
                    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM):
                return n
        return None

    marker = wait_for("the Show Pointer Marker item", item)
    states = marker.getState()
    if states.contains(pyatspi.STATE_ENABLED) or states.contains(pyatspi.STATE_SENSITIVE):
        sys.exit("FAIL: the marker item is usable in a Wayland session")
    print("ok: the marker item is off and says it is for X11 only")


main()
