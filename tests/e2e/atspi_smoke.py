#!/usr/bin/python3
# What a screen reader sees and hears of the editor, over the real AT-SPI bus: the main window
# and its menus by name, the upload progress named, Setup, opened through the Controller menu's
# shortcut, with its controls named as a person would say them; each combo box's current
# choice; the keyboard back in the main window when a window over it closes; and the status
# text heard at each step of an upload to the controller simulator.
# Run by atspi-smoke.sh inside a private X server and D-Bus session, with a window manager and
# the simulator as serial port 1. Exit 77: skipped.
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("skipped: python3-pyatspi is not installed")
    sys.exit(77)

from atspi_tree import find  # noqa: E402  (beside this script)

# The main window's title: the program's, then the file's name (" - site.410").
TITLE = "RPX-410 Repeater Controller Editor"


def is_main(name):
    return name == TITLE or name.startswith(TITLE + " - ")


def find_all(root, pred):
    """Every node under root that pred holds for, in tree order."""
    found = []
    find(root, lambda n: pred(n) and found.append(n) and False)
    return found


def wait_for(pred, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            hit = find(desktop.getChildAtIndex(i), pred)
            if hit is not None:
                return hit
        time.sleep(0.25)
    return None


def role(node):
    return node.getRoleName()


# What a screen reader is told, as it comes.
heard = []


def on_event(event):
    try:
        source = event.source
        heard.append((event.type, role(source), source.name,
                      event.any_data if isinstance(event.any_data, str) else None, source))
    except Exception:
        pass


pyatspi.Registry.registerEventListener(on_event, "focus:", "object:state-changed:focused",
                                       "object:text-changed:insert", "window:activate")
context = GLib.MainContext.default()


def pump(seconds):
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.05)


def key(*keys):
    """Keys typed as a person would, into the window that has the focus."""
    subprocess.run(["xdotool", "key", "--delay", "80"] + list(keys), check=False, timeout=20)
    pump(0.5)


def frame_of(node):
    for _ in range(40):
        if node is None:
            return None
        if role(node) in ("frame", "dialog"):
            return node
        node = node.parent
    return None


def last_focus():
    for kind, _, _, _, source in reversed(heard):
        if kind.startswith("object:state-changed:focused") or kind.startswith("focus"):
            try:
                if source.getState().contains(pyatspi.STATE_FOCUSED):
                    return source
            except Exception:
                continue
    return None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def selected_item(combo):
    """The name of the selected item of a combo box's list."""
    for i in range(combo.childCount):
        child = combo.getChildAtIndex(i)
        if role(child) not in ("list", "table", "tree table", "list box"):
            continue
        for k in range(child.childCount):
            item = child.getChildAtIndex(k)
            if item.getState().contains(pyatspi.STATE_SELECTED):
                return item.name
    return None


def check_combos(window, prefix, problems):
    combos = find_all(window, lambda n: role(n) == "combo box" and n.name.startswith(prefix))
    if not combos:
        problems.append("no combo box named %s..." % prefix)
    for combo in combos:
        text = text_of(combo)
        if not text:
            problems.append("%s: its choice cannot be read as text" % combo.name)
        elif combo.getState().contains(pyatspi.STATE_EDITABLE):
            continue  # a device typed in need not be in the list
        elif selected_item(combo) != text:
            problems.append("%s: the list's selected item %r is not its choice %r"
                            % (combo.name, selected_item(combo), text))
    return combos


main = wait_for(lambda n: role(n) == "frame" and is_main(n.name), 30)
if main is None:
    print("the editor's main window did not appear on the accessibility bus")
    sys.exit(1)
problems = []
for name in ("File", "Controller", "About"):
    if find(main, lambda n: n.name.replace("&", "") == name and "menu" in role(n)) is None:
        problems.append("no menu named %s" % name)
if find(main, lambda n: role(n) == "progress bar" and n.name == "Upload progress") is None:
    problems.append("no progress bar named Upload progress")

setup_item = find(main, lambda n: role(n) == "menu item" and n.name.replace("&", "") == "Setup...")
if setup_item is None:
    problems.append("no Setup... menu item")
