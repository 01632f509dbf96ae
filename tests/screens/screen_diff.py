"""Compares two screenshots pixel for pixel and draws what changed.

PNG is read and written with zlib alone (Python 3 standard library), for 8-bit RGB or RGBA
pictures without interlacing, as the driver's screenshots are.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {2: 3, 6: 4}  # PNG colour type: RGB, RGBA
FRAME_MARGIN, FRAME_WIDTH = 12, 3  # the frame around the changes in a difference picture


class PngError(Exception):
    """A file that is not a PNG this module reads."""


class Png:
    """A decoded header and the filtered scanlines; the pixels are unfiltered only if asked."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(SIGNATURE):
            raise PngError(f"{path}: not a PNG file")
        header, chunks, pos = None, [], len(SIGNATURE)
        while pos + 8 <= len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                chunks.append(body)
            elif kind == b"IEND":
                break
            pos += 12 + length
        if header is None:
            raise PngError(f"{path}: no header")
        self.width, self.height, depth, colour, _, _, interlace = header
        if depth != 8 or colour not in CHANNELS or interlace != 0:
            raise PngError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}: "
                           "only 8-bit RGB or RGBA without interlacing is read")
        self.channels = CHANNELS[colour]
        try:
            self.scanlines = zlib.decompress(b"".join(chunks))
        except zlib.error as e:
            raise PngError(f"{path}: {e}") from None
        if len(self.scanlines) != self.height * (self.width * self.channels + 1):
            raise PngError(f"{path}: the image data has the wrong length")

    @property
    def size(self):
        return self.width, self.height

    def rgba(self):
        """The pixels as RGBA bytes, row after row from the top."""
        pixels = unfilter(self.scanlines, self.width, self.height, self.channels)
        if self.channels == 4:
            return pixels
        out = bytearray(b"\xff" * (self.width * self.height * 4))
        for c in range(3):
            out[c::4] = pixels[c::3]
        return out


def unfilter(scanlines, width, height, bpp):
    """Undoes PNG's per-row filters (None, Sub, Up, Average, Paeth)."""
    stride = width * bpp
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = scanlines[pos]
        line = bytearray(scanlines[pos + 1:pos + 1 + stride])
        pos += stride + 1
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(bpp):
                line[i] = (line[i] + (prev[i] >> 1)) & 255
            for i in range(bpp, stride):
                line[i] = (line[i] + ((line[i - bpp] + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(bpp):
                line[i] = (line[i] + prev[i]) & 255
            for i in range(bpp, stride):
                a, b, c = line[i - bpp], prev[i], prev[i - bpp]
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise PngError(f"row {y}: unknown filter {kind}")
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return out


def write_png(path, width, height, rgb):
    """Writes RGB bytes (row after row from the top) as a PNG, every row unfiltered."""
    stride = width * 3
    rows = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


class Difference:
    """What differs between an expected and an actual picture of the same size."""

    def __init__(self, width, height, changed, expected):
        self.width, self.height = width, height
        self.changed = changed  # indices of the pixels that differ, in row order
        self._expected = expected

    def box(self):
        """[x, y, w, h] around the changed pixels, in picture pixels from the top left."""
        xs = [i % self.width for i in self.changed]
        ys = [i // self.width for i in self.changed]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def picture(self):
        """RGB bytes: the expected picture dimmed to a third, the changed pixels pure red, and a
        yellow frame around them all, so that a single pixel is found at a glance."""
        n = self.width * self.height
        rgb = bytearray(n * 3)
        for c in range(3):
            rgb[c::3] = self._expected[c::4]
        rgb = bytearray(rgb.translate(bytes(v // 3 for v in range(256))))
        x, y, w, h = self.box()
        left, top = max(x - FRAME_MARGIN, 0), max(y - FRAME_MARGIN, 0)
        right = min(x + w - 1 + FRAME_MARGIN, self.width - 1)
        bottom = min(y + h - 1 + FRAME_MARGIN, self.height - 1)
        for t in range(FRAME_WIDTH):
            for row in (top + t, bottom - t):
                rgb[(row * self.width + left) * 3:(row * self.width + right + 1) * 3] = (
                    b"\xff\xff\x00" * (right - left + 1))
            for row in range(top, bottom + 1):
                for col in (left + t, right - t):
                    rgb[(row * self.width + col) * 3:(row * self.width + col + 1) * 3] = (
                        b"\xff\xff\x00")
        for i in self.changed:
            rgb[i * 3:i * 3 + 3] = b"\xff\x00\x00"
        return bytes(rgb)


def compare(expected, actual):
    """None when two decoded pictures of the same size have the same pixels, else a Difference."""
    if expected.size != actual.size:
        raise ValueError("pictures of different sizes")
    # The same encoder gives the same scanlines for the same pixels: no need to unfilter.
    if expected.channels == actual.channels and expected.scanlines == actual.scanlines:
        return None
    width, height = expected.size
    a, b = expected.rgba(), actual.rgba()
    stride = width * 4
    changed = []
    for y in range(height):
        row = y * stride
        if a[row:row + stride] == b[row:row + stride]:
            continue
        for x in range(width):
            p = row + x * 4
            if a[p:p + 4] != b[p:p + 4]:
                changed.append(y * width + x)
    if not changed:
        return None
    return Difference(width, height, changed, a)
