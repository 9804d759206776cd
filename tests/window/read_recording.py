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


def chunks(path):
    """The file's format version and the payloads of its chunks, each checked against its CRC."""
    data = open(path, "rb").read()
    if data[:8] != MAGIC:
        raise SystemExit("not a recording")
    version, pos = varint(data, 8)
    payloads = []
    while pos < len(data):
        length, pos = varint(data, pos)
        payload = data[pos:pos + length]
        (crc,) = struct.unpack("<I", data[pos + length:pos + length + 4])
        if zlib.crc32(payload) != crc:
            raise SystemExit("checksum mismatch")
        payloads.append(payload)
        pos += length + 4
    return version, payloads, len(data)


def header(payload):
    """The recording program's version and the clock at the start."""
    size, p = varint(payload, 0)
    start, _ = varint(payload, p + size)
    return payload[p:p + size].decode(), start


def entries(payloads):
    """The entries in the order the program asked for them, as (tag name, value): a clock run's
    readings one by one ('clock', micros since midnight), ('keys', [(character, scan code, shift)]),
    ('empty polls', count), ('quit', status), ('quiet checks', count), ('end', (status, state))."""
    clock = header(payloads[0])[1]
    for chunk in payloads[1:]:
        p = 0
        while p < len(chunk):
            tag = chunk[p]
            p += 1
            if tag == 1:
                delta, p = varint(chunk, p)
                clock += signed(delta)
                yield "clock", clock
            elif tag == 2:
                count, p = varint(chunk, p)
                length, p = varint(chunk, p)
                cycle = []
                for _ in range(length):
                    delta, p = varint(chunk, p)
                    cycle.append(signed(delta))
                for i in range(count):
                    clock += cycle[i % length]
                    yield "clock", clock
            elif tag == 3:
                count, p = varint(chunk, p)
                yield "keys", [tuple(chunk[p + 3 * i:p + 3 * i + 3]) for i in range(count)]
                p += 3 * count
            elif tag in (4, 6):
                count, p = varint(chunk, p)
                yield TAGS[tag], count
            elif tag == 5:
                status, p = varint(chunk, p)
                yield "quit", signed(status)
            elif tag == 0:
                status, p = varint(chunk, p)
                size, p = varint(chunk, p)
                yield "end", (signed(status), chunk[p:p + size].decode("cp437"))
                p += size


def read(path):
    version, payloads, size = chunks(path)
    program, start = header(payloads[0])
    counts, clock, readings, keys, end = {}, start, 0, 0, None
    for tag, value in entries(payloads):
        if tag == "clock":
            clock = value
            readings += 1
            continue
        counts[tag] = counts.get(tag, 0) + 1
        if tag == "keys":
            keys += len(value)
        elif tag == "end":
            end = value
    return {"version": version, "program": program, "start": start, "last clock": clock, "readings": readings,
            "keys": keys, "entries": counts, "bytes": size, "end": end}


def main():
    info = read(sys.argv[1])
    if "--state" in sys.argv:
        sys.stdout.write(info["end"][1])
    else:
        for name, value in info.items():
            print(f"{name}: {value if name != 'end' else ('status', value[0])}")


if __name__ == "__main__":
    main()
