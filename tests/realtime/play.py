#!/usr/bin/env python3
"""Plays game.json in the window, typing with xdotool, or with --tmux in a tmux pane, typing with
send-keys; reads the screen from the program's own frame trace (a FIFO it writes to), which it
keeps in a file for timeline.py.

Usage: play.py GAME_JSON TRACE_FIFO TRACE_COPY [--tmux SOCKET PANE]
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
TMUX_KEYS = {"space": "Space", "enter": "Enter", "esc": "Escape"}
TYPING_DELAY_S = 0.08  # between the characters of a typed text


class Xdotool:
    """Types into the window that has the focus."""

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", str(int(TYPING_DELAY_S * 1000)), text], check=True)

    def key(self, key):
        subprocess.run(["xdotool", "key", XDOTOOL_KEYS.get(key, key)], check=True)


class Tmux:
    """Types into a tmux pane, a character at a time as a person would."""

    def __init__(self, socket, pane):
        self.command = ["tmux", "-L", socket, "send-keys", "-t", pane]

    def type(self, text):
        for i, character in enumerate(text):
            if i:
                time.sleep(TYPING_DELAY_S)
            subprocess.run(self.command + ["-l", "--", character], check=True)

    def key(self, key):
        subprocess.run(self.command + [TMUX_KEYS.get(key, key)], check=True)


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


def play(steps, screen, keyboard, since=0):
    """Plays `steps`, each on a screen shown after the keys of the one before; returns the mark
    taken before the last keys."""
    for step in steps:
        if "repeat" in step:
            while screen.until([step["repeat"][0]["until"][0], step["until"]], since) != step["until"]:
                since = play(step["repeat"], screen, keyboard, since)
            continue
        seen = screen.until(step["until"], since)
        if not seen:
            raise SystemExit(f"play: waited {SCREEN_LIMIT_S} s for {step['until']}; the screen was:\n{screen.text}")
        time.sleep(step.get("after", 0))
        text = step.get("type", "")
        text = re.sub(r"\{cash (\w+)\}", lambda m: cash(screen.text, m.group(1)), text)
        since = screen.shown()
        if text:
            keyboard.type(text)
        for key in step.get("keys", []):
            keyboard.key(key)
    return since


def main(argv):
    game = json.load(open(argv[1]))
    keyboard = Tmux(*argv[argv.index("--tmux") + 1:][:2]) if "--tmux" in argv else Xdotool()
    screen = Screen(argv[2], argv[3])
    play(game["steps"], screen, keyboard)
    screen.thread.join(timeout=SCREEN_LIMIT_S)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
