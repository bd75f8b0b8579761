#!/usr/bin/python3
"""The events that a screen reader is told of a running program, from the accessibility bus.

    events.py listen APPLICATION LOG
    events.py wait LOG LINE SECONDS EVENT...
    events.py said LOG LINE SECONDS TEXT...

listen writes every focus, window activation and focus state change of the program that shows
itself on the bus as APPLICATION to the file LOG, one line each as "TYPE ROLE=NAME" (with the state's new value after the
type for a state change, as in "object:state-changed:focused 1 text=Sivun 1 teksti"), and of a
notification shown, which a screen reader says ("object:state-changed:showing 1
notification=Sivu 7"), and says "listening" on its standard output once the bus takes its
requests. It runs until it is ended. Started before the
program, it is known to the program from its start: a program learns of a listener that comes
later only from a signal of its own, which may come after the first events.

wait waits until the lines of LOG after its first LINE lines hold every EVENT, in the order given,
for at most SECONDS, and exits 0; otherwise it prints what it waited for and the lines it read,
and exits 1.

said waits until the notifications shown after the first LINE lines of LOG are the TEXTs given,
no more and no fewer, in that order, for at most SECONDS; then it watches a second more for
one said again or besides, and exits 0 when none was; otherwise it prints what was said and exits
1.
"""

import sys
import time

import pyatspi

EVENTS = ["focus:", "window:activate", "window:deactivate", "object:state-changed:focused"]
# A screen reader says a notification when it is shown; of other objects, their showing is not
# heard here.
SHOWING = "object:state-changed:showing"
SAID = SHOWING + " 1 notification="
# How long a notification said once is watched for being said again.
SETTLE = 1.0
# Heard only so that the names the bus's client keeps for the objects follow their changes.
NAME_CHANGES = "object:property-change:accessible-name"


def listen(application, log):
    def told(event):
        try:
            if event.host_application.name != application:
                return
            source = event.source
            kind = event.type
            if kind == SHOWING and source.getRoleName() != "notification":
                return
            if kind.startswith("object:state-changed:"):
                kind += " %d" % event.detail1
            line = "%s %s=%s" % (kind, source.getRoleName(), " ".join(source.name.split()))
        except Exception:  # an object that went away while it was read
            return
        log.write(line + "\n")
        log.flush()

    for kind in EVENTS + [SHOWING]:
        pyatspi.Registry.registerEventListener(told, kind)
    pyatspi.Registry.registerEventListener(lambda event: None, NAME_CHANGES)
    print("listening", flush=True)
    pyatspi.Registry.start()


def wait(path, skipped, seconds, wanted):
    deadline = time.monotonic() + seconds
    while True:
        with open(path, encoding="utf-8") as log:
            lines = log.read().splitlines()[skipped:]
        found = 0
        for line in lines:
            if found < len(wanted) and line == wanted[found]:
                found += 1
        if found == len(wanted):
            return 0
        if time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    print("after %s s the bus had not told, in this order:" % seconds)
    for event in wanted[found:]:
        print("    missing %s" % event)
    print("told:" if lines else "told nothing")
    for line in lines:
        print("    %s" % line)
    return 1


def said(path, skipped, seconds, wanted):
    def texts():
        with open(path, encoding="utf-8") as log:
            lines = log.read().splitlines()[skipped:]
        return [line[len(SAID):] for line in lines if line.startswith(SAID)]

    deadline = time.monotonic() + seconds
    heard = texts()
    while heard != wanted and len(heard) <= len(wanted) and time.monotonic() < deadline:
        time.sleep(0.2)
        heard = texts()
    if heard == wanted:
        time.sleep(SETTLE)
        heard = texts()
        if heard == wanted:
            return 0
        print("said more within %s s of the last:" % SETTLE)
    else:
        print("after %s s the notifications said were not these:" % seconds)
    for text in wanted:
        print("    wanted %s" % text)
    print("said:" if heard else "said nothing")
    for text in heard:
        print("    %s" % text)
    return 1


def main():
    if sys.argv[1] == "listen":
        with open(sys.argv[3], "a", encoding="utf-8") as log:
            listen(sys.argv[2], log)
        return 0
    check = wait if sys.argv[1] == "wait" else said
    return check(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5:])


if __name__ == "__main__":
    sys.exit(main())
