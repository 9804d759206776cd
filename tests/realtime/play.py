#!/usr/bin/env python3
"""Plays game.json in the window, typing with xdotool, and reads the screen from the program's own
frame trace (a FIFO it writes to), which it keeps in a file for timeline.py.

Usage: play.py GAME_JSON TRACE_FIFO TRACE_COPY
Waits for the screens through the trace, never by polling; exits 1 when a screen does not come.
"""
import json
import re
import subprocess
import sys
import threading
import time

SCREEN_LIMIT_S = 90  # the longest any screen of the game can take to come (a race, the ruin)
XDOTOOL_KEYS = {"space": "space", "enter": "Return", "esc": "Escape"}


class Screen:
    """The last screen the program showed, kept up to date from its trace."""

    def __init__(self, fifo, copy):
        self.text = ""
        self.texts = []  # every text shown, in order
        self.ended = False
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.follow, args=(fifo, copy), daemon=True)
        self.thread.start()

    def follow(self, fifo, copy):
        with open(fifo, encoding="utf-8") as trace, open(copy, "w", encoding="utf-8") as out:
            for line in trace:
                out.write(line)
                fields = line.rstrip("\n").split("\t")
                if len(fields) > 2:
                    with self.changed:
                        self.text = "\n".join(fields[2:])
                        self.texts.append(self.text)
                        self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def shown(self):
        """How many texts have shown so far: a mark for until()."""
        with self.changed:
            return len(self.texts)

    def until(self, texts, since):
        """The first of `texts` on a screen shown since the mark `since`, once one shows; None when
        the program ended first."""
        def found():
            return next((t for text in self.texts[since:] for t in texts if t in text), None)
        with self.changed:
            self.changed.wait_for(lambda: found() or self.ended, timeout=SCREEN_LIMIT_S)
            return found()


def cash(text, name):
    match = re.search(re.escape(name) + r" \$ (\d+)", text)
    if not match:
        raise SystemExit(f"play: no cash for {name} on the screen:\n{text}")
    return match.group(1)


def play(steps, screen, since=0):
    """Plays `steps`, each on a screen shown after the keys of the one before; returns the mark
    taken before the last keys."""
    for step in steps:
        if "repeat" in step:
            while screen.until([step["repeat"][0]["until"][0], step["until"]], since) != step["until"]:
                since = play(step["repeat"], screen, since)
            continue
        seen = screen.until(step["until"], since)
        if not seen:
            raise SystemExit(f"play: waited {SCREEN_LIMIT_S} s for {step['until']}; the screen was:\n{screen.text}")
        time.sleep(step.get("after", 0))
        text = step.get("type", "")
        text = re.sub(r"\{cash (\w+)\}", lambda m: cash(screen.text, m.group(1)), text)
        since = screen.shown()
        if text:
            subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
        for key in step.get("keys", []):
            subprocess.run(["xdotool", "key", XDOTOOL_KEYS.get(key, key)], check=True)
    return since


def main(argv):
    game = json.load(open(argv[1]))
    screen = Screen(argv[2], argv[3])
    play(game["steps"], screen)
    screen.thread.join(timeout=SCREEN_LIMIT_S)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
