"""garvish's windows as a screen reader sees them: through AT-SPI, from another process.

Every control and menu item of both windows has a name and a role; the mapper window's
"Simulate events" switch is operated through its AT-SPI action, and the View menu's item
follows. Exit status 77 when garvish shows its device-rules alert instead of its windows.
"""
import sys
import time

import pyatspi

# Roles a user operates or reads; containers and split handles need no name.
NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
    pyatspi.ROLE_PAGE_TAB,
}


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("FAIL: " + what)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def window(app, name):
    for w in app:
        if w is not None and w.name == name:
            return w
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role, name):
    for n in descendants(node):
        if n.getRole() == role and n.name == name:
            return n
    return None


def checked(node):
    # Read the state from garvish, not from what the client remembers of it: a menu that
    # is not open sends no state changes.
    node.clear_cache()
    return node.getState().contains(pyatspi.STATE_CHECKED)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("toggle", "press", "click"):
        if wanted in [n.lower() for n in names]:
            action.doAction([n.lower() for n in names].index(wanted))
            return
    sys.exit("FAIL: %r offers no press action, only %s" % (node.name, names))


def mapper_window():
    """garvish on the accessibility bus and its mapper window; exits with status 77 where
    garvish shows its device-rules alert instead."""
    app = wait_for("garvish on the accessibility bus", lambda: application("garvish"))
    first = wait_for("a window", lambda: window(app, "Garvish mapper")
                     or window(app, "Garvish"))
    if first.name == "Garvish" and first.getRole() != pyatspi.ROLE_FRAME:
        print("the device rules are not installed here: garvish shows its alert (skipped)")
        sys.exit(77)
    return app, wait_for("the mapper window", lambda: window(app, "Garvish mapper"))


def main():
    app, mapper = mapper_window()
    # The controller's window is made when it is first asked for: from the View menu.
    opener = wait_for("the View menu's Controller Settings item",
                      lambda: find(mapper, pyatspi.ROLE_MENU_ITEM, "Controller Settings..."))
    press(opener)
    settings = wait_for("the controller window",
                        lambda: window(app, "XBox One Controller settings"))

    unnamed = []
    counted = 0
    for top in (settings, mapper):
        for node in descendants(top):
            if node.getRole() in NAMED_ROLES:
                counted += 1
                if not node.name.strip():
                    parent = node.parent
                    unnamed.append("%s in %s %r of %s" % (node.getRoleName(), parent.getRoleName(), parent.name, top.name))
    if counted < 30:
        sys.exit("FAIL: only %d controls reached through AT-SPI" % counted)
    if unnamed:
        sys.exit("FAIL: controls without a name: " + ", ".join(unnamed))

    # Operated from outside: the switch, and the menu item that mirrors it.
    switch = wait_for("the Simulate events switch",
                      lambda: find(mapper, pyatspi.ROLE_CHECK_BOX, "Simulate events")
                      or find(mapper, pyatspi.ROLE_TOGGLE_BUTTON, "Simulate events"))
    item = wait_for("the View menu's Simulate Events item",
                    lambda: find(mapper, pyatspi.ROLE_MENU_ITEM, "Simulate Events")
                    or find(mapper, pyatspi.ROLE_CHECK_MENU_ITEM, "Simulate Events"))
    if checked(switch):
        sys.exit("FAIL: simulation is on at the start")
    for want in (True, False):
        press(switch)
        wait_for("the switch to be %s" % ("on" if want else "off"),
                 lambda: checked(switch) == want, 10)
        wait_for("the menu item to follow the switch", lambda: checked(item) == want, 10)
    print("ok: %d controls named, the switch operated from outside" % counted)


if __name__ == "__main__":
    main()
