#!/usr/bin/python3
# Every window fits the screen it opens on, with its OK (or Close) button in view: run by
# fit-screen.sh with the screen's size and text scale set. Opens each window by its keys and
# reads, over the AT-SPI bus, where the window and its button are. Exit 77: skipped.
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("skipped: python3-pyatspi is not installed")
    sys.exit(77)

from atspi_tree import find  # noqa: E402  (beside this script)

# The screen in the units the windows are placed in: Qt divides the screen's pixels by the
# text scale (Xft.dpi / 96).
SCALE = int(sys.argv[3]) / 96.0
WIDTH, HEIGHT = int(int(sys.argv[1]) / SCALE), int(int(sys.argv[2]) / SCALE)
MAIN = "RPX-410 Repeater Controller Editor"


def window_named(name, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            for j in range(app.childCount if app else 0):
                w = app.getChildAtIndex(j)
                if w is not None and w.name.strip().startswith(name) and \
                        w.getState().contains(pyatspi.STATE_SHOWING):
                    return w
        time.sleep(0.25)
    return None


def box(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def key(*keys):
    for k in keys:
        subprocess.run(["xdotool", "key", k], check=False)
        time.sleep(0.5)


problems = []
screen = (0, 0, WIDTH, HEIGHT)


def focus_main():
    """The keyboard back to the main window, which a window manager would do itself."""
    subprocess.run(["xdotool", "search", "--limit", "1", "--name", "^%s( - .*)?$" % MAIN,
                    "windowfocus", "--sync"], check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    time.sleep(0.5)


def check(title, button, keys, close, from_main=True):
    if from_main:
        focus_main()
    key(*keys)
    w = window_named(title)
    if w is None:
        problems.append("%s did not open" % title)
        return
    time.sleep(1)
    b = find(w, lambda n: n.getRoleName() == "push button" and n.name == button and
             n.getState().contains(pyatspi.STATE_SHOWING))
    where = box(w)
    print("%-40s window %s, %s %s" % (title, where, button, box(b) if b else None))
    if not inside(where, screen):
        problems.append("%s is %s, outside the screen %dx%d" % (title, where, WIDTH, HEIGHT))
    if b is None or not inside(box(b), where):
        problems.append("%s: its %s button is not in view" % (title, button))
    if SCALE == 1.0:
        # Where the screen has room, nothing scrolls: the window is as large as its contents.
        bars = []
        find(w, lambda n: n.getRoleName() == "scroll bar" and n.parent is not None and
             n.parent.parent is not None and n.parent.parent.parent == w and
             n.getState().contains(pyatspi.STATE_SHOWING) and bars.append(n) and False)
        for bar in bars:
            chain, n = [], bar
            while n is not None and n != w:
                chain.append("%s:%s" % (n.getRoleName(), n.name)); n = n.parent
            print("   bar", " < ".join(chain))
        if bars:
            problems.append("%s scrolls at 100 %% on %dx%d" % (title, WIDTH, HEIGHT))
    key(*close)


main = window_named(MAIN, 30)
if main is None:
    print("the main window did not open")
    sys.exit(1)
time.sleep(1)
where = box(main)
print("%-40s window %s" % (MAIN, where))
if not inside(where, screen):
    problems.append("the main window is %s, outside the screen %dx%d" % (where, WIDTH, HEIGHT))
check("RPX-410 Setup", "OK", ["ctrl+1"], ["Escape"])
check("RPX-410 Control Codes", "OK", ["ctrl+2"], ["Escape"])
check("RPX-410 Timers", "OK", ["ctrl+3"], ["Escape"])
check("RPX-410 Zone Channels", "OK", ["ctrl+4"], ["Escape"])
check("RPX-410 CW Message", "OK", ["ctrl+5"], ["Escape"])
check("RPX-410 Voice Messages", "OK", ["ctrl+6"], [])
check("Voice Synthesizer Editor Dialog Box", "OK", ["space"], ["Escape", "Escape"],
      from_main=False)
for p in problems:
    print("PROBLEM: " + p)
sys.exit(1 if problems else 0)
