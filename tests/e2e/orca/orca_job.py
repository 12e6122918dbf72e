#!/usr/bin/python3
# The owner's whole job, by keyboard, checked by what Orca says. Each step is a row: the keys
# pressed, the words Orca must say, and the words it must not. Run by orca-job.sh inside a
# private X server and D-Bus session, with Orca, the editor and the controller simulator.
# With KEYS on the command line it only presses them and prints what was said (to learn what a
# new step says).
import os
import re
import signal
import subprocess
import sys
import time

LOG = os.environ["ORCA_SPEECH_LOG"]
SPOKEN = re.compile(r"^SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


def spoken():
    """Everything Orca sent to speech so far, an utterance per item."""
    try:
        with open(LOG, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    said = []
    for line in lines:
        m = SPOKEN.match(line)
        if m:
            said.append(m.group(1).strip())
    return said


def press(keys):
    """Presses keys: a key name for xdotool ("ctrl+s", "Down"), "alt+x" with Alt held down
    the while (Qt's menu bar misses xdotool's quick Alt), "type:TEXT", "wait:SECONDS", or
    "simulator:STOP" and "simulator:CONT" (the controller stops answering, and again)."""
    for k in keys:
        if k.startswith("simulator:"):
            os.kill(int(os.environ["RPX410_SIMULATOR_PID"]), getattr(signal, "SIG" + k[10:]))
        elif k.startswith("wait:"):
            time.sleep(float(k[5:]))
        elif k.startswith("type:"):
            subprocess.run(["xdotool", "type", "--delay", "120", k[5:]], check=False)
        elif re.fullmatch(r"alt\+\w", k):
            subprocess.run(["xdotool", "keydown", "alt"], check=False)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", k[4:]], check=False)
            time.sleep(0.2)
            subprocess.run(["xdotool", "keyup", "alt"], check=False)
        else:
            subprocess.run(["xdotool", "key", k], check=False)
        time.sleep(0.6)


def wait_for_speech(start, expect, seconds):
    end = time.time() + seconds
    while time.time() < end:
        said = " | ".join(spoken()[start:])
        if all(e in said for e in expect):
            return
        time.sleep(0.2)


def explore(keys):
    wait_for_speech(0, ["RPX-410 Repeater Controller Editor"], 30)
    time.sleep(2)
    for k in keys:
        start = len(spoken())
        press([k])
        time.sleep(2.5)
        print("%-12s %s" % (k, " | ".join(spoken()[start:])))
    return 0


# The words of each window's help that only its first announcement holds.
TIMERS_HELP = "timer window displays the current settings"
VOICE_HELP = "The controller supports 12 voice messages"
CW_HELP = "CW Message Memory space is provided"

# Each step of the job: what it is, the keys, the words Orca must say (in any order, each a
# part of what was said), the words it must not say, and how long the step may take.
STEPS = [
    ("the editor starts with its file", [],
     ["RPX-410 Repeater Controller Editor - site.410 frame"], [], 40),
    ("Setup opens, and Escape closes it", ["ctrl+1"], ["RPX-410 Setup dialog"], [], 10),
    ("back in the main window", ["Escape"], ["site.410 frame"], [], 10),
    ("the Open dialog opens", ["ctrl+o"], ["Open dialog", "File name"], [], 20),
    # Escape closes the list of completions the name field offers (Return in it confuses
    # Orca for half a minute), and Return opens the file.
    ("another file opened says which", ["wait:1", "type:~/other.410", "wait:2", "Escape",
                                        "Return"],
     ["Opened other.410", "other.410 frame"], [], 20),
    ("Timers opens with its help and its first cell", ["ctrl+3"],
     ["RPX-410 Timers dialog", TIMERS_HELP, "Repeater Time-Out Timer, seconds push button",
      "180"], [], 15),
    ("the keypad says what it enters", ["space"],
     ["Entering Repeater Time-Out Timer: whole seconds, 1 to 1800, or empty", "Entry: 180"],
     [], 10),
    ("each key says the entry", ["wait:1", "type:24"], ["Entry: 2", "Entry: 24"], [], 10),
    ("Backspace says the entry", ["BackSpace"], ["Entry: 2"], [], 10),
    ("and the next key", ["type:5"], ["Entry: 25"], [], 10),
    ("Enter stores it, and the help is not read again", ["Return"],
     ["RPX-410 Timers dialog", "Repeater Time-Out Timer, seconds push button", "25"],
     [TIMERS_HELP], 10),
    ("the title marks the change", ["Escape"], ["other.410* frame"], [], 10),
    ("Undo names the field", ["ctrl+z"], ["Undone: Repeater Time-Out Timer"], [], 10),
    ("Redo names the field", ["ctrl+y"], ["Redone: Repeater Time-Out Timer"], [], 10),
    ("the CW window opens with its help", ["ctrl+5"],
     ["RPX-410 CW Message and Courtesy Beep dialog", CW_HELP], [], 15),
    ("the CW message can be read", ["Tab"], ["CW message: RPX410/R"], [], 10),
    ("Clear says the message is empty", ["Tab", "space"], ["Cleared. CW message: empty"], [],
     10),
    ("a character added says the message", ["shift+Tab", "shift+Tab", "shift+Tab", "Home",
                                            "space"],
     ["CW characters", "Added 0. CW message: 0"], [], 15),
    ("a courtesy beep changed with Down is said",
     ["Tab", "Tab", "Tab", "Tab", "Tab", "wait:1", "Down"],
     ["Repeater when not Linked combo box", "1000 - 800"], [], 15),
    ("OK keeps the CW window's changes", ["Return"], ["other.410* frame"], [], 10),
    ("Voice Messages opens with its help and the words of each message", ["ctrl+6"],
     ["RPX-410 Voice Messages dialog", VOICE_HELP,
      "Message 1, Repeater ID Message push button", "Rpx 4 Hundred 10 Repeater, about"],
     [], 15),
    ("the word dialog opens", ["space"], ["Voice Synthesizer Editor Dialog Box dialog"], [],
     10),
    ("Clear in the word dialog", ["wait:1", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"],
     ["Cleared. Message 1: no words"], [], 15),
    ("a word added says the message and its length",
     ["Tab", "Home", "Return"],
     ["Added", "Message 1:", ", about"], [], 15),
    ("Enter on a button is OK, and the help is not read again", ["Tab", "Return"],
     ["RPX-410 Voice Messages dialog", "Message 1, Repeater ID Message push button"],
     [VOICE_HELP], 10),
    ("back in the main window, changed", ["Escape"], ["other.410* frame"], [], 10),
    ("Save names the file", ["ctrl+s"], ["Saved other.410"], [], 10),
    ("an upload says its steps, some packets and the result", ["ctrl+u"],
     ["Sending SOH...awaiting ACK return", "ACK received and verified",
      "Uploading Packet 1 of 17", "Uploading Packet 9 of 17", "Uploading Packet 17 of 17",
      "Upload Checksum Compare OK", "Serial Data Upload Completed with no errors"],
     ["Uploading Packet 3 of 17", "Uploading Packet 8 of 17"], 60),
    ("the result is closed", ["Return"], ["other.410 frame"], [], 10),
    ("Escape stops an upload and says what the controller needs",
     ["ctrl+u", "wait:6", "Escape"],
     ["Upload stopped at packet", "still in programming mode"], [], 30),
    ("the stop's message is closed", ["Return", "wait:3"], ["other.410 frame"], [], 10),
    ("a failed upload says why, and that details exist",
     ["simulator:STOP", "ctrl+u"],
     ["ACK not received", "Serial Data Upload Fail. No ACK received.",
      "Details are available"], [], 60),
    ("the details take the keyboard", ["Tab", "space"],
     ["Details read only text", "Step: the start of the upload (SOH)"], [], 10),
    ("the details close", ["simulator:CONT", "Escape"], ["other.410 frame"], [], 10),
    ("Upload History says its summary", ["alt+f", "s"],
     ["RPX-410 Upload History dialog", "3 upload(s), newest first"], [], 15),
    ("the list says its current row", ["Tab", "Tab", "Tab", "Tab"], ["FAILED at"], [], 15),
    ("back in the main window, saved", ["Escape"], ["other.410 frame"], [], 10),
    ("Check says its summary", ["alt+f", "n"],
     ["RPX-410 Configuration Check dialog", "No problems found."], [], 15),
    ("back in the main window once more", ["Escape"], ["other.410 frame"], [], 10),
    ("the guide can be read line by line", ["F1"],
     ["RPX-410 User Guide dialog", "User guide read only text", "The main window"], [], 15),
    ("Down reads the next line", ["Down"], ["toolbar"], [], 10),
]


def run_job():
    problems = []
    for name, keys, expect, absent, seconds in STEPS:
        start = len(spoken())
        press(keys)
        wait_for_speech(start, expect, seconds)
        time.sleep(1.0)  # what follows the awaited words belongs to this step too
        said = spoken()[start:]
        heard = " | ".join(said)
        missing = [e for e in expect if e not in heard]
        repeated = [a for a in absent if a in heard]
        status = "ok" if not missing and not repeated else "FAILED"
        print("%-6s %s\n       keys: %s\n       said: %s" % (status, name, " ".join(keys), heard))
        if missing:
            problems.append("%s: not said: %s" % (name, missing))
        if repeated:
            problems.append("%s: said, and must not be: %s" % (name, repeated))
    # No window's long description twice in a row: each long text (a window's help) is said
    # once, as its window opens.
    long_texts = [u for u in spoken() if len(u.split()) > 25]
    for text in set(long_texts):
        if long_texts.count(text) > 1:
            problems.append("said %d times: %s..." % (long_texts.count(text), text[:80]))
    words = sum(len(u.split()) for u in spoken())
    print("Orca said %d words in %d utterances." % (words, len(spoken())))
    for p in problems:
        print("PROBLEM: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.exit(explore(sys.argv[1:]))
    sys.exit(run_job())
