"""The launch sequence's store writes, on a first launch into an empty store (with the guide seen
to its end) and on a second launch into the store the first one left (with a few keys changed in
between)."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Driver, Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("launch store writes")

FIRST_LAUNCH = {
    "FiveSwitch": True,
    "status_0_0_0": True,
    "kIsFirstLoad": True,
    "kKeyDefaultPills": 1,
    "kKeyTurnNumber": 0,
}

with tempfile.TemporaryDirectory() as folder:
    store = os.path.join(folder, "store.sqlite")

    with Driver(exe, res, store=store) as game:
        scenario.equal(game.ok("store")["store"], FIRST_LAUNCH, "first launch")
        info = game.ok("info")
        scenario.equal(info["scene"], "FrontLayer", "the first scene")
        scenario.equal(info["frames"], 0, "the launch runs no frame")
        scenario.equal(len(game.ok("find", type="GuideLayer")["nodes"]), 1,
                       "the first launch plays the guide")
        game.ok("advance", seconds=51)
        scenario.equal(game.ok("store")["store"], dict(FIRST_LAUNCH, NotFirstTime=True),
                       "the guide has been seen")
        # What the player did meanwhile; the launch must put the two flags back.
        game.ok("store_set", key="FiveSwitch", value=False)
        game.ok("store_set", key="status_0_0_0", value=False)
        game.ok("store_set", key="kKeyDefaultPills", value=4)
        game.ok("store_set", key="kKeyTurnNumber", value=2)
        scenario.equal(game.quit(), 0, "quit exit status")

    with Driver(exe, res, store=store) as game:
        second = dict(FIRST_LAUNCH, NotFirstTime=True, kKeyDefaultPills=4, kKeyTurnNumber=2)
        scenario.equal(game.ok("store")["store"], second, "second launch")
        scenario.equal(game.ok("info")["scene"], "FrontLayer", "the first scene again")
        scenario.equal(game.ok("find", type="GuideLayer")["nodes"], [], "no guide the second time")

    # The same store file is kept by one process at a time.
    with Driver(exe, res, store=store) as holder:
        holder.ok("info")
        with Driver(exe, res, store=store) as intruder:
            try:
                intruder.send("info")
                scenario.check(False, "a second process on the same store must not start")
            except Exception:
                scenario.check("held by another chronotap" in intruder.stderr(),
                               "the second process says the store is taken: " +
                               intruder.stderr())
            scenario.equal(intruder.wait(), 1, "the second process's exit status")
        scenario.equal(holder.ok("store")["store"], second, "the intruder changed nothing")

scenario.finish()
