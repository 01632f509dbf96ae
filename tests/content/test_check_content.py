#!/usr/bin/env python3
"""`chronotap check-content` finds each kind of broken content in a copy of res/, naming the
file and the key, survives hostile files, and passes the content as committed; tools/check-content
finds the encodings the game never reads.

    test_check_content.py CHRONOTAP
"""

import json
import plistlib
import shutil
import subprocess
import sys
import struct
import tempfile
import unittest
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ENCODINGS = ROOT / "tools" / "check-content"
CHRONOTAP = None  # from the command line


def edit_plist(name, change):
    def mutate(res):
        path = res / name
        value = plistlib.loads(path.read_bytes())
        change(value)
        path.write_bytes(plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=False))
    return mutate


def edit_json(name, change):
    def mutate(res):
        path = res / name
        value = json.loads(path.read_text())
        change(value)
        path.write_text(json.dumps(value))
    return mutate


def child(node, name):
    return next(c for c in node["children"] if c["name"] == name)


def delete(name):
    return lambda res: (res / name).unlink()


def write(name, data):
    return lambda res: (res / name).write_bytes(data)


def stereo(name):
    def mutate(res):
        data = bytearray((res / name).read_bytes())
        data[3] &= 0x3F  # channel mode bits of the first frame: stereo
        (res / name).write_bytes(bytes(data))
    return mutate


def longer(name, times):
    return lambda res: (res / name).write_bytes((res / name).read_bytes() * times)


def nested_plist(depth):
    return ('<?xml version="1.0"?><plist version="1.0">' + "<dict><key>a</key>" * depth
            + "<string/>" + "</dict>" * depth + "</plist>").encode()


def nested_layout(depth):
    return ('{"root":' + '{"children":[' * depth + "{}" + "]}" * depth + "}").encode()


def png(width, height):
    """A grey picture of this size."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    rows = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit grey
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def png_header(width, height):
    """The signature and the header chunk of an RGBA picture of this size, and nothing else."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", len(header)) + b"IHDR" + header
            + struct.pack(">I", zlib.crc32(b"IHDR" + header)))


