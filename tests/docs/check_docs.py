#!/usr/bin/env python3
"""Checks the documentation against itself and against the program.

- Every relative link and image in the Markdown files leads to a file that exists, and every
  `#anchor` to a heading of its page.
- The options that `--help` lists are the ones the manual page describes, and each appears in docs/.
- The exit statuses that `--help` lists are the manual page's and those of the one table in
  docs/headless.md.

Usage: check_docs.py PROGRAM SOURCE_DIR
"""
import functools
import os
import re
import subprocess
import sys
import unicodedata

SKIPPED_FOLDERS = {".git", "build", "node_modules"}
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def markdown_files(source):
    for folder, folders, files in os.walk(source):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def prose_lines(text):
    """The lines outside fenced code blocks, with inline code blanked, as (number, line)."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        marker = re.match(r"^\s*(`{3,}|~{3,})", line)
        if marker:
            if fence is None:
                fence = marker.group(1)[0]
            elif marker.group(1)[0] == fence:
                fence = None
            continue
        if fence is None:
            yield number, re.sub(r"(`+)(?:(?!\1).)+\1", lambda m: " " * len(m.group(0)), line)


def slug(heading):
    """The anchor a heading gets, as the usual Markdown renderers make it."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
    text = re.sub(r"[*_`]|<[^>]+>", "", text).strip().lower()
    kept = "".join(c for c in text if c in " -_" or unicodedata.category(c)[0] in "LN")
    return kept.replace(" ", "-")


@functools.lru_cache(maxsize=None)
def anchors(path):
    """The anchors of a page's headings; a repeated heading gets -1, -2 ... after the first."""
    found, seen = set(), {}
    with open(path, encoding="utf-8") as page:
        for _, line in prose_lines(page.read()):
            heading = HEADING.match(line)
            if not heading:
                continue
            name = slug(heading.group(2))
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else f"{name}-{count}")
    return found


def check_links(source):
    faults = []
    for path in markdown_files(source):
        shown = os.path.relpath(path, source)
        with open(path, encoding="utf-8") as page:
            text = page.read()
        for number, line in prose_lines(text):
            targets = [m.group(1) for m in LINK.finditer(line)]
            reference = REFERENCE.match(line)
            if reference:
                targets.append(reference.group(1))
            for target in targets:
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                    continue  # an address elsewhere: not checked here
                file_part, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
                if not os.path.exists(linked):
                    faults.append(f"{shown}:{number}: {target}: no such file")
                elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                    faults.append(f"{shown}:{number}: {target}: no heading gives #{anchor}")
    return faults


def help_sections(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    options = re.findall(r"^  (--[a-z][a-z0-9-]*)", text, re.M)
    usage = text.split("\n\n", 1)[0]
    statuses_part = text.split("\nexit statuses:\n", 1)
    statuses = [int(n) for n in re.findall(r"^ *(\d+)  ", statuses_part[1], re.M)] if len(statuses_part) == 2 else []
    return text, usage, options, statuses


def man_section(page, name):
    match = re.search(r"^\.SH \"?" + re.escape(name) + r"\"?\n(.*?)(?=^\.SH |\Z)", page, re.M | re.S)
    return match.group(1) if match else ""


def markdown_section(text, heading):
    match = re.search(r"^(#+) " + re.escape(heading) + r"\n(.*?)(?=^#{1,%d} |\Z)", text, re.M | re.S)
    if not match:
        return ""
    level = len(match.group(1))
    return re.split(r"^#{1,%d} " % level, match.group(2), flags=re.M)[0]


def check_options_and_statuses(program, source):
    faults = []
    text, usage, options, statuses = help_sections(program)
    if not options:
        return ["--help lists no options"]
    if not statuses:
        return ["--help lists no exit statuses"]
    for option in sorted(set(re.findall(r"--[a-z][a-z0-9-]*", usage)) - set(options)):
        faults.append(f"--help: {option} is in the usage lines but has no line of its own")

    with open(os.path.join(source, "packaging", "zelto-race.6.in"), encoding="utf-8") as page:
        man = page.read()
    man_options = re.findall(r"^\.TP\n\.B[IR]* +((?:\\-){2}[a-z][a-z0-9\\-]*)", man_section(man, "OPTIONS"), re.M)
    man_options = [o.replace("\\-", "-") for o in man_options]
    for option in options:
        if option not in man_options:
            faults.append(f"the manual page's OPTIONS does not describe {option}")
    for option in man_options:
        if option not in options:
            faults.append(f"the manual page's OPTIONS describes {option}, which --help does not list")
    man_statuses = [int(n) for n in re.findall(r"^\.TP\n\.B +(\d+)\s*$", man_section(man, "EXIT STATUS"), re.M)]
    if sorted(man_statuses) != sorted(statuses):
        faults.append(f"exit statuses: --help gives {statuses}, the manual page {man_statuses}")

    docs_text = ""
    for path in markdown_files(os.path.join(source, "docs")):
        with open(path, encoding="utf-8") as page:
            docs_text += page.read()
    for option in options:
        if not re.search(re.escape(option) + r"(?![a-z0-9-])", docs_text):
            faults.append(f"docs/ never mentions {option}")
    with open(os.path.join(source, "docs", "headless.md"), encoding="utf-8") as page:
        table = markdown_section(page.read(), "Exit statuses")
    docs_statuses = [int(n) for n in re.findall(r"^\| *(\d+) *\|", table, re.M)]
    if sorted(docs_statuses) != sorted(statuses):
        faults.append(f"exit statuses: --help gives {statuses}, the table in docs/headless.md {docs_statuses}")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n")[-1], file=sys.stderr)
        return 64
    program, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    faults = check_links(source) + check_options_and_statuses(program, source)
    for fault in faults:
        print("FAIL " + fault)
    files = len(list(markdown_files(source)))
    print(f"docs: {files} Markdown files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
