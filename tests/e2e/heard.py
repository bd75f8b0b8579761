#!/usr/bin/python3
"""What a screen reader hears of a running program, read from the accessibility bus (AT-SPI).

    heard.py PID SECONDS [!][WHAT:]ROLE=TEXT...

Waits until every ROLE=NAME pair is among the objects that the program with process id PID shows
on the bus, and no !ROLE=NAME pair is, for at most SECONDS, and exits 0. WHAT: asks for something
else of an object of the role than its name: description:ROLE=DESCRIPTION, text:ROLE=TEXT (what
an object with a text of its own shows), focused:ROLE=NAME (the object that has the keyboard
focus) and active:ROLE=NAME (the active window). A text is compared with its runs of white space
made one blank. When the bus does not show what was asked at the deadline it prints what it waited
for and everything it did hear, and exits 1.
"""

import sys
import time

import pyatspi


def program(pid):
    """The program's accessible application on the bus, or None while it is not there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:  # an application that left the bus while it was asked
            continue
    return None


def blanked(text):
    return " ".join(text.split())


def facts(accessible, states):
    """What is heard of one object, as (WHAT:ROLE, TEXT) pairs."""
    role = accessible.getRoleName()
    name = blanked(accessible.name)
    found = {(role, name)}
    if accessible.description:
        found.add(("description:" + role, blanked(accessible.description)))
    if states.contains(pyatspi.STATE_FOCUSED):
        found.add(("focused:" + role, name))
    if states.contains(pyatspi.STATE_ACTIVE):
        found.add(("active:" + role, name))
    if "Text" in pyatspi.listInterfaces(accessible):
        text = accessible.queryText()
        found.add(("text:" + role, blanked(text.getText(0, text.characterCount))))
    return found


def heard(root):
    """Every shown object under root, as (WHAT:ROLE, TEXT) pairs."""
    found = set()
    pending = [root]
    while pending:
        accessible = pending.pop()
        try:
            states = accessible.getState()
            if accessible is not root and not states.contains(pyatspi.STATE_SHOWING):
                continue
            found |= facts(accessible, states)
            pending.extend(accessible.getChildAtIndex(i) for i in range(accessible.childCount))
        except Exception:  # an object that went away while it was read
            continue
    return found


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + float(sys.argv[2])
    wanted = set()
    unwanted = set()
    for pair in sys.argv[3:]:
        role, _, name = pair.removeprefix("!").partition("=")
        (unwanted if pair.startswith("!") else wanted).add((role, name))
    seen = set()
    while True:
        application = program(pid)
        seen = heard(application) if application is not None else set()
        if wanted <= seen and not unwanted & seen:
            return 0
        if time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    print("after %s s on the accessibility bus:" % sys.argv[2])
    for role, name in sorted(wanted - seen):
        print("    missing %s=%s" % (role, name))
    for role, name in sorted(unwanted & seen):
        print("    still there %s=%s" % (role, name))
    print("heard:" if seen else "heard nothing: the program is not on the accessibility bus")
    for role, name in sorted(seen):
        print("    %s=%s" % (role, name))
    return 1


if __name__ == "__main__":
    sys.exit(main())