else:
    # Its shortcut, typed as a person would (the item's own action would wait for the modal
    # window to close before it answers).
    subprocess.run(["xdotool", "search", "--name", "^%s( - .*)?$" % TITLE, "windowfocus", "--sync",
                    "key", "ctrl+1"], check=False, timeout=20)
    setup = wait_for(lambda n: role(n) in ("dialog", "frame") and n.name == "RPX-410 Setup", 20)
    if setup is None:
        problems.append("Setup did not open through its menu item")
    else:
        for want, kind in (("CW speed", "spin button"), ("Serial port 1 device", "combo box"),
                           ("Load Editor With Default Values", "push button")):
            if find(setup, lambda n: role(n) == kind and n.name == want) is None:
                problems.append("Setup has no %s named %s" % (kind, want))
        check_combos(setup, "Speech voice", problems)
        check_combos(setup, "Serial port 1 device", problems)
        key("Escape")
        pump(1)
        focus = last_focus()
        if focus is None or frame_of(focus) is None or not is_main(frame_of(focus).name):
            problems.append("after Setup closed the keyboard is not in the main window (%s)"
                            % (focus.name if focus else "nothing has the focus"))

# Timers: Space on the first cell, then the value and Enter at once, as a fast typist does:
# every key reaches the keypad, which says what it is for as it opens.
key("ctrl+3")
timers = wait_for(lambda n: role(n) == "dialog" and "Timers" in n.name, 20)
if timers is None:
    problems.append("the Timers window did not open by its shortcut")
else:
    pump(1)  # the window is there; now the owner types
    del heard[:]
    subprocess.run(["xdotool", "key", "--delay", "12", "space", "1", "7", "0", "Return"],
                   check=False, timeout=20)
    pump(2)
    cell = find(timers, lambda n: role(n) == "push button" and
                n.name.startswith("Repeater Time-Out Timer"))
    if cell is None or cell.description != "170":
        problems.append("Space and 170 Enter typed at once left the timer at %r"
                        % (cell.description if cell else None))
    opened = [name for kind, r, name, _, _ in heard if kind.startswith("window:activate")]
    if not any("keypad: Repeater Time-Out Timer" in name for name in opened):
        problems.append("the keypad did not say what it is for as it opened (%s)" % opened)
    key("Escape")  # Timers closes, keeping the new value
    pump(1)

# The CW window: each courtesy beep's choice is heard, and heard again when it changes.
key("ctrl+5")
cw = wait_for(lambda n: role(n) == "dialog" and "CW Message" in n.name, 20)
if cw is None:
    problems.append("the CW window did not open by its shortcut")
else:
    combos = check_combos(cw, "Courtesy beep: ", problems)
    if len(combos) != 4:
        problems.append("the CW window has %d courtesy beep combo boxes, not 4" % len(combos))
    if combos:
        combos[0].queryComponent().grabFocus()
        pump(0.5)
        before = text_of(combos[0])
        del heard[:]
        key("Down")
        pump(1)
        after = text_of(combos[0])
        said = [data for kind, _, _, data, source in heard
                if kind.startswith("object:text-changed:insert") and source == combos[0]]
        if after == before or after not in said:
            problems.append("Down on %s: %r became %r, heard %r" % (combos[0].name, before,
                                                                    after, said))
    key("Escape")
    pump(1)

# An upload to the simulator: the keyboard stands on the status text, and each step is heard.
del heard[:]
key("ctrl+u")
done = wait_for(lambda n: role(n) in ("dialog", "alert") and "Serial Upload" in n.name, 90)
status_heard = [data for kind, r, _, data, _ in heard
                if kind.startswith("object:text-changed:insert") and r == "status bar"]
for step in ("Attempting to open Serial Port 1", "Sending SOH...awaiting ACK return",
             "Uploading Packet 1", "Uploading Packet 17", "Upload Checksum Compare OK"):
    if step not in status_heard:
        problems.append("the upload's step %r was not heard (heard: %s)"
                        % (step, " | ".join(x or "" for x in status_heard)))
# Each change is heard with its own new text, not the one before it (one change late, the
# first step would be whatever the status said before the upload).
if status_heard[:1] != ["Preparing for data upload"]:
    problems.append("the first step heard was %r, not 'Preparing for data upload'"
                    % (status_heard[:1] or [None])[0])
if not any(r == "status bar" for kind, r, _, _, _ in heard if "focus" in kind):
    problems.append("the keyboard did not stand on the status text during the upload")
if done is None:
    problems.append("the upload's closing message did not appear")
else:
    key("Return")
    pump(1)
    focus = last_focus()
    if focus is None or frame_of(focus) is None or not is_main(frame_of(focus).name):
        problems.append("after the upload the keyboard is not in the main window")

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("the editor's windows are on the accessibility bus with their names")
sys.exit(0)
