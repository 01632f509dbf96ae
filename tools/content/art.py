"""Pictures: SVG drawn in code, rasterised with rsvg-convert.

Style (see ART.md): flat shapes, 3-point dark outlines, flat darker shapes for shadows, no
gradients. `Svg` collects elements in design points (1 point = 1 pixel, y grows downwards);
`Batch` rasterises many pictures in parallel.
"""

import colorsys
import concurrent.futures
import math
import os
import shutil
import subprocess
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

OUTLINE = "#2b2b3a"
OUTLINE_WIDTH = 3
PANEL = "#fff6e6"
WHITE = "#ffffff"
RED = "#e8413c"
FONT = "DejaVu Sans"

# The visible height of the tallest window, 21:9 (1080 x 2520: 2520 / 1080 * 640): full-screen
# pictures reach it from where the game anchors them.
TALLEST = 1494

# Eras by palette: sky, ground, accent, and a second accent.
ERAS = {
    "past": {"sky": "#e9cfa4", "ground": "#a8784a", "accent": "#7a4f2a", "accent2": "#d9a55f",
             "ink": "#4a3020", "light": "#f5e6c8"},
    "present": {"sky": "#8fd3f4", "ground": "#7cc36b", "accent": "#2f7fc1", "accent2": "#f4c542",
                "ink": "#1f3d5a", "light": "#e8f6fd"},
    "future": {"sky": "#101a3a", "ground": "#1c2a5c", "accent": "#19e3f0", "accent2": "#ff3fc8",
               "ink": "#19e3f0", "light": "#2a3b78"},
}


