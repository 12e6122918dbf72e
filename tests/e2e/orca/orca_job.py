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


# The words of each window's help, which Shift+F1 reads and opening the window does not.
TIMERS_HELP = "timer window displays the current settings"
VOICE_HELP = "The controller supports 12 voice messages"
CW_HELP = "CW Message Memory space is provided"
# What each window says it is for as it opens.
TIMERS_PURPOSE = "Timers: Space on a timer enters it."
VOICE_PURPOSE = "Voice messages: Space on a message builds it word by word."
CW_PURPOSE = "CW identification and courtesy beeps: Clear, then Enter on each character."
WHERE_HELP = "Help: Shift+F1; guide: F1."

# Each step of the job: what it is, the keys, the words Orca must say (in any order, each a
# part of what was said), the words it must not say, and how long the step may take. Where a
# step expects "Added W." (a word or a character added), no other item is said to be added.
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
    ("Timers opens saying what it is for, and its first cell", ["ctrl+3"],
     ["RPX-410 Timers dialog", TIMERS_PURPOSE, WHERE_HELP,
      "Repeater Time-Out Timer, seconds push button", "180"], [TIMERS_HELP], 15),
    ("Shift+F1 reads the window's whole help", ["shift+F1"], [TIMERS_HELP, "By keyboard"], [],
     15),
    ("the keypad says what it enters", ["space"],
     ["keypad: Repeater Time-Out Timer", "whole seconds, 1 to 1800, or empty", "Entry: 180"],
     [], 10),
    ("each key says the entry", ["wait:1", "type:24"], ["Entry: 2", "Entry: 24"], [], 10),
    ("Backspace says the entry", ["BackSpace"], ["Entry: 2"], [], 10),
    ("and the next key", ["type:5"], ["Entry: 25"], [], 10),
    ("Enter stores it, and the window is not read again", ["Return"],
     ["RPX-410 Timers dialog", "Repeater Time-Out Timer, seconds push button", "25"],
     [TIMERS_HELP, TIMERS_PURPOSE], 10),
    ("the title marks the change", ["Escape"], ["other.410* frame"], [], 10),
    ("Undo names the field", ["ctrl+z"], ["Undone: Repeater Time-Out Timer"], [], 10),
    ("Redo names the field", ["ctrl+y"], ["Redone: Repeater Time-Out Timer"], [], 10),
    # Where the help is was said by the first window; the count and the time on air as one.
    ("the CW window opens saying what it is for", ["ctrl+5"],
     ["RPX-410 CW Message and Courtesy Beep dialog", CW_PURPOSE,
      "CW Buffer Size = 8 characters, sent in 7.0 s at 20 WPM"],
     [CW_HELP, WHERE_HELP, "CW Buffer Size = CW Buffer Size"], 15),
    ("the CW message can be read", ["Tab"], ["CW message: RPX410/R"], [], 10),
    ("Clear says the message is empty, and the keyboard goes to the characters",
     ["Tab", "space"], ["Cleared. CW message: empty", "CW characters"], [], 10),
    ("a character by its letter and Enter", ["type:k", "Return"],
     ["K.", "Added K. CW message: K"], [], 15),
    ("a character by Down and Space", ["Down", "space"], ["L.", "Added L. CW message: KL"],
     [], 15),
    ("Backspace says the character taken away", ["BackSpace"],
     ["Removed L. CW message: K"], [], 10),
    ("a courtesy beep changed with Down is said",
     ["Tab", "Tab", "Tab", "Tab", "Tab", "wait:1", "Down"],
     ["Repeater when not Linked combo box", "1000 - 800"], [], 15),
    ("OK keeps the CW window's changes", ["Return"], ["other.410* frame"], [], 10),
    ("Escape in the CW window says what it did not keep",
     ["ctrl+5", "Tab", "Tab", "space", "type:x", "Return", "Escape"],
     ["Added X. CW message: X", "CW message not changed", "other.410* frame"], [], 20),
    ("Voice Messages opens saying what it is for, and the words of each message", ["ctrl+6"],
     ["RPX-410 Voice Messages dialog", VOICE_PURPOSE,
      "Message 1, Repeater ID Message push button", "Rpx 4 Hundred 10 Repeater, about"],
     [VOICE_HELP], 15),
    ("the word dialog opens", ["space"], ["Voice Synthesizer Editor Dialog Box dialog"], [],
     10),
    ("Clear in the word dialog, and the keyboard goes to Find a word",
     ["wait:1", "shift+Tab", "shift+Tab", "space"],
     ["Cleared. Message 1: no words", "Find a word"], [], 15),
    ("a word by Find a word and Enter", ["type:hun", "Return"],
     ["Hundred, 2 found", "Added Hundred. Message 1: Hundred, about"], [], 15),
    ("typing and Down in the found words say the word Enter adds",
     ["type:1", "Down", "Down", "Return"],
     ["1, 15 found", "10, 6 of 15", "11, 7 of 15", "Added 11. Message 1: Hundred 11, about"],
     ["Again", "Alert", "Advise", "All words"], 20),
    ("type-ahead and Space in a list", ["Tab", "type:9", "space"],
     ["All words", "9.", "Added 9. Message 1: Hundred 11 9, about"], [], 15),
    ("Backspace in the list says the word taken away", ["BackSpace"],
     ["Removed 9. Message 1: Hundred 11, about"], [], 10),
    ("Find a word gives the word itself first", ["shift+Tab", "type:r", "Return"],
     ["R, 96 found", "Added R. Message 1: Hundred 11 R, about"], ["Rpx,"], 15),
    ("Backspace in Find a word with nothing typed takes the word away", ["BackSpace"],
     ["Removed R. Message 1: Hundred 11, about"], [], 10),
    ("Ctrl+Enter is OK, and the window is not read again", ["ctrl+Return"],
     ["RPX-410 Voice Messages dialog", "Message 1, Repeater ID Message push button"],
     [VOICE_HELP, VOICE_PURPOSE], 10),
    ("back in the main window, changed", ["Escape"], ["other.410* frame"], [], 10),
    ("Save names the file", ["ctrl+s"], ["Saved other.410"], [], 10),
    ("an upload says its start, a step now and then, and its result once", ["ctrl+u"],
     ["Preparing for data upload", "Uploading Packet",
      "Serial Data Upload Completed with no errors"],
     ["Upload Checksum Compare OK"], 60),
    ("the result is closed", ["Return"], ["other.410 frame"], [], 10),
    ("Escape stops an upload and says what the controller needs, once",
     ["ctrl+u", "wait:6", "Escape"],
     ["Upload stopped at packet", "still in programming mode"], [], 30),
    ("the stop's message is closed", ["Return", "wait:3"], ["other.410 frame"], [], 10),
    ("a failed upload says why, and that details exist",
     ["simulator:STOP", "ctrl+u"],
     ["Serial Data Upload Fail. No ACK received.", "Details are available"], [], 60),
    ("the details take the keyboard", ["Tab", "space"],
     ["Details read only text", "Step: the start of the upload (SOH)"], [], 10),
    ("the details close", ["simulator:CONT", "Escape"], ["other.410 frame"], [], 10),
    ("Upload History opens by its key and says its summary", ["ctrl+h"],
     ["RPX-410 Upload History dialog", "3 upload(s), newest first"], [], 15),
    ("the list says its current row", ["Tab", "Tab", "Tab", "Tab"], ["FAILED at"], [], 15),
    ("a completed upload says so", ["Down", "Down"], ["Completed: "], [], 10),
    ("back in the main window, saved", ["Escape"], ["other.410 frame"], [], 10),
    ("Check opens by its key and says its summary", ["ctrl+k"],
     ["RPX-410 Configuration Check dialog", "No problems found."], [], 15),
    ("back in the main window once more", ["Escape"], ["other.410 frame"], [], 10),
    ("a menu item says its key", ["alt+f", "Down", "Down"],
     ["Check Configuration...", "Ctrl+K"], [], 10),
    ("the menu closes", ["Escape", "Escape", "wait:1"], [], [], 5),
    ("the guide can be read line by line", ["F1"],
     ["RPX-410 User Guide dialog", "User guide read only text", "The main window"], [], 15),
    ("Down reads the next line", ["Down"], ["toolbar"], [], 10),
]

