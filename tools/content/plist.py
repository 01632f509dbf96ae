"""XML property lists: write the game's content tables, read them back.

Values map as the game's reader expects them: dict -> <dict> (keys in insertion order),
list/tuple -> <array>, str -> <string>, bool -> <true/>/<false/>, int -> <integer>,
float -> <real>, bytes -> <data>, datetime -> <date>. Output is byte-for-byte stable for the
same input, so regenerated content only shows real changes in git.
"""

import base64
import datetime
import math
import plistlib
import xml.parsers.expat
from pathlib import Path
from xml.sax.saxutils import escape

HEADER = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
    '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
    '<plist version="1.0">\n'
)


class PlistError(ValueError):
    pass


def _write(value, depth, out, where):
    pad = "\t" * depth
    if isinstance(value, dict):
        if not value:
            out.append(f"{pad}<dict/>")
            return
        out.append(f"{pad}<dict>")
        for key, item in value.items():
            if not isinstance(key, str):
                raise PlistError(f"{where}: dictionary key {key!r} is not a string")
            out.append(f"{pad}\t<key>{escape(key)}</key>")
            _write(item, depth + 1, out, f"{where}/{key}")
        out.append(f"{pad}</dict>")
    elif isinstance(value, (list, tuple)):
        if not value:
            out.append(f"{pad}<array/>")
            return
        out.append(f"{pad}<array>")
        for index, item in enumerate(value):
            _write(item, depth + 1, out, f"{where}[{index}]")
        out.append(f"{pad}</array>")
    elif isinstance(value, bool):  # before int: bool is an int in Python
        out.append(f"{pad}<{'true' if value else 'false'}/>")
    elif isinstance(value, int):
        out.append(f"{pad}<integer>{value}</integer>")
    elif isinstance(value, float):
        if not math.isfinite(value):
            raise PlistError(f"{where}: {value} has no property-list form")
        out.append(f"{pad}<real>{value!r}</real>")
    elif isinstance(value, str):
        out.append(f"{pad}<string>{escape(value)}</string>")
    elif isinstance(value, (bytes, bytearray)):
        out.append(f"{pad}<data>{base64.b64encode(bytes(value)).decode('ascii')}</data>")
    elif isinstance(value, datetime.datetime):
        stamp = value.astimezone(datetime.timezone.utc) if value.tzinfo else value
        out.append(f"{pad}<date>{stamp.strftime('%Y-%m-%dT%H:%M:%SZ')}</date>")
    else:
        raise PlistError(f"{where}: {type(value).__name__} has no property-list form")


def dumps(value, name="<plist>"):
    """The text of `value` (normally a dict) as an XML property list."""
    out = []
    _write(value, 0, out, name)
    return HEADER + "\n".join(out) + "\n</plist>\n"


def write(path, value):
    """Writes `value` to `path` (parent folders made); returns the path."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(dumps(value, path.name), encoding="utf-8")
    return path


def read(path):
    """Reads an XML property list; raises PlistError naming the file when it is malformed."""
    path = Path(path)
    try:
        with path.open("rb") as handle:
            return plistlib.load(handle, fmt=plistlib.FMT_XML, dict_type=dict)
    except (OSError, plistlib.InvalidFileException, ValueError, xml.parsers.expat.ExpatError) as error:
        raise PlistError(f"{path}: {error}") from error
