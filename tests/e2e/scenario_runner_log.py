"""What a run writes to standard error: the log's warnings and errors (content problems, the
game's own), and its info and debug lines only with --verbose."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario  # noqa: E402

exe, res = sys.argv[1], os.path.abspath(sys.argv[2])
if not os.path.isfile(os.path.join(res, "levelConfigration.plist")):
    print("runner log: skipped (no content)")
    sys.exit(77)
scenario = Scenario("runner log")


def run(args):
    done = subprocess.run([exe, "--headless", "--store", ":memory:"] + args, capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def levels(err):
    return {line.split("]")[0] + "]" for line in err.splitlines()}


# A play-through: thousands of info lines (every touch the game handles), all behind --verbose.
play = ["--autoplay", "--autoplay-turns", "1", "--res", res]
status, quiet, err = run(play)
scenario.equal(status, 0, "play-through: exit status")
scenario.equal(err, "", "play-through: nothing on standard error")
status, out, err = run(play + ["--verbose"])
scenario.equal(status, 0, "--verbose: exit status")
scenario.check(levels(err) >= {"[info]", "[debug]"} and len(err.splitlines()) > 1000,
               f"--verbose: the info and debug lines: {err[:300]!r}")
scenario.check("autoplay finished 1 play-throughs" in out and "ran " in quiet,
               "both play through, with the runner's own lines on standard output")

# Content with problems: the errors stay without --verbose, and nothing else comes with them.
with tempfile.TemporaryDirectory() as folder:
    for name in os.listdir(res):
        if name not in ("config_guide.plist", "bgm_openig.mp3"):
            os.symlink(os.path.join(res, name), os.path.join(folder, name))
    with open(os.path.join(folder, "config_guide.plist"), "w") as f:
        f.write("not a property list")
    status, out, err = run(["--quit-after", "1", "--res", folder])
    scenario.equal(status, 0, "broken content: exit status")
    scenario.equal(levels(err), {"[error]"}, f"broken content: only its errors: {err!r}")
    for part in ("file not found: 'bgm_openig.mp3'", "config_guide.plist:1: malformed"):
        scenario.check(part in err, f"broken content: says {part!r}: {err!r}")

scenario.finish()
