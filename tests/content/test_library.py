#!/usr/bin/env python3
"""The content library writes what the game's readers expect: property lists that read back
as written, layout documents that are plain JSON, and no file outside res/."""

import datetime
import json
import plistlib
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "content"))

import context  # noqa: E402
import layout  # noqa: E402
import plist  # noqa: E402


class PropertyLists(unittest.TestCase):
    def test_values_read_back_as_written(self):
        value = {
            "text": "a <b> & \"c\" é 時",
            "line break": "one\\ntwo",  # the two characters backslash and n stay as they are
            "flags": [True, False],
            "numbers": [0, -7, 2**40, 1.5, -0.25],
            "nested": {"empty dict": {}, "empty list": [], "data": b"\x00\xff"},
            "date": datetime.datetime(2015, 4, 1, 12, 30),
        }
        self.assertEqual(plistlib.loads(plist.dumps(value).encode()), value)

    def test_booleans_are_not_written_as_integers(self):
        text = plist.dumps({"a": True, "b": 1})
        self.assertIn("<true/>", text)
        self.assertIn("<integer>1</integer>", text)

    def test_keys_keep_their_order(self):
        keys = ["status_2_2_2", "economy_0", "status_0_0_0"]
        self.assertEqual(list(plistlib.loads(plist.dumps(dict.fromkeys(keys, 1)).encode())),
                         keys)

    def test_values_without_a_form_are_refused_with_their_place(self):
        for value, where in (({"a": {"b": float("nan")}}, "x/a/b"), ({"a": [None]}, "x/a[0]"),
                             ({1: "one"}, "x")):
            with self.subTest(where):
                with self.assertRaises(plist.PlistError) as raised:
                    plist.dumps(value, "x")
                self.assertIn(where, str(raised.exception))


class Layouts(unittest.TestCase):
    def test_documents_are_plain_json_with_whole_numbers(self):
        root = layout.node("Root", size=(640.0, 120), children=[
            layout.node("Button_Red", "Button", position=(600.5, 60.0), visible=None)])
        timeline = layout.timeline(180, animations=[layout.animation("loop", 0, 180)],
                                   tracks=[layout.track("Button_Red", "rotation",
                                                        [(0, 0), (180, 360.0, True)])],
                                   events=[layout.event(90, "b"), layout.event(10, "a")])
        document = json.loads(layout.dumps(root, timeline))
        self.assertEqual(document["root"]["size"], [640, 120])
        button = document["root"]["children"][0]
        self.assertEqual(button, {"name": "Button_Red", "type": "Button",
                                  "position": [600.5, 60]})
        self.assertEqual(document["timeline"]["tracks"][0]["frames"][1],
                         {"frame": 180, "value": 360, "tween": True})
        self.assertEqual([e["name"] for e in document["timeline"]["events"]], ["a", "b"])


class Context(unittest.TestCase):
    def test_names_stay_inside_res(self):
        with tempfile.TemporaryDirectory() as scratch:
            ctx = context.Context(Path(scratch) / "res", scratch)
            self.assertEqual(ctx.path("girl/a.plist"), Path(scratch) / "res" / "girl" / "a.plist")
            self.assertIn("girl/a.plist", ctx.written)
            for name in ("../outside.png", "/etc/passwd", "girl/../../x"):
                with self.subTest(name), self.assertRaises(ValueError):
                    ctx.path(name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
