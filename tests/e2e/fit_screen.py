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


def x_frame(title):
    """The window's frame on the X screen, in the screen's pixels: where the client window is,
    grown by the frame extents the window manager gives it (none without one)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--limit", "1", "--name",
                            "^ *%s" % title],
                           capture_output=True, text=True).stdout.split()
    if not found:
        return None
    wid = found[0]
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        if ":" in line:
            name, _, value = line.strip().partition(":")
            values[name.strip()] = value.strip()
    try:
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
    except (KeyError, ValueError):
        return None
    extents = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True).stdout
    left = right = top = bottom = 0
    if "=" in extents:
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x - left, y - top, w + left + right, h + top + bottom


def placed_over(inner, outer, screen, slack=10):
    """Centred over outer, moved only as far as it must be to be whole on the screen (within
    a few pixels: on a busy machine a late layout may grow a window by a line after it was
    placed, which moves its centre by half a line)."""
    for i in (0, 1):
        wanted = outer[i] + (outer[i + 2] - inner[i + 2]) / 2.0
        expected = max(screen[i], min(wanted, screen[i] + screen[i + 2] - inner[i + 2]))
        if abs(inner[i] - expected) > slack:
            return False
    return True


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


X_SCREEN = (0, 0, int(sys.argv[1]), int(sys.argv[2]))
# Without a window manager no window has a frame, and the editor's guess at one (the title bar
# it leaves room for) puts a window a title bar's height from the centre: placing is the
# window manager's business then, and only the fit is checked.
MANAGED = len(sys.argv) > 4 and sys.argv[4] != ""


def check(title, button, keys, close, from_main=True, over=None):
    if from_main:
        focus_main()
    key(*keys)
    w = window_named(title)
    if w is None:
        problems.append("%s did not open" % title)
        return
    time.sleep(1)
    # Its frame (the title bar with it) is whole on the screen, and it opened over the window
    # it belongs to (centred on the screen for the word dialog), as near as the screen allows.
    # On a busy machine the window manager may frame it late: the place it settles in counts.
    end = time.time() + 10
    while True:
        frame = x_frame(title)
        settled = frame is not None and inside(frame, X_SCREEN) and \
            not (MANAGED and over is not None and not placed_over(frame, over, X_SCREEN))
        if settled or time.time() > end:
            break
        time.sleep(0.25)
    print("%-40s frame %s" % (title, frame))
    if frame is None:
        problems.append("%s: its frame cannot be found" % title)
    else:
        if not inside(frame, X_SCREEN):
            problems.append("%s: its frame %s is outside the screen %s" % (title, frame, X_SCREEN))
        if MANAGED and over is not None and not placed_over(frame, over, X_SCREEN):
            problems.append("%s: its frame %s is not over %s" % (title, frame, over))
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
    if MANAGED and frame is not None:
        # Once placed, it is the owner's: moved, it stays where it was put.
        target = (frame[0] - 80 if frame[0] >= 80 else frame[0] + 80, frame[1])
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--limit", "1",
                                "--name", "^ *%s" % title], capture_output=True,
                               text=True).stdout.split()
        if found:
            subprocess.run(["xdotool", "windowmove", "--sync", found[0], str(target[0]),
                            str(target[1])], check=False, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            time.sleep(1)
            moved = x_frame(title)
            if moved is None or abs(moved[0] - target[0]) > 20 or abs(moved[1] - target[1]) > 40:
                problems.append("%s: moved to %s, it went to %s" % (title, target, moved))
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
# The main window away from the middle of the screen, where a window placed anywhere but over
# it shows.
main_frame = x_frame(MAIN)
if main_frame is not None:
    subprocess.run(["xdotool", "search", "--limit", "1", "--name", "^%s( - .*)?$" % MAIN,
                    "windowmove", "--sync", str(max(0, X_SCREEN[2] - main_frame[2] - 20)),
                    str(max(0, X_SCREEN[3] - main_frame[3] - 20))], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
main_frame = x_frame(MAIN)
print("%-40s frame %s" % (MAIN, main_frame))
if main_frame is None or not inside(main_frame, X_SCREEN):
    problems.append("the main window's frame %s is not on the screen %s" % (main_frame, X_SCREEN))
check("RPX-410 Setup", "OK", ["ctrl+1"], ["Escape"], over=main_frame)
check("RPX-410 Control Codes", "OK", ["ctrl+2"], ["Escape"], over=main_frame)
check("RPX-410 Timers", "OK", ["ctrl+3"], ["Escape"], over=main_frame)
check("RPX-410 Zone Channels", "OK", ["ctrl+4"], ["Escape"], over=main_frame)
check("RPX-410 CW Message", "OK", ["ctrl+5"], ["Escape"], over=main_frame)
check("RPX-410 Voice Messages", "OK", ["ctrl+6"], [], over=main_frame)
check("Voice Synthesizer Editor Dialog Box", "OK", ["space"], ["Escape", "Escape"],
      from_main=False, over=X_SCREEN)
for p in problems:
    print("PROBLEM: " + p)
sys.exit(1 if problems else 0)
