"""A level's game scene started directly (--start level:NAME): what the launch sets up is in
place (stored flags, preloaded sounds, volumes), the game scene holds the level's world, and the
clock seeds the random generator as for a world on its own."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Driver, Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("level start")


def play(time=1000):
    with Driver(exe, res, time=time, start="level:2012") as game:
        info = game.ok("info")
        scenario.equal(info["scene"], "ZuGameScene", "the running game layer")
        store = game.ok("store")["store"]
        scenario.equal(store.get("FiveSwitch"), True, "FiveSwitch stored")
        scenario.equal(store.get("status_0_0_0"), True, "status_0_0_0 stored")
        calls = game.ok("audio")["calls"]
        loaded = {c["file"] for c in calls if c["op"] == "loadEffect" and c["loaded"]}
        scenario.check({"se_clear.mp3", "se_punch.mp3", "voice/p0_l0_s0.mp3"} <= loaded,
                       "effects and voices are preloaded")
        volumes = [(c["op"], c["volume"]) for c in calls if "volume" in c]
        scenario.equal(volumes, [("setMusicVolume", 0.7), ("setEffectsVolume", 1.0)], "volumes")
        worlds = game.ok("find", type="ZuWorld")["nodes"]
        scenario.equal(len(worlds), 1, "one world")
        grids = game.ok("find", type="GridNode")["nodes"]
        scenario.check(worlds and any(worlds[0]["path"].startswith(g["path"] + "/")
                                      for g in grids), f"the world is in a grid node: {grids}")
        game.ok("advance", seconds=2)
        tree = game.ok("tree")["scene"]
        scenario.equal(game.quit(), 0, "quit")
        return tree


if not os.path.exists(os.path.join(res, "world_2012.plist")):
    print(f"level start: no level content in {res}")
    sys.exit(77)
first, second, other = play(), play(), play(time=2000)
scenario.check(first == second, "two runs with the same --time give the same tree")
scenario.check(first != other, "a run with another --time gives another tree")
scenario.finish()
