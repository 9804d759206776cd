#!/usr/bin/env python3
"""Builds the browser page from its shell, the linked program and the icons.

    build_page.py SHELL_DIR GLUE.js PROGRAM.wasm ICON_DIR BROTLI OUT_DIR

Writes OUT_DIR/site/, the folder to publish: index.html, page.js, page.css, audio_worklet.js,
the program's zelto-race.js and zelto-race.wasm, the web app manifest, the service worker that
keeps them all for offline play, and the icons; every text file beside its gzip and brotli
forms, for servers that send those to browsers that take them. Writes OUT_DIR/zelto-race.html
too, the whole game in one file that plays when opened from disk: its scripts, style, worklet,
icon and WebAssembly inline, allowed by their hashes in its Content-Security-Policy. Neither
page loads anything from another address.
"""
import base64
import gzip
import hashlib
import json
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ICON_SIZES = (32, 192, 512)
# The page's script, put together in this order in one function's scope.
PAGE_SCRIPTS = ("page_words.js", "page_layout.js", "page_audio.js", "page_keys.js", "page.js")
COMPRESSED = (".html", ".js", ".css", ".wasm", ".webmanifest")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def inline_safe(name, text):
    if "</script" in text.lower() or "</style" in text.lower():
        sys.exit(f"build_page: {name} cannot be put inline (it holds a closing tag)")
    return text


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def recompressed_png(data):
    """The PNG with its image data deflated at the highest level (the program's own encoder, built
    without zlib here, stores it uncompressed)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("build_page: an icon is not a PNG file")
    chunks, image, offset = [], b"", 8
    while offset < len(data):
        (length,) = struct.unpack(">I", data[offset:offset + 4])
        kind, body = data[offset + 4:offset + 8], data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IDAT":
            image += body
        elif kind != b"IEND":
            chunks.append(png_chunk(kind, body))
    raw = zlib.decompress(image)
    return data[:8] + b"".join(chunks) + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def main():
    shell, glue_path, wasm_path, icons, brotli, out = (Path(a) for a in sys.argv[1:7])
    template = (shell / "index.html").read_text()
    site = out / "site"
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)

    # The site: every file from this address.
    script = ("'use strict';\n(function () {\n" + "\n".join((shell / name).read_text() for name in PAGE_SCRIPTS) +
              "})();\n")
    (site / "page.js").write_text(script)
    for name in ("page.css", "audio_worklet.js", "manifest.webmanifest"):
        shutil.copyfile(shell / name, site / name)
    shutil.copyfile(glue_path, site / "zelto-race.js")
    shutil.copyfile(wasm_path, site / "zelto-race.wasm")
    for size in ICON_SIZES:
        png = (icons / "hicolor" / f"{size}x{size}" / "apps" / "zelto-race.png").read_bytes()
        (site / f"icon-{size}.png").write_bytes(recompressed_png(png))
    site_csp = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
                "manifest-src 'self'; connect-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'")
    head = ('<link rel="icon" href="icon-32.png" sizes="32x32" type="image/png">\n'
            '<link rel="apple-touch-icon" href="icon-192.png">\n'
            '<link rel="manifest" href="manifest.webmanifest">\n'
            '<link rel="preload" href="zelto-race.wasm" as="fetch" type="application/wasm" crossorigin>\n'
            '<link rel="preload" href="zelto-race.js" as="script">\n'
            '<link rel="stylesheet" href="page.css">')
    page = (template.replace("@CSP@", site_csp).replace("@HEAD@", head)
            .replace("@WASM_BYTES@", str(wasm_path.stat().st_size))
            .replace("@SCRIPTS@", '<script src="page.js"></script>\n<script src="zelto-race.js"></script>'))
    (site / "index.html").write_text(page)

    # The service worker keeps this build's files; another build is another cache.
    kept = sorted(p.name for p in site.iterdir())
    version = hashlib.sha256(b"".join(p.name.encode() + p.read_bytes() for p in sorted(site.iterdir()))).hexdigest()[:16]
    worker = ((shell / "service_worker.js").read_text()
              .replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + kept)))
    (site / "service_worker.js").write_text(worker)

    for path in sorted(site.iterdir()):
        if path.suffix not in COMPRESSED:
            continue
        data = path.read_bytes()
        (site / (path.name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
        subprocess.run([str(brotli), "--best", "--force", "--output=" + str(site / (path.name + ".br")), str(path)], check=True)

    # The single file.
    glue = inline_safe("the program's script", glue_path.read_text())
    script = inline_safe("page.js", script)
    style = inline_safe("page.css", (shell / "page.css").read_text())
    worklet = inline_safe("audio_worklet.js", (shell / "audio_worklet.js").read_text())
    wasm = base64.b64encode(wasm_path.read_bytes()).decode()
    icon = "data:image/png;base64," + base64.b64encode((site / "icon-32.png").read_bytes()).decode()
    # The worklet goes to the audio context as a data: address, the one kind that a page opened
    # from disk can load a worklet from.
    single_csp = (f"default-src 'none'; script-src {digest(glue)} {digest(script)} data: 'wasm-unsafe-eval'; "
                  f"style-src {digest(style)}; img-src data:; base-uri 'none'; form-action 'none'")
    scripts = (f'<script type="text/plain" id="zelto-race-worklet">{worklet}</script>\n'
               f'<script type="application/octet-stream" id="zelto-race-wasm">{wasm}</script>\n'
               f"<script>{script}</script>\n<script>{glue}</script>")
    single = (template.replace("@CSP@", single_csp)
              .replace("@HEAD@", f'<link rel="icon" href="{icon}" sizes="32x32" type="image/png">\n<style>{style}</style>')
              .replace("@WASM_BYTES@", str(wasm_path.stat().st_size))
              .replace("@SCRIPTS@", scripts))
    (out / "zelto-race.html").write_text(single)


if __name__ == "__main__":
    main()
