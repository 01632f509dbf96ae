#!/usr/bin/env python3
"""Writes random property lists with Python's plistlib, an independent writer, for the reader's
round-trip test: DIR/N.plist and DIR/N.expected, the value in a canonical text the test also
derives from what it reads back.

usage: plist_corpus.py DIR COUNT [SEED]
"""
import datetime
import os
import plistlib
import random
import struct
import sys

# Characters XML 1.0 carries as text (plistlib refuses the other control characters, and turns
# carriage returns into line feeds), plus the ones that need escaping and some beyond the BMP.
ALPHABET = (
    [chr(c) for c in range(0x20, 0x7F)]
    + list("\t\n&<>\"']]>")
    + ["\u00e9", "\u00a0", "\u263a", "\u4e16", "\u0301", "\ufeff", "\U0001f600", "\U00010348"]
)


def text(rng):
    length = rng.choice([0, 1, 2, 5, 12, 40])
    return "".join(rng.choice(ALPHABET) for _ in range(length))


def real(rng):
    kind = rng.random()
    if kind < 0.3:
        return rng.uniform(-1000, 1000)
    if kind < 0.5:
        return float(rng.randint(-10**6, 10**6))
    if kind < 0.6:
        return rng.choice([0.0, -0.0, 0.1, 1e-300, 5e-324, 1.7976931348623157e308, 1e16, -2.5e-7])
    # Any finite double, bit by bit.
    while True:
        value = struct.unpack(">d", rng.getrandbits(64).to_bytes(8, "big"))[0]
        if value == value and abs(value) != float("inf"):
            return value


def integer(rng):
    kind = rng.random()
    if kind < 0.6:
        return rng.randint(-1000, 1000)
    if kind < 0.8:
        return rng.choice([0, -1, 2**31 - 1, -(2**31), 2**31, 2**63 - 1, -(2**63)])
    return rng.randint(-(2**63), 2**63 - 1)


def date(rng):
    start = datetime.datetime(1900, 1, 1)
    return start + datetime.timedelta(seconds=rng.randint(0, 200 * 365 * 86400))


def value(rng, depth):
    kinds = ["string", "integer", "real", "bool", "date", "data"]
    if depth < 8:
        kinds += ["dict", "array"] * 2
    kind = rng.choice(kinds)
    if kind == "string":
        return text(rng)
    if kind == "integer":
        return integer(rng)
    if kind == "real":
        return real(rng)
    if kind == "bool":
        return rng.random() < 0.5
    if kind == "date":
        return date(rng)
    if kind == "data":
        return rng.randbytes(rng.choice([0, 1, 2, 3, 57, 58, 200]))
    if kind == "dict":
        return dictionary(rng, depth + 1)
    return [value(rng, depth + 1) for _ in range(rng.choice([0, 1, 3, 6]))]


def dictionary(rng, depth):
    return {text(rng): value(rng, depth) for _ in range(rng.choice([0, 1, 3, 6]))}


def deep(rng, levels):
    # Nesting close to the reader's limit of 200 containers.
    inner = {"leaf": integer(rng)}
    for level in range(levels):
        inner = {"d": inner} if level % 2 else {"a": [inner]}
    return inner


def canonical(item):
    # The reader gives dates as their text and data as a string of its bytes.
    if isinstance(item, bool):
        return "t" if item else "f"
    if isinstance(item, int):
        return "i%d" % item
    if isinstance(item, float):
        return "r" + struct.pack(">d", item).hex()
    if isinstance(item, str):
        return "s" + item.encode("utf-8").hex()
    if isinstance(item, bytes):
        return "s" + item.hex()
    if isinstance(item, datetime.datetime):
        return "s" + item.strftime("%Y-%m-%dT%H:%M:%SZ").encode().hex()
    if isinstance(item, list):
        return "[" + ",".join(canonical(x) for x in item) + "]"
    keys = sorted(item, key=lambda k: k.encode("utf-8"))
    return "{" + ",".join("s%s:%s" % (k.encode("utf-8").hex(), canonical(item[k])) for k in keys) + "}"


def as_other_tools_write(xml):
    # Same values, in the other shapes real writers and hand edits give: Windows line ends, a
    # byte order mark, comments between elements, character references, a spaced empty element.
    xml = xml.replace(b"<dict>", b"<dict><!-- a comment -->").replace(b"<array>", b"<array>\n<!---->")
    xml = xml.replace(b"&gt;", b"&#62;").replace(b"&amp;", b"&#x26;").replace(b"<true/>", b"<true />")
    return b"\xef\xbb\xbf" + xml.replace(b"\n", b"\r\n")


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20121221)
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        top = deep(rng, rng.randint(60, 120)) if n % 100 == 99 else dictionary(rng, 0)
        xml = plistlib.dumps(top, fmt=plistlib.FMT_XML, sort_keys=rng.random() < 0.5)
        if n % 5 == 4:
            xml = as_other_tools_write(xml)
        with open(os.path.join(folder, "%d.plist" % n), "wb") as out:
            out.write(xml)
        with open(os.path.join(folder, "%d.expected" % n), "w", encoding="ascii") as out:
            out.write(canonical(top) + "\n")


if __name__ == "__main__":
    main()
