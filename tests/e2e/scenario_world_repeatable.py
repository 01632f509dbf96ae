"""A world started on its own through the real process: it runs, plays its music, and the same
--time with the same commands gives the same run, node for node, and another --time another
run (the clock seeds the random generator)."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Driver, Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("world repeatable")
WORLD = "world_2012.plist"


def play(time=1000):
    with Driver(exe, res, time=time, start="world:" + WORLD) as game:
        game.ok("advance", seconds=1.5)
        info = game.ok("info")
        scenario.equal(info["scene"], "ZuWorld", "the running game layer")
        world = game.ok("find", type="ZuWorld")["nodes"]
        scenario.equal(len(world), 1, "one world")
        scenario.check(world and world[0]["props"]["itemCount"] > 0,
                       f"the world has characters: {world}")
        music = [c for c in game.ok("audio")["calls"] if c["op"] == "playMusic"]
        scenario.check(len(music) == 1 and music[0]["loop"] is True,
                       f"the world's music loops: {music}")
        # Whatever the characters do, a tap in the middle of the field and some time later.
        game.ok("tap", x=320, y=450)
        game.ok("advance", seconds=2)
        tree = game.ok("tree")["scene"]
        scenario.equal(game.quit(), 0, "quit")
        return tree


if not os.path.exists(os.path.join(res, WORLD)):
    print(f"world repeatable: no {WORLD} in {res}")
    sys.exit(77)
first, second, other = play(), play(), play(time=2000)
scenario.check(first == second, "two runs with the same --time give the same tree")
scenario.check(first != other, "a run with another --time gives another tree")
scenario.finish()
