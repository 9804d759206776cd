#!/usr/bin/env python3
"""The terminal front end's figures, measured on a pseudo-terminal of 80 x 25 that this script
plays the terminal on (it answers the program's questions as xterm does: a cell of 6 x 13 pixels,
and, with --sixel, sixel in its device attributes).

  scripts/terminal_figures.py [--runs N] [--sixel] [--startup] PROGRAM

- start-up: from the fork to the first full screen written (the program's ZR_REPORT_FIRST_FRAME,
  on a standard error of its own); --startup measures only this;
- idle at the main menu: the share of one core (utime+stime from /proc/PID/stat) and the bytes
  written a second, over 5 s from 1 s after the menu showed;
- a key's latency: from the write of a key at a line input (a digit, then Backspace, 10 times
  each) to the first byte of its echo;
- a race frame: the bytes of each write burst of the race (bursts 0.4 s apart), and of the first
  one, which holds the whole picture.
Medians over the runs (the machine is shared and noisy). Each figure is printed as name=value.
"""
import argparse, fcntl, os, pty, re, select, signal, statistics, struct, sys, tempfile, termios, time

TICK = os.sysconf("SC_CLK_TCK")


class Terminal:
    def __init__(self, program, sixel):
        self.sixel = sixel
        # The program holds what it writes to a standard error on the terminal until it gives the
        # terminal back.
        self.errors = tempfile.TemporaryFile()
        self.started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            os.dup2(self.errors.fileno(), 2)
            os.environ.update({"TERM": "xterm-256color", "COLORTERM": "truecolor", "ZR_REPORT_FIRST_FRAME": "1"})
            os.execv(program, [program, "--terminal"] + ([] if sixel else ["--terminal-graphics=blocks"]))
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 325, 480))
        self.output = bytearray()
        self.bursts = []  # (time, bytes) of every read
        self.first_frame = None

    def pump(self, seconds):
        """Reads what the program writes for `seconds`, answering its questions."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            now = time.monotonic()
            self.bursts.append((now, len(data)))
            self.output += data
            if b"\x1b[16t" in data:
                os.write(self.fd, b"\x1b[6;13;6t")
            if b"\x1b[c" in data:
                os.write(self.fd, b"\x1b[?62;4;22c" if self.sixel else b"\x1b[?62;22c")

    def wait_for(self, text, limit=20):
        end = time.monotonic() + limit
        start = len(self.output)
        while time.monotonic() < end:
            self.pump(0.02)
            if text.encode() in self.output[start:] or text.encode() in self.output[-4000:]:
                return True
        raise SystemExit(f"terminal_figures: no \"{text}\" within {limit} s")

    def key(self, data):
        os.write(self.fd, data.encode())

    def cpu_seconds(self):
        fields = open(f"/proc/{self.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


def run(program, sixel, startup_only):
    figures = {}
    term = Terminal(program, sixel)
    # Start-up: the program's own report of its first full screen, against the wall clock at the
    # fork.
    wall_at_fork = time.time() - (time.monotonic() - term.started)
    term.wait_for("Premi un tasto per iniziare.")
    term.errors.seek(0)
    match = re.search(rb"first frame at (\d+)", term.errors.read())
    if match:
        figures["startup_ms"] = (int(match.group(1)) / 1e6 - wall_at_fork) * 1000
    if startup_only:
        term.close()
        return figures
    term.key(" ")
    term.wait_for("per giocare")
    term.pump(1.0)
    # Idle at the menu.
    cpu0, bytes0 = term.cpu_seconds(), len(term.output)
    term.pump(5.0)
    figures["menu_cpu_percent"] = (term.cpu_seconds() - cpu0) / 5.0 * 100
    figures["menu_bytes_per_s"] = (len(term.output) - bytes0) / 5.0
    # Key latency: a digit typed at the players' prompt and its echo, then Backspace and its.
    term.key("2")
    term.wait_for("Quanti giocatori")
    term.pump(0.5)
    latencies = []
    for key in ["1", "\x7f"] * 10:
        term.pump(0.2)
        before = len(term.bursts)
        sent = time.monotonic()
        term.key(key)
        while len(term.bursts) == before and time.monotonic() - sent < 1:
            term.pump(0.001)
        if len(term.bursts) > before:
            latencies.append((term.bursts[before][0] - sent) * 1000)
    figures["key_latency_ms"] = statistics.median(latencies)
    figures["key_latency_ms_max"] = max(latencies)
    # A race: one player, horse 1, 100.
    term.key("1\r")
    term.wait_for("GIOC.")
    term.key("Ada\r")
    term.wait_for("su che cavallo")
    term.key("1\r")
    term.wait_for("quanto punti")
    term.key("100\r")
    term.wait_for("per farli partire")
    term.pump(0.3)
    start = len(term.bursts)
    term.key(" ")
    term.pump(12.0)
    # Bursts: reads closer than 50 ms together.
    frames = []
    for when, size in term.bursts[start:]:
        if frames and when - frames[-1][0] < 0.05:
            frames[-1][1] += size
        else:
            frames.append([when, size])
    sizes = [size for _, size in frames]
    figures["race_first_bytes"] = sizes[0] if sizes else 0
    later = sizes[2:]  # after the course and the horses at the start
    figures["race_frame_bytes_median"] = statistics.median(later) if later else 0
    figures["race_frame_bytes_max"] = max(later) if later else 0
    term.close()
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sixel", action="store_true")
    parser.add_argument("--startup", action="store_true")
    parser.add_argument("program")
    args = parser.parse_args()
    results = [run(os.path.realpath(args.program), args.sixel, args.startup) for _ in range(args.runs)]
    for name in results[0]:
        values = [r[name] for r in results if name in r]
        print(f"{name}={statistics.median(values):.3g}  (runs: {', '.join(f'{v:.3g}' for v in values)})")


if __name__ == "__main__":
    main()
