#!/usr/bin/python3
# Starts the system's Orca with its debug output cut down to what it sends to speech: each
# "SPEECH OUTPUT: '...'" line (its text on one line), written to the file given and flushed at once. Orca's full debug
# log is buffered and slows it so much that announcements are lost.
# Usage: speak-log-orca.py LOG-FILE PREFS-FOLDER
import sys

from orca import debug

log = open(sys.argv[1], "w", buffering=1)


def println(level, text="", timestamp=False):
    if isinstance(text, str) and text.startswith("SPEECH OUTPUT:"):
        # One line per utterance, whatever lines the text had.
        log.write(" ".join(text.split()) + "\n")


debug.println = println
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF

from orca import orca  # noqa: E402  (after the debug output is redirected)

manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
