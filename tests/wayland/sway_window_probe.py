"""garvish's window in a Wayland session, through AT-SPI: the View menu's pointer marker item
is off and its name says it is for X11 only; the mapping button opens the list right under
itself. (A headless sway has no keyboard: the list's keys are tested offscreen.)

    sway_window_probe.py GUI_TESTS_FOLDER
"""
import sys

sys.path.insert(0, sys.argv[1])

import pyatspi  # noqa: E402

from atspi_windows import descendants, find, mapper_window, press, wait_for  # noqa: E402


def shown(node):
    if node is None:
        return False
    node.clear_cache()
    return node.getState().contains(pyatspi.STATE_SHOWING)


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

    button = wait_for("the mapping button", lambda: next(
        (n for n in descendants(mapper) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
         and n.name.startswith("Mapping in effect:")), None))
    table = wait_for("the mapping list", lambda: find(mapper, pyatspi.ROLE_TABLE, "Mapping list"))
    press(button)
    wait_for("the mapping list to open", lambda: shown(table))
    under = button.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    panel = table.parent.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if abs(panel.x - under.x) > 2 or abs(panel.y - (under.y + under.height)) > 2:
        sys.exit("FAIL: the list opens at (%d, %d), the button's lower left corner is (%d, %d)"
                 % (panel.x, panel.y, under.x, under.y + under.height))
    print("ok: the list opens under its button")

    # 640x400 logical pixels: nothing scrolls sideways, and "Simulate events" is in the window.
    for n in descendants(mapper):
        if n.getRole() == pyatspi.ROLE_SCROLL_BAR and shown(n) and \
                n.getState().contains(pyatspi.STATE_HORIZONTAL):
            sys.exit("FAIL: a horizontal scroll bar shows at 640x400")
    frame = mapper.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    simulate = wait_for("the Simulate events button", lambda: next(
        (n for n in descendants(mapper) if n.name == "Simulate events"
         and n.getRole() != pyatspi.ROLE_CHECK_MENU_ITEM), None))
    box = simulate.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if frame.width > 640 or box.x + box.width > frame.width:
        sys.exit("FAIL: the window is %d wide, Simulate events ends at %d"
                 % (frame.width, box.x + box.width))
    print("ok: at 640x400 nothing scrolls sideways")


main()
