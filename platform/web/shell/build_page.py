#!/usr/bin/env python3
"""Builds the browser page from its shell and the linked program.

    build_page.py SHELL_DIR GLUE.js PROGRAM.wasm OUT_DIR

Writes into OUT_DIR the static site (index.html, page.js, page.css, audio_worklet.js beside the
program's zelto-race.js and zelto-race.wasm) and zelto-race.html, the whole game in one file that
plays when opened from disk: its scripts, style, worklet and WebAssembly inline, allowed by their
hashes in its Content-Security-Policy. Neither page loads anything from another address.
"""
import base64
import hashlib
import shutil
import sys
from pathlib import Path


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def inline_safe(name, text):
    if "</script" in text.lower() or "</style" in text.lower():
        sys.exit(f"build_page: {name} cannot be put inline (it holds a closing tag)")
    return text


def main():
    shell, glue_path, wasm_path, out = (Path(a) for a in sys.argv[1:5])
    template = (shell / "index.html").read_text()
    out.mkdir(parents=True, exist_ok=True)

    # The site: every file from this address.
    for name in ("page.js", "page.css", "audio_worklet.js"):
        shutil.copyfile(shell / name, out / name)
    site_csp = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
                "connect-src 'self'; base-uri 'none'; form-action 'none'")
    site = (template.replace("@CSP@", site_csp)
            .replace("@STYLE@", '<link rel="preload" href="zelto-race.wasm" as="fetch" type="application/wasm" crossorigin>\n'
                                '<link rel="stylesheet" href="page.css">')
            .replace("@SCRIPTS@", '<script src="zelto-race.js"></script>\n<script src="page.js"></script>'))
    (out / "index.html").write_text(site)

    # The single file.
    glue = inline_safe("the program's script", glue_path.read_text())
    page = inline_safe("page.js", (shell / "page.js").read_text())
    style = inline_safe("page.css", (shell / "page.css").read_text())
    worklet = inline_safe("audio_worklet.js", (shell / "audio_worklet.js").read_text())
    wasm = base64.b64encode(wasm_path.read_bytes()).decode()
    single_csp = (f"default-src 'none'; script-src {digest(glue)} {digest(page)} blob: 'wasm-unsafe-eval'; "
                  f"style-src {digest(style)}; base-uri 'none'; form-action 'none'")
    scripts = (f'<script type="text/plain" id="zelto-race-worklet">{worklet}</script>\n'
               f'<script type="application/octet-stream" id="zelto-race-wasm">{wasm}</script>\n'
               f"<script>{glue}</script>\n<script>{page}</script>")
    single = (template.replace("@CSP@", single_csp)
              .replace("@STYLE@", f"<style>{style}</style>")
              .replace("@SCRIPTS@", scripts))
    (out / "zelto-race.html").write_text(single)


if __name__ == "__main__":
    main()
