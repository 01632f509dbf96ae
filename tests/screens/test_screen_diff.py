"""The screenshot comparison of `tools/take-screens --check`: PNG's five filters undone, a real
screenshot against the same pixels written unfiltered, one pixel changed, another size."""

import importlib.machinery
import importlib.util
import os
import random
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import screen_diff  # noqa: E402

loader = importlib.machinery.SourceFileLoader("take_screens",
                                              os.path.join(ROOT, "tools", "take-screens"))
spec = importlib.util.spec_from_loader(loader.name, loader)
take_screens = importlib.util.module_from_spec(spec)
loader.exec_module(take_screens)

SCREENSHOT = os.path.join(ROOT, "docs", "screens", "game_scene.png")


def rgb_of(png):
    rgba = png.rgba()
    rgb = bytearray(png.width * png.height * 3)
    for c in range(3):
        rgb[c::3] = rgba[c::4]
    return rgb


def predictor(kind, left, up, up_left):
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    if kind == 4:
        estimate = left + up - up_left
        return min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up),
                   (abs(estimate - up_left), 2, up_left))[2]
    return 0


def write_filtered_rgba(path, width, height, pixels):
    """An RGBA PNG whose row y is filtered with PNG's filter y % 5."""
    stride = width * 4
    rows = []
    for y in range(height):
        kind = y % 5
        row = bytearray([kind])
        for i in range(stride):
            left = pixels[y * stride + i - 4] if i >= 4 else 0
            up = pixels[(y - 1) * stride + i] if y > 0 else 0
            up_left = pixels[(y - 1) * stride + i - 4] if y > 0 and i >= 4 else 0
            row.append((pixels[y * stride + i] - predictor(kind, left, up, up_left)) % 256)
        rows.append(bytes(row))

    def chunk(kind, body):
        crc = struct.pack(">I", zlib.crc32(kind + body))
        return struct.pack(">I", len(body)) + kind + body + crc

    with open(path, "wb") as f:
        f.write(screen_diff.SIGNATURE +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


class PngTest(unittest.TestCase):
    def test_every_filter_is_undone(self):
        width, height = 37, 23
        rng = random.Random(7)
        pixels = bytes(rng.randrange(256) for _ in range(width * height * 4))
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "filtered.png")
            write_filtered_rgba(path, width, height, pixels)
            self.assertEqual(bytes(screen_diff.Png(path).rgba()), pixels)


class ScreenDiffTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shot = screen_diff.Png(SCREENSHOT)
        cls.rgb = rgb_of(cls.shot)

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.expected = os.path.join(self.dir, "expected")
        self.actual = os.path.join(self.dir, "actual")
        self.diffs = os.path.join(self.dir, "diffs")
        os.makedirs(self.expected)
        os.makedirs(self.actual)
        shutil.copyfile(SCREENSHOT, os.path.join(self.expected, "game_scene.png"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write_actual(self, width, height, rgb):
        screen_diff.write_png(os.path.join(self.actual, "game_scene.png"), width, height, rgb)

    def check(self):
        return take_screens.check_one("game_scene.png", self.expected, self.actual, self.diffs)

    def test_the_same_pixels_pass_however_they_are_encoded(self):
        self.write_actual(self.shot.width, self.shot.height, bytes(self.rgb))
        actual = screen_diff.Png(os.path.join(self.actual, "game_scene.png"))
        self.assertNotEqual(actual.scanlines, self.shot.scanlines, "compared by pixels, not bytes")
        self.assertIsNone(self.check())
        self.assertFalse(os.path.exists(self.diffs))

    def test_one_changed_pixel_fails_with_its_place_and_is_drawn_red(self):
        x, y = 301, 777
        changed = bytearray(self.rgb)
        i = (y * self.shot.width + x) * 3
        changed[i] ^= 1
        self.write_actual(self.shot.width, self.shot.height, bytes(changed))
        problem = self.check()
        self.assertIsNotNone(problem)
        self.assertIn("1 pixel differs within x 301, y 777, 1x1", problem)
        diff = screen_diff.Png(os.path.join(self.diffs, "game_scene.diff.png"))
        self.assertEqual(diff.size, self.shot.size)
        pixels = rgb_of(diff)
        self.assertEqual(pixels[i:i + 3], b"\xff\x00\x00")
        j = (10 * self.shot.width + 10) * 3
        self.assertEqual(pixels[j:j + 3], bytes(v // 3 for v in self.rgb[j:j + 3]))
        for kind in ("expected", "actual"):
            self.assertTrue(os.path.exists(os.path.join(self.diffs, f"game_scene.{kind}.png")))

    def test_another_size_fails_with_both_sizes(self):
        self.write_actual(4, 2, bytes(4 * 2 * 3))
        self.assertIn("4x2, the committed picture 720x1280", self.check())

    def test_a_screen_without_a_committed_picture_fails(self):
        os.remove(os.path.join(self.expected, "game_scene.png"))
        self.write_actual(4, 2, bytes(4 * 2 * 3))
        self.assertEqual(self.check(), "no committed picture")


if __name__ == "__main__":
    unittest.main()