# How many times at most a text may be said in a step: the upload's steps at a pace, its
# outcome once.
AT_MOST = {
    "an upload says its start, a step now and then, and its result once":
        {"Uploading Packet": 4, "Serial Data Upload Completed with no errors": 1},
    "Escape stops an upload and says what the controller needs, once":
        {"Upload stopped at packet": 1},
}

ADDED = re.compile(r"(Added|Removed) (\S+)\. ")


def step_problems(name, expect, absent, said):
    heard = " | ".join(said)
    problems = []
    missing = [e for e in expect if e not in heard]
    if missing:
        problems.append("%s: not said: %s" % (name, missing))
    repeated = [a for a in absent if a in heard]
    if repeated:
        problems.append("%s: said, and must not be: %s" % (name, repeated))
    for text, most in AT_MOST.get(name, {}).items():
        times = sum(u.count(text) for u in said)
        if times > most:
            problems.append("%s: %r said %d times (at most %d)" % (name, text, times, most))
    # Only the item expected is said to be added or taken away: never another item's name.
    wanted = {m.group(0) for e in expect for m in ADDED.finditer(e + " ")}
    if wanted:
        others = {m.group(0) for u in said for m in ADDED.finditer(u + " ")} - wanted
        if others:
            problems.append("%s: another item said: %s" % (name, sorted(others)))
    return problems


