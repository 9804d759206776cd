#!/usr/bin/env python3
"""Reads a recording as the README describes its format, independently of the program's reader.

Usage: read_recording.py FILE [--state | --summary]
  --state    prints the final `state` dump stored at the end of the recording
  --summary  prints the header and how many entries of each kind there are
"""
import struct
import sys
import zlib

MAGIC = b"ZRREC\r\n\x1a"
TAGS = {0: "end", 1: "clock", 2: "clock run", 3: "keys", 4: "empty polls", 5: "quit", 6: "quiet checks"}


def varint(data, pos):
    value = shift = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, pos


def signed(value):
    return (value >> 1) ^ -(value & 1)


def read(path):
    data = open(path, "rb").read()
    if data[:8] != MAGIC:
        raise SystemExit("not a recording")
    version, pos = varint(data, 8)
    chunks = []
    while pos < len(data):
        length, pos = varint(data, pos)
        payload = data[pos:pos + length]
        (crc,) = struct.unpack("<I", data[pos + length:pos + length + 4])
        if zlib.crc32(payload) != crc:
            raise SystemExit("checksum mismatch")
        chunks.append(payload)
        pos += length + 4
    header = chunks[0]
    size, p = varint(header, 0)
    program = header[p:p + size].decode()
    start, _ = varint(header, p + size)
    counts, clock, readings, keys, end = {}, start, 0, 0, None
    for chunk in chunks[1:]:
        p = 0
        while p < len(chunk):
            tag = chunk[p]
            p += 1
            counts[TAGS[tag]] = counts.get(TAGS[tag], 0) + 1
            if tag == 1:
                delta, p = varint(chunk, p)
                clock += signed(delta)
                readings += 1
            elif tag == 2:
                count, p = varint(chunk, p)
                length, p = varint(chunk, p)
                cycle = []
                for _ in range(length):
                    delta, p = varint(chunk, p)
                    cycle.append(signed(delta))
                clock += sum(cycle[i % length] for i in range(count))
                readings += count
            elif tag == 3:
                count, p = varint(chunk, p)
                keys += count
                p += 3 * count
            elif tag in (4, 6):
                _, p = varint(chunk, p)
            elif tag == 5:
                _, p = varint(chunk, p)
            elif tag == 0:
                status, p = varint(chunk, p)
                size, p = varint(chunk, p)
                end = (signed(status), chunk[p:p + size].decode("cp437"))
                p += size
    return {"version": version, "program": program, "start": start, "last clock": clock, "readings": readings,
            "keys": keys, "entries": counts, "bytes": len(data), "end": end}


def main():
    info = read(sys.argv[1])
    if "--state" in sys.argv:
        sys.stdout.write(info["end"][1])
    else:
        for name, value in info.items():
            print(f"{name}: {value if name != 'end' else ('status', value[0])}")


if __name__ == "__main__":
    main()