def _rgb(color):
    color = color.lstrip("#")
    return tuple(int(color[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def _hex(rgb):
    return "#" + "".join(f"{round(max(0.0, min(1.0, c)) * 255):02x}" for c in rgb)


def shade(color, amount):
    """`color` darker (amount < 0) or lighter (amount > 0) by a fraction of its lightness."""
    h, l, s = colorsys.rgb_to_hls(*_rgb(color))
    l = l + (1.0 - l) * amount if amount > 0 else l * (1.0 + amount)
    return _hex(colorsys.hls_to_rgb(h, l, s))


def _num(value):
    if isinstance(value, float):
        text = f"{value:.2f}".rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return str(value)


def _attrs(attrs):
    parts = []
    for key, value in attrs.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        parts.append(f"{name}={quoteattr(_num(value) if not isinstance(value, str) else value)}")
    return " ".join(parts)


def star_points(cx, cy, outer, inner, points=5, rotation=-90.0):
    """Corner points of a star (an impact mark, a sparkle)."""
    result = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.radians(rotation + i * 180.0 / points)
        result.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return result


class Svg:
    """An SVG document of `width` x `height` points, built element by element."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self._parts = []
        self._depth = 0

    def raw(self, text):
        self._parts.append(text)
        return self

    def element(self, tag, **attrs):
        return self.raw(f"<{tag} {_attrs(attrs)}/>")

    def _style(self, fill, stroke, width, attrs):
        attrs.setdefault("fill", fill)
        if stroke:
            attrs.setdefault("stroke", stroke)
            attrs.setdefault("stroke_width", width)
            attrs.setdefault("stroke_linejoin", "round")
            attrs.setdefault("stroke_linecap", "round")
        return attrs

    def rect(self, x, y, w, h, fill, rx=0, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        return self.element("rect", x=x, y=y, width=w, height=h, rx=rx or None,
                            **self._style(fill, stroke, width, attrs))

    def circle(self, cx, cy, r, fill, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        return self.element("circle", cx=cx, cy=cy, r=r, **self._style(fill, stroke, width, attrs))

    def ellipse(self, cx, cy, rx, ry, fill, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        return self.element("ellipse", cx=cx, cy=cy, rx=rx, ry=ry,
                            **self._style(fill, stroke, width, attrs))

    def path(self, d, fill, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        return self.element("path", d=d, **self._style(fill, stroke, width, attrs))

    def polygon(self, points, fill, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        text = " ".join(f"{_num(float(x))},{_num(float(y))}" for x, y in points)
        return self.element("polygon", points=text, **self._style(fill, stroke, width, attrs))

    def line(self, x1, y1, x2, y2, stroke=OUTLINE, width=OUTLINE_WIDTH, **attrs):
        return self.element("line", x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke,
                            stroke_width=width, stroke_linecap="round", **attrs)

    def text(self, x, y, content, size, fill=OUTLINE, anchor="middle", bold=False, **attrs):
        """Text whose baseline is at y; `content` may hold line breaks (one tspan per line)."""
        lines = content.split("\n")
        head = _attrs(dict(x=x, y=y, font_family=FONT, font_size=size, fill=fill,
                           text_anchor=anchor, font_weight="bold" if bold else None, **attrs))
        spans = "".join(
            f'<tspan x={quoteattr(_num(x))} dy={quoteattr(_num(0 if i == 0 else size * 1.25))}>'
            f"{escape(line)}</tspan>" for i, line in enumerate(lines))
        return self.raw(f"<text {head}>{spans}</text>")

    def group(self, transform=None, **attrs):
        """Context manager: elements added inside go into a <g>."""
        svg = self

        class _Group:
            def __enter__(self):
                svg.raw(f"<g {_attrs(dict(transform=transform, **attrs))}>")
                return svg

            def __exit__(self, *exc):
                svg.raw("</g>")
                return False

        return _Group()

    # Interface pieces used on many screens.

    def panel(self, x, y, w, h, rx=24, fill=PANEL):
        """A rounded panel with a flat shadow below it."""
        self.rect(x + 4, y + 8, w, h, shade(OUTLINE, 0.25), rx=rx, stroke=None, opacity=0.35)
        return self.rect(x, y, w, h, fill, rx=rx)

    def button(self, x, y, w, h, color, label=None, size=None, rx=None):
        """A pressable button: a darker bottom edge, a lighter top band, an outline."""
        rx = h / 2 if rx is None else rx
        self.rect(x, y + 6, w, h, shade(color, -0.35), rx=rx)
        self.rect(x, y, w, h, color, rx=rx)
        self.rect(x + 8, y + 5, w - 16, h * 0.32, shade(color, 0.35), rx=h * 0.16, stroke=None)
        if label:
            size = size or h * 0.45
            self.text(x + w / 2, y + h / 2 + size * 0.36, label, size, fill=WHITE, bold=True,
                      stroke=OUTLINE, stroke_width=max(1.5, size / 12), paint_order="stroke")
        return self

    def embed(self, other, x, y, w, h, view=None):
        """Draws `other` into the box (x, y, w, h), showing its region `view` (x, y, w, h;
        default all of it) scaled to cover the box and cut at its edges."""
        vx, vy, vw, vh = view or (0, 0, other.width, other.height)
        self.raw(f'<svg x="{_num(x)}" y="{_num(y)}" width="{_num(w)}" height="{_num(h)}" '
                 f'viewBox="{_num(vx)} {_num(vy)} {_num(vw)} {_num(vh)}" '
                 f'preserveAspectRatio="xMidYMid slice">')
        self._parts.extend(other._parts)
        return self.raw("</svg>")

    def to_string(self):
        body = "\n".join(self._parts)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" '
                f'height="{self.height}" viewBox="0 0 {self.width} {self.height}">\n'
                f"{body}\n</svg>\n")


def rsvg_convert():
    tool = shutil.which("rsvg-convert")
    if not tool:
        raise RuntimeError("rsvg-convert is missing: run tools/install-deps.sh --content-tools")
    return tool


def render(svg, path):
    """Rasterises `svg` to the PNG `path` at its own size (1 point = 1 pixel)."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    result = subprocess.run(
        [rsvg_convert(), "--format=png", f"--width={svg.width}", f"--height={svg.height}",
         "--output", str(path)],
        input=svg.to_string().encode("utf-8"), capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"rsvg-convert failed for {path}: {result.stderr.decode().strip()}")
    return path


class Batch:
    """Pictures queued by `add` and rasterised in parallel by `run`."""

    def __init__(self, jobs=None):
        self._queue = []
        self._jobs = jobs or min(8, os.cpu_count() or 1)

    def add(self, path, svg):
        self._queue.append((Path(path), svg))

    def run(self):
        queue, self._queue = self._queue, []
        with concurrent.futures.ThreadPoolExecutor(self._jobs) as pool:
            return list(pool.map(lambda job: render(job[1], job[0]), queue))