def run_job():
    problems = []
    for name, keys, expect, absent, seconds in STEPS:
        start = len(spoken())
        press(keys)
        wait_for_speech(start, expect, seconds)
        time.sleep(1.0)  # what follows the awaited words belongs to this step too
        said = spoken()[start:]
        found = step_problems(name, expect, absent, said)
        status = "ok" if not found else "FAILED"
        print("%-6s %s\n       keys: %s\n       said: %s" % (status, name, " ".join(keys),
                                                            " | ".join(said)))
        problems += found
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


# A whole day's job as an owner who has read the guide does it, by the shortest keys: each step
# with what must be heard of its outcome. Run with --day (the benchmark), on site.410.
DAY = [
    ("Timers", ["ctrl+3"], ["Timers dialog", TIMERS_PURPOSE]),
    ("a long timer typed on the keypad", ["space", "type:25", "Return"],
     ["Entry: 25", "Repeater Time-Out Timer"]),
    ("back to the main window", ["Escape"], ["site.410*"]),
    ("Control Codes", ["ctrl+2"], ["Control Codes dialog"]),
    ("a code typed on the keypad", ["space", "type:123", "Return"], ["Entry: 123"]),
    ("back to the main window", ["Escape"], ["site.410*"]),
    ("Voice Messages", ["ctrl+6"], ["Voice Messages dialog", VOICE_PURPOSE]),
    ("the first message's word dialog", ["space"], ["Voice Synthesizer Editor"]),
    ("Clear", ["shift+Tab", "shift+Tab", "space"], ["Cleared. Message 1: no words"]),
    ("a word found and added", ["type:rep", "Return"], ["Added Repeat. Message 1: Repeat"]),
    ("a word chosen among those found", ["type:1", "Down", "Return"],
     ["10, 6 of 15", "Added 10. Message 1: Repeat 10"]),
    ("OK from the search field", ["ctrl+Return"], ["Repeat 10, about"]),
    ("the second message's word dialog", ["Down", "space"], ["Voice Synthesizer Editor"]),
    ("the cursor moved into the message", ["Tab", "Left"], ["New words go after"]),
    ("a word inserted there", ["Tab", "type:now", "Return"], ["Added Now. Message 2"]),
    ("OK", ["ctrl+Return"], ["Now"]),
    ("back to the main window", ["Escape"], ["site.410*"]),
    ("the CW window", ["ctrl+5"], ["CW Message and Courtesy Beep dialog", CW_PURPOSE]),
    ("Clear", ["Tab", "Tab", "space"], ["Cleared. CW message: empty"]),
    ("the identification typed letter by letter",
     ["type:w", "Return", "type:1", "Return", "type:a", "Return", "type:w", "Return"],
     ["Added W. CW message: W1AW"]),
    ("a courtesy beep changed with Down", ["Tab", "Tab", "Tab", "Tab", "Tab", "Down"],
     ["1000 - 800"]),
    ("OK", ["Return"], ["site.410*"]),
    ("Save", ["ctrl+s"], ["Saved site.410"]),
    ("Check", ["ctrl+k"], ["Configuration Check dialog"]),
    ("back to the main window", ["Escape"], ["site.410"]),
    ("an upload", ["ctrl+u"], ["Serial Data Upload Completed with no errors"]),
    ("its message closed", ["Return"], ["site.410"]),
    ("a second upload, stopped", ["ctrl+u", "wait:6", "Escape"],
     ["Upload stopped at packet"]),
    ("its message closed", ["Return", "wait:2"], ["site.410"]),
    ("Undo", ["ctrl+z"], ["Undone: CW Message and Courtesy Beeps"]),
    ("Upload History", ["ctrl+h"], ["2 upload(s), newest first", "STOPPED"]),
    ("back to the main window", ["Escape"], ["site.410*"]),
    ("Exit, which asks about the change undone", ["ctrl+q"], ["Do you want to save any changes?"]),
    ("No: the editor ends", ["n"], []),
]

