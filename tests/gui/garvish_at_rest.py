"""garvish at rest wakes no thread: in each windowed state, nothing happening, the process
makes no context switch over a few seconds (a timer or a poll would make at least one a
second). The states are reached from outside, as a user would: the mapping list through
AT-SPI, the window closed through the window manager. Exit status 77 when garvish shows its
device-rules alert instead of its windows.

    garvish_at_rest.py PID
"""
import os
import subprocess
import sys
import time

import pyatspi

from atspi_windows import checked, descendants, find, mapper_window, press, wait_for

SETTLE_SECONDS = 1.0
QUIET_SECONDS = 3.0


def context_switches(pid):
    """Every thread's context switches, voluntary or not, so far."""
    total = 0
    tasks = "/proc/%d/task" % pid
    for task in os.listdir(tasks):
        try:
            with open("%s/%s/status" % (tasks, task)) as status:
                for line in status:
                    if "ctxt_switches:" in line:
                        total += int(line.split(":")[1])
        except FileNotFoundError:
            pass  # a thread that ended since the listing
    return total


def assert_at_rest(pid, state):
    # Reaching the state is work of its own (painting, AT-SPI's events): let it pass.
    time.sleep(SETTLE_SECONDS)
    before = context_switches(pid)
    time.sleep(QUIET_SECONDS)
    woken = context_switches(pid) - before
    if woken:
        sys.exit("FAIL: %s: %d context switches in %.0f s at rest"
                 % (state, woken, QUIET_SECONDS))
    print("ok: %s: no wake-up in %.0f s" % (state, QUIET_SECONDS))


def named(node, role, prefix):
    for n in descendants(node):
        if n.getRole() == role and n.name.startswith(prefix):
            return n
    return None


def showing(node):
    if node is None:
        return False
    node.clear_cache()
    return node.getState().contains(pyatspi.STATE_SHOWING)


def visible_x_windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return found.stdout.split()


def main():
    pid = int(sys.argv[1])
    _, mapper = mapper_window()
    assert_at_rest(pid, "the window shown")

    # The mapping list, opened and closed by its button.
    button = wait_for("the mapping button", lambda: named(mapper, pyatspi.ROLE_PUSH_BUTTON,
                                                          "Mapping in effect:"))
    list_shown = lambda: showing(find(mapper, pyatspi.ROLE_TABLE, "Mapping list"))
    press(button)
    wait_for("the mapping list to open", list_shown)
    assert_at_rest(pid, "the mapping list open")
    press(button)
    wait_for("the mapping list to close", lambda: not list_shown())

    # The pointer marker, from the View menu.
    marker = wait_for("the View menu's Show Pointer Marker item",
                      lambda: find(mapper, pyatspi.ROLE_CHECK_MENU_ITEM, "Show Pointer Marker")
                      or find(mapper, pyatspi.ROLE_MENU_ITEM, "Show Pointer Marker"))
    press(marker)
    wait_for("the pointer marker to show", lambda: checked(marker))
    assert_at_rest(pid, "the pointer marker shown")
    press(marker)
    wait_for("the pointer marker to go", lambda: not checked(marker))

    # Closed to the tray: the window manager's close (Alt+F4 under openbox).
    shown = wait_for("the mapper's X window", lambda: visible_x_windows("^Garvish$"))
    subprocess.run(["xdotool", "windowactivate", "--sync", shown[0], "key", "alt+F4"],
                   check=True)
    wait_for("the window to close", lambda: not visible_x_windows("^Garvish$"))
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        sys.exit("FAIL: closing the window with a tray host present ended garvish")
    assert_at_rest(pid, "closed to the tray")


if __name__ == "__main__":
    main()