def read_png(data):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA picture, not interlaced."""
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data[pos + 8:pos + 8 + length])
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f"not an 8-bit RGB(A) picture: {header}")
    step = 3 if color == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    rows, prior = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                guess = a + b - c
                pa, pb, pc = abs(guess - a), abs(guess - b), abs(guess - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        prior = line
    return width, height, rows


def truncated(name, size):
    return lambda res: (res / name).write_bytes((res / name).read_bytes()[:size])


def first_line(speech):
    return next(iter(speech.values()))


# (what is broken, how, a text the report must hold)
FAULTS = (
    ("a status key is missing",
     edit_plist("girlconfig.plist", lambda v: v.pop("status_1_2_0")),
     'res/girlconfig.plist: "status_1_2_0" is missing'),
    ("an economy entry lacks its music",
     edit_plist("girlconfig.plist", lambda v: v["economy_1"].pop("bgm")),
     '"economy_1/bgm" is missing'),
    ("a status file names no speech file",
     edit_plist("girl/status_0_0_0.plist", lambda v: v.update(speakcontent="")),
     'res/girl/status_0_0_0.plist: "speakcontent" is empty'),
    ("a line skips a sound value",
     edit_plist("girl/speech_1.plist", lambda v: first_line(v).pop("1")),
     "res/girl/speech_1.plist: \"Welcome home!\\nHow was the trip?/1\" is missing"),
    ("a voice entry has a text for its interval",
     edit_plist("girl/speech_2.plist",
                lambda v: first_line(v)["0"].update(interval="2500")),
     "interval\" is a string, not an integer"),
    ("a voice file is gone",
     delete("voice/p0_l0_s0.mp3"),
     'names "voice/p0_l0_s0.mp3", which is not in res/'),
    ("an effect is gone",
     delete("se_kick.mp3"),
     "res/se_kick.mp3: missing"),
    ("a sound is not mp3",
     write("se_ng.mp3", b"RIFF\x00\x00\x00\x00WAVEfmt "),
     "res/se_ng.mp3: is not a sound the game can decode"),
    ("a sound is empty",
     write("se_punch.mp3", b""),
     "res/se_punch.mp3: is not a sound the game can decode"),
    ("a picture is cut short",
     truncated("tex_background.png", 3000),
     "res/tex_background.png: is not a picture the game can decode"),
    ("a picture is no picture",
     write("heart_50.png", b"GIF89a"),
     "res/heart_50.png: is not a picture the game can decode"),
    ("a picture's header claims 60000 x 60000 pixels (14 GB decoded)",
     write("heart_100.png", png_header(60000, 60000)),
     "res/heart_100.png: 60000 x 60000 pixels, more than 8192 on a side"),
    ("a property list nests 10,000 deep",
     write("girlconfig.plist", nested_plist(10000)),
     "res/girlconfig.plist: not a readable property list"),
    ("a layout nests 10,000 deep",
     write("TopBar.csb", nested_layout(10000)),
     "res/TopBar.csb: does not load as it stands"),
    ("a layout is no JSON",
     write("Comment.csb", b"{\"root\": "),
     "res/Comment.csb: does not load as it stands"),
    ("a layout property has the wrong kind",
     edit_json("FrontLayer.csb", lambda v: child(v["root"], "Button_1").update(size="big")),
     "res/FrontLayer.csb: does not load as it stands"),
    ("an effect is long",
     longer("se_clear.mp3", 4),
     "res/se_clear.mp3: lasts 4."),
    ("a voice outlasts its line",
     edit_plist("girl/speech_0.plist", lambda v: first_line(v)["2"].update(interval=500)),
     "its line is shown 0.5 s"),  # res/voice/p0_l0_s2.mp3
    ("a world has no arrival message",
     edit_plist("world_2012.plist", lambda v: v.pop("message")),
     'res/world_2012.plist: "message" is missing'),
    ("a world's date is no day",
     edit_plist("world_1999.plist", lambda v: v.update(date=19991331)),
     'res/world_1999.plist: "date" 19991331 is not a date'),
    ("a property list holds a bad value",
     write("GameOver.plist", b'<?xml version="1.0"?><plist version="1.0"><dict><key>1</key>'
                             b"<integer>abc</integer></dict></plist>"),
     "res/GameOver.plist: not a readable property list"),
    ("closing credits hold backslash-n, which the screen shows as it stands",
     edit_plist("GameOver.plist", lambda v: v["2"].update(content="one\\ntwo")),
     '"2/content" holds backslash-n'),
    ("a guide page holds backslash-n, which the introduction panel shows as it stands",
     edit_plist("config_guide.plist", lambda v: v["useitem"].update({"0": "one\\ntwo"})),
     'res/config_guide.plist: "useitem/0" holds backslash-n'),
    ("a level's introduction page holds backslash-n",
     edit_plist("world_2012.plist", lambda v: v["introduce"].update({"1": "one\\ntwo"})),
     'res/world_2012.plist: "introduce/1" holds backslash-n'),
    ("a guide has a gap in its pages",
     edit_plist("config_guide.plist", lambda v: v["introduce"].pop("1")),
     '"introduce" has 2 pages but no page "1"'),
    ("a stage asks for more points than the game can count",
     edit_plist("levelConfigration.plist", lambda v: v["2012"]["times"].__setitem__(0, 2**31)),
     '"2012/times[0]" is 2147483648, more points than a stage can count (2147483647)'),
    ("a world starts with more characters than the field holds",
     edit_plist("world_2012.plist", lambda v: v.update(countDefault=51)),
     'res/world_2012.plist: "countDefault" 51 is out of range, expected an integer from 0 to 50'),
    ("a world spawns at no interval",
     edit_plist("world_1999.plist", lambda v: v.update(interval=0.0)),
     'res/world_1999.plist: "interval" 0 is out of range, expected a number greater than 0'),
    ("a world has no maximum of characters",
     edit_plist("world_2005.plist", lambda v: v.pop("countMax")),
     'res/world_2005.plist: "countMax" is missing'),
    ("a character has no status",
     edit_plist("field/sub_past.plist", lambda v: v.pop("Status")),
     'res/field/sub_past.plist: "Status" is missing'),
    ("a line is shown longer than a minute",
     edit_plist("girl/speech_2.plist", lambda v: first_line(v)["1"].update(interval=60001)),
     'interval" 60001 is out of range, expected an integer from 1 to 60000'),
    ("a level has no stages",
     edit_plist("levelConfigration.plist", lambda v: v["2005"].update(times=[])),
     '"2005/times" is empty'),
    ("levels lock each other in a cycle",
     edit_plist("levelConfigration.plist", lambda v: v["2012"].update(lock=["1970"])),
     "lock cycle"),
    ("a lock names an unknown level",
     edit_plist("levelConfigration.plist", lambda v: v["2005"].update(lock=["1066"])),
     "\"2005/lock[0]\" names '1066', which is no level"),
    ("the last level opens before the others",
     edit_plist("levelConfigration.plist", lambda v: v["20XX"]["lock"].remove("1970")),
     '"20XX" is not locked behind 1970'),
    ("an attribute grows with two levels",
     edit_plist("personalityConfigration.plist", lambda v: v["body"].append("2005")),
     '"body" lists 2 levels; the values 0..2 need exactly one'),
    ("an attribute level can never read 50 %",
     edit_plist("levelConfigration.plist", lambda v: v["1999"].update(times=[10, 12, 14])),
     "level 1999 has 3 stages, so it never reads 50 %"),
    ("a level has no page",
     edit_plist("Levels.plist", lambda v: v.update(Levels=[p for p in v["Levels"]
                                                           if p["name"] != "1989"])),
     'level "1989" has no page'),
    ("a layout lacks a node the game looks up",
     edit_json("ButtomBar.csb", lambda v: child(child(v["root"], "Background"),
                                                "Sprite_Button")["children"].clear()),
     'res/ButtomBar.csb: node "Background/Sprite_Button/Button_Red" is missing'),
    ("a layout node is of the wrong kind",
     edit_json("TopBar.csb", lambda v: child(v["root"], "Button_Pill").update(type="Sprite")),
     'node "Button_Pill" is a Sprite, not a Button'),
    ("the level selection's root is not anchored at its corner",
     edit_json("LevelLayer.csb", lambda v: v["root"].pop("anchor")),
     'res/LevelLayer.csb: the root is anchored at [0.5, 0.5]'),
    ("album entries so tall that the last one never reaches the page",
     edit_json("DataFileItem.csb", lambda v: v["root"].update(size=[500, 250])),
     "res/DataFileItem.csb: entries 250 high: at the album's upper clamp the last one spans"),
    ("album entries so short that the last one is dragged off the page's top",
     edit_json("DataFileItem.csb", lambda v: v["root"].update(size=[500, 150])),
     "res/DataFileItem.csb: entries 150 high"),
    ("the bottom bar's timeline is too short",
     edit_json("ButtomBar.csb", lambda v: v["timeline"].update(duration=90)),
     "the timeline has 90 frames"),
    ("a girl layout lacks the animation her status names",
     edit_json("girl/Girl_2_1_0.csb", lambda v: v["timeline"]["animations"].pop()),
     'res/girl/Girl_2_1_0.csb: has no animation "speak"'),
    ("a girl layout has no size, so she takes no taps",
     edit_json("girl/Girl_1_0_2.csb", lambda v: v["root"].pop("size")),
     "res/girl/Girl_1_0_2.csb: the root has size None; the girl needs a positive width"),
    ("the hero's layout lacks the event that ends a kick",
     edit_json("field/hero.csb", lambda v: v["timeline"].update(
         events=[e for e in v["timeline"]["events"] if e["name"] != "kickEnd"])),
     'res/field/hero.csb: has no event frame "kickEnd"'),
    ("a world names no introduction",
     edit_plist("world_2005.plist", lambda v: v.pop("introduce")),
     'res/world_2005.plist: "introduce" is missing'),
    # Full-screen pictures reach the top of a 21:9 window (1494 points) from where they stand.
    ("the guide's picture leaves the top and bottom of a tall window uncovered",
     write("bg_start_01.png", png(640, 1480)),
     "res/bg_start_01.png: is 640 x 1480; centred, it must cover the tallest window (640 x 1494)"),
    ("a level background leaves a band above it on a tall window",
     write("field/bg_2012.png", png(640, 1480)),
     "res/field/bg_2012.png: is 640 x 1480; placed at y 0, it must reach the top of the tallest "
     "window (640 x 1494, named by world_2012.plist)"),
    ("a home background, standing 170 points up, is one point short",
     write("home/bg_home_1.png", png(640, 1323)),
     "res/home/bg_home_1.png: is 640 x 1323; placed at y 170, it must reach the top of the "
     "tallest window (640 x 1324, named by girlconfig.plist: economy_1)"),
    ("the eco picture is narrower than the screen",
     write("bg_eco_0.png", png(600, 1324)),
     "res/bg_eco_0.png: is 600 x 1324; placed at y 170"),
    ("a home picture tall enough at 170 points is short as a game over background at 0",
     edit_plist("GameOver.plist", lambda v: v["2"].update(background="home/bg_home_0.png")),
     "res/home/bg_home_0.png: is 640 x 1324; placed at y 0, it must reach the top of the tallest "
     "window (640 x 1494, named by GameOver.plist: 2)"),
    ("a page picture is gone",
     delete("level/stage_2012_title.png"),
     'res/Levels.plist: Levels[1]/title: names "level/stage_2012_title.png"'),
    ("a layout's picture is gone",
     delete("guide_arrow.png"),
     "res/guide_arrow.png: missing"),
    ("a world's music is gone",
     delete("bgm_past.mp3"),
     "res/bgm_past.mp3: missing"),
    ("a speech file is no property list",
     write("girl/speech_1.plist", b"not xml"),
     "res/girl/speech_1.plist: not a readable property list"),
)

# Encodings the game never sees (the mixer converts every sound to the device's format).
ENCODING_FAULTS = (
    ("a sound is stereo",
     stereo("se_album.mp3"),
     "res/se_album.mp3: is not mono"),
    ("a sound is not mp3",
     write("se_ng.mp3", b"RIFF\x00\x00\x00\x00WAVEfmt "),
     "res/se_ng.mp3: is not an mp3 file"),
)


def broken_copy(scratch, index, mutate):
    res = Path(scratch) / str(index) / "res"
    shutil.copytree(ROOT / "res", res)
    mutate(res)
    return res


def run(command, res, *args):
    return subprocess.run([*command, "--res", str(res), *args], capture_output=True, text=True)


class CheckContent(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="check-content-")

    def tearDown(self):
        self.scratch.cleanup()

    def check_faults(self, command, faults):
        def one(index, mutate):
            res = broken_copy(self.scratch.name, index, mutate)
            return run(command, res)

        with ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(one, range(len(faults)), [f[1] for f in faults]))
        for (what, _, expected), result in zip(faults, results):
            with self.subTest(what):
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(expected, result.stdout)

    def test_the_committed_content_passes(self):
        for command in ([CHRONOTAP, "check-content"], [sys.executable, str(ENCODINGS)]):
            with self.subTest(command[-1]):
                result = run(command, ROOT / "res")
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(" 0 problems", result.stdout)

    def test_each_fault_is_reported_with_its_file_and_key(self):
        self.check_faults([CHRONOTAP, "check-content"], FAULTS)

    def test_each_encoding_fault_is_reported(self):
        self.check_faults([sys.executable, str(ENCODINGS)], ENCODING_FAULTS)

    def test_a_bad_command_line_is_refused(self):
        for args in (["--bogus"], ["--res"], ["--res", str(Path(self.scratch.name) / "none")]):
            with self.subTest(args):
                result = subprocess.run([CHRONOTAP, "check-content", *args],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn("usage: chronotap check-content", result.stderr)


class LevelStreets(unittest.TestCase):
    """Characters walk on the street in front of the year's place. On a 16:9 window (1138
    points, the top bar over its upper 140) the play zone ends 300 points below the top and a
    character's feet stay its height (96 at least) and 50 points below that: up to there no
    outlined shape (the scenery's dark outline) stands in a level's background, and between
    there and the bar each level's place shows."""

    WINDOW, BAR, ZONE_BOTTOM, FEET_BELOW_TOP = 1138, 140, 150, 300 + 96 + 50
    OUTLINE = (0x2B, 0x2B, 0x3A)

    def outlined(self, rows, height, low, high):
        return [(x, up) for up in range(low, high + 1)
                for x, pixel in enumerate(rows[height - 1 - up])
                if sum(abs(a - b) for a, b in zip(pixel, self.OUTLINE)) <= 30]

    def test_the_play_zone_is_street_and_the_place_shows_above_it(self):
        res = ROOT / "res"
        config = plistlib.loads((res / "levelConfigration.plist").read_bytes())
        feet = self.WINDOW - self.FEET_BELOW_TOP
        for level in config.values():
            world = plistlib.loads((res / level["map"]).read_bytes())
            with self.subTest(world["background"]):
                width, height, rows = read_png((res / world["background"]).read_bytes())
                self.assertEqual(self.outlined(rows, height, self.ZONE_BOTTOM, feet)[:3], [],
                                 "outlined scenery where feet reach (x, points above the "
                                 "bottom)")
                place = self.outlined(rows, height, feet + 1, self.WINDOW - self.BAR)
                self.assertGreater(len(place), width, "no place between the play zone and "
                                   "the top bar")


if __name__ == "__main__":
    CHRONOTAP = sys.argv.pop(1)
    unittest.main(verbosity=2)
