"""The desktop runner's own command line: content folders it cannot play, options it does not
know, a display that is not there, and the README's driver example on its shipped command file."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("runner command line")
example = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "examples",
                       "commands.jsonl")


def run(args, env=None, stdin=None):
    done = subprocess.run([exe] + args, capture_output=True, text=True, timeout=120, env=env,
                          stdin=stdin)
    return done.returncode, done.stdout, done.stderr


with tempfile.TemporaryDirectory() as folder:
    store = os.path.join(folder, "store.sqlite")
    shot = os.path.join(folder, "last-frame.png")
    empty = os.path.join(folder, "empty")
    os.mkdir(empty)
    common = ["--headless", "--quit-after", "0.1", "--store", store, "--screenshot", shot]

    # A folder that is not the game's content: one line, exit status 1, nothing started.
    for name, res_dir, message in (
            ("missing folder", os.path.join(folder, "missing"), "does not exist"),
            ("empty folder", empty, "has no levelConfigration.plist"),
            ("a file", example, "does not exist")):
        status, out, err = run(common + ["--res", res_dir])
        scenario.equal(status, 1, f"{name}: exit status")
        scenario.equal(len(err.splitlines()), 1, f"{name}: one line: {err!r}")
        scenario.check(message in err and res_dir in err, f"{name}: says why: {err!r}")
        scenario.check(not os.path.exists(shot), f"{name}: nothing ran")

    # An option that takes no value, or none at all, is unknown wherever it stands.
    for args, message in ((["--bogus"], "unknown option '--bogus'"),
                          (["--bogus", "1"], "unknown option '--bogus'"),
                          (["--headless", "--autoplay", "--bogus"], "unknown option '--bogus'"),
                          (["--headless", "--res"], "'--res' needs a value"),
                          (["--headless", "--quit-after"], "'--quit-after' needs a value"),
                          # Numbers that are none, or that wrap around in an int.
                          (["--headless", "--quit-after", ""],
                           "--quit-after needs a number of seconds, not ''"),
                          (["--headless", "--quit-after", "1e400"],
                           "--quit-after needs a number of seconds, not '1e400'"),
                          (["--headless", "--frame-size", "4294967297x1280"],
                           "--frame-size needs WxH in pixels, not '4294967297x1280'"),
                          (["--headless", "--frame-size", "720x1280x"],
                           "--frame-size needs WxH in pixels, not '720x1280x'")):
        status, out, err = run(args)
        scenario.equal(status, 2, f"{args}: exit status")
        scenario.check(err.startswith("chronotap: " + message + "\n"), f"{args}: {err!r}")

    # A DISPLAY with no X server behind it: what happened, in one line, and nothing from the
    # system's libraries.
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
    env["DISPLAY"] = ":4711"
    status, out, err = run(["--quit-after", "0.1", "--res", res, "--store", store,
                            "--screenshot", shot], env=env)
    scenario.equal(status, 0, "no X server: exit status")
    scenario.check('no display (DISPLAY is ":4711" but no X server answers there); running '
                   'headless' in out, f"no X server: says so: {out!r}")
    foreign = [line for line in err.splitlines() if not line.startswith("[")]
    scenario.equal(foreign, [], "no X server: nothing but the game's log on standard error")

    # No display at all: headless for as long as it says, autoplay too (its turns, when given,
    # else the default time).
    # Nothing is left behind in the temporary folder.
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["TMPDIR"] = os.path.join(folder, "tmp")
    os.mkdir(env["TMPDIR"])
    for args, says, ran in (
            (["--autoplay"], "running headless for 10 s instead", "ran 600 frames (10.00 s"),
            (["--autoplay", "--autoplay-turns", "1"],
             "running headless until 1 play-through is finished instead",
             "autoplay finished 1 play-throughs")):
        fresh = os.path.join(folder, "no-display-%d.sqlite" % len(args))
        status, out, err = run(args + ["--res", res, "--store", fresh], env=env)
        scenario.equal(status, 0, f"no display {args}: exit status")
        scenario.check(says in out and ran in out, f"no display {args}: does what it says: {out!r}")
        scenario.check("screenshot of the last frame written" not in out,
                       f"no display {args}: no picture unasked: {out!r}")
        scenario.equal(os.listdir(env["TMPDIR"]), [], f"no display {args}: left in TMPDIR")
    os.remove(shot)
    status, out, err = run(["--quit-after", "0.1", "--res", res, "--store", store,
                            "--screenshot", shot], env=env)
    scenario.check(f"screenshot of the last frame written to {shot}\n" in out
                   and os.path.isfile(shot), f"no display: the picture asked for: {out!r}")

    # The README's driver example, on the command file shipped with it.
    with open(example) as commands:
        status, out, err = run(["--drive", "--time", "1000", "--res", res, "--start",
                                "world:world_2012.plist"], stdin=commands)
    scenario.equal(status, 0, "example: exit status")
    answers = [json.loads(line) for line in out.splitlines()]
    with open(example) as commands:
        scenario.equal(len(answers), len(commands.read().splitlines()), "example: an answer each")
    scenario.check(all(a.get("ok") is True for a in answers), f"example: all ok: {out[:400]!r}")
    played = [c.get("file") for a in answers for c in a.get("calls", [])
              if c.get("op") == "playEffect"]
    scenario.check("se_punch.mp3" in played, f"example: the tap punches a character: {played}")

scenario.finish()
