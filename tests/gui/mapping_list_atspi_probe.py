#!/usr/bin/python3
"""Drives garvish's mapping list from outside through AT-SPI, as a screen reader would:
finds the mapping button by its name and role, which names the mapping in effect, presses
it, finds the list among the application's windows, and reads the list's rows and buttons
and the Mappings menu's items. Exits 0 when everything is there."""
import sys
import time

import pyatspi

EXPECTED_ROWS = sys.argv[1:]


def find_app(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(reversed([child for child in node]))
        except Exception:
            pass


def find(root, role, name, prefix=False):
    for node in nodes(root):
        try:
            if node.getRoleName() == role and (
                    node.name.startswith(name) if prefix else node.name == name):
                return node
        except Exception:
            pass
    return None


def wait_for(what, attempts=50):
    for _ in range(attempts):
        found = what()
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


app = wait_for(lambda: find_app("garvish"))
if app is None:
    fail("garvish is not on the accessibility bus")

button = wait_for(lambda: find(app, "push button", "Mapping in effect: ", prefix=True))
if button is None:
    fail("no push button 'Mapping in effect: ...'")
if EXPECTED_ROWS and button.name != "Mapping in effect: " + EXPECTED_ROWS[-1]:
    fail("the mapping button reads %r, not the mapping in effect %r"
         % (button.name, EXPECTED_ROWS[-1]))
action = button.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
if "Press" not in names:
    fail("the mapping button cannot be pressed: %r" % names)
action.doAction(names.index("Press"))


def open_list():
    # A panel of the window, as a screen reader finds it there.
    table = find(app, "table", "Mapping list")
    if table is None:
        return None
    table.clear_cache()
    shown = table.getState().contains(pyatspi.STATE_SHOWING)
    return table if shown and table.parent.name == "Mappings" else None


table = wait_for(open_list)
if table is None:
    fail("pressing the mapping button shows no panel 'Mappings' with a table 'Mapping list'")
cells = table.queryTable()
rows = [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]
if rows != EXPECTED_ROWS:
    fail("rows %r, expected %r" % (rows, EXPECTED_ROWS))
popup = table.parent
for name in ("Add mapping", "Remove mapping", "Move mapping up", "Move mapping down"):
    if find(popup, "push button", name) is None:
        fail("no push button %r" % name)

menu = find(app, "menu item", "Mappings")
if menu is None:
    fail("no menu 'Mappings'")
items = {node.name: node for node in nodes(menu) if node.getRoleName() in
         ("menu item", "check menu item")}
for name in ("Import Mapping...", "Export Mapping...") + tuple(EXPECTED_ROWS):
    if name not in items:
        fail("the Mappings menu has no item %r (has %r)" % (name, sorted(items)))
checked = [n for n in EXPECTED_ROWS
           if items[n].getState().contains(pyatspi.STATE_CHECKED)]
if checked != [EXPECTED_ROWS[-1]]:
    fail("checked items %r" % checked)
print("ok")