ECHO = {"left control", "left shift", "left alt", "tab", "space", "return", "escape",
        "backspace", "down", "up", "page down", "page up", "home", "end", "left", "right",
        "shift", "control", "alt"}


def is_echo(utterance):
    """Orca's echo of a key pressed (its name, or the character typed)."""
    u = utterance.strip().rstrip(".").lower()
    return u in ECHO or len(u) == 1


def run_day():
    wait_for_speech(0, ["site.410 frame"], 40)
    time.sleep(2)
    keys = words = twice = 0
    unheard = []
    for name, step_keys, outcome in DAY:
        start = len(spoken())
        press(step_keys)
        wait_for_speech(start, outcome, 60)
        time.sleep(1.0)
        said = [u for u in spoken()[start:] if not is_echo(u)]
        keys += sum(len(k) - 5 if k.startswith("type:") else 1 for k in step_keys
                    if not k.startswith(("wait:", "simulator:")))
        step_words = sum(len(u.split()) for u in said)
        words += step_words
        seen = []
        for u in said:
            if any(u in earlier for earlier in seen):
                twice += len(u.split())
            seen.append(u)
        heard = " | ".join(said)
        missing = [o for o in outcome if o not in heard]
        if missing:
            unheard.append(name)
        print("%-7s %3d words  %s\n        %s" % ("UNHEARD" if missing else "ok", step_words,
                                                 name, heard))
    print("Keys pressed:                 %d (goal: at most 80)" % keys)
    print("Words spoken (no key echo):   %d (goal: at most 500)" % words)
    print("Words said twice in a step:   %d" % twice)
    print("Steps whose outcome was not said: %d%s" % (len(unheard),
                                                     (": " + "; ".join(unheard)) if unheard else ""))
    return 0 if keys <= 80 and words <= 500 and not unheard else 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--day"]:
        sys.exit(run_day())
    if len(sys.argv) > 1:
        sys.exit(explore(sys.argv[1:]))
    sys.exit(run_job())
