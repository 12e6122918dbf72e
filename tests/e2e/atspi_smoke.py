#!/usr/bin/python3
# What a screen reader sees of the editor, over the real AT-SPI bus: the main window and its
# menus by name, the upload progress named, and Setup, opened through the Controller menu's
# shortcut, with its controls named as a person would say them.
# Run by atspi-smoke.sh inside a private X server and D-Bus session. Exit 77: skipped.
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("skipped: python3-pyatspi is not installed")
    sys.exit(77)

TITLE = "RPX-410 Repeater Controller Editor"


def find(root, pred, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if pred(root):
            return root
        for i in range(root.childCount):
            hit = find(root.getChildAtIndex(i), pred, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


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


main = wait_for(lambda n: role(n) == "frame" and n.name == TITLE, 30)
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
    subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE, "windowfocus", "--sync",
                    "key", "ctrl+1"], check=False, timeout=20)
    setup = wait_for(lambda n: role(n) in ("dialog", "frame") and n.name == "RPX-410 Setup", 20)
    if setup is None:
        problems.append("Setup did not open through its menu item")
    else:
        for want, kind in (("CW speed", "spin button"), ("Serial port 1 device", "combo box"),
                           ("Load Editor With Default Values", "push button")):
            if find(setup, lambda n: role(n) == kind and n.name == want) is None:
                problems.append("Setup has no %s named %s" % (kind, want))

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("the editor's windows are on the accessibility bus with their names")
sys.exit(0)
