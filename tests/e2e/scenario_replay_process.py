"""`chronotap --replay` as a person runs it: from a folder without the game's content, on a
recording whose last line a killed run left cut short, and on recordings with a bad line."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario  # noqa: E402

exe, res = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
if not os.path.isfile(os.path.join(res, "levelConfigration.plist")):
    print("replay process: skipped (no content)")
    sys.exit(77)
scenario = Scenario("replay process")
env = {k: v for k, v in os.environ.items() if k != "CHRONOTAP_RES"}


def run(args, cwd=None):
    done = subprocess.run([exe] + args, capture_output=True, text=True, timeout=300, cwd=cwd,
                          env=env)
    return done.returncode, done.stdout, done.stderr


def write(path, lines, newline_at_end=True):
    with open(path, "w") as f:
        f.write("\n".join(lines) + ("\n" if newline_at_end else ""))


with tempfile.TemporaryDirectory() as folder:
    recording = os.path.join(folder, "run.jsonl")
    status, out, err = run(["--headless", "--autoplay", "--quit-after", "60", "--res", res,
                            "--store", os.path.join(folder, "store.sqlite"), "--record",
                            recording])
    scenario.equal(status, 0, f"the recorded run: {err[-400:]!r}")
    with open(recording) as f:
        lines = f.read().splitlines()
    touches = [i for i, line in enumerate(lines) if '"touch"' in line]
    scenario.check(len(touches) >= 4 and lines[-1].startswith('{"end":'),
                   f"the run touched and ended: {lines[:3]!r}")

    # From a folder that holds no content, or a res/ that is not the game's: the runner's one
    # line and exit status, before the recording is read.
    elsewhere = os.path.join(folder, "elsewhere")
    os.mkdir(elsewhere)
    for what, make in (("no res", False), ("an empty res", True)):
        if make:
            os.mkdir(os.path.join(elsewhere, "res"))
        status, out, err = run(["--replay", recording], cwd=elsewhere)
        scenario.equal(status, 1, f"{what}: exit status")
        scenario.equal(len(err.splitlines()), 1, f"{what}: one line: {err[:600]!r}")
        scenario.check(err.startswith("chronotap: the content folder 'res' "),
                       f"{what}: names the folder: {err[:200]!r}")
        scenario.check("replayed" not in out, f"{what}: nothing ran: {out!r}")

    # Killed while writing a touch: the end line never came and the last one stops halfway.
    # It replays up to the line before, and says once which line it left out.
    cut = touches[-2]
    torn = os.path.join(folder, "torn.jsonl")
    write(torn, lines[:cut] + [lines[cut][:len(lines[cut]) // 2]], newline_at_end=False)
    status, out, err = run(["--replay", torn, "--res", res])
    scenario.equal(status, 0, f"torn: exit status: {err[-600:]!r}")
    scenario.equal(err.splitlines(), [f"chronotap: --replay: {torn}:{cut + 1}: the last line is cut short "
                           f"(the run stopped while writing it); replaying up to line {cut}"],
                   "torn: one line naming the file and the line left out")
    last_frame = int(lines[cut - 1].split('"frame":')[1].split(",")[0])
    scenario.check(f"replayed {last_frame + 1} frames of {torn}\n" in out,
                   f"torn: runs to the frame of the last whole line ({last_frame}): {out!r}")

    # The same cut line anywhere but last is a bad line: refused, naming it.
    middle = os.path.join(folder, "middle.jsonl")
    write(middle, lines[:cut] + [lines[cut][:len(lines[cut]) // 2]] + lines[cut + 1:])
    # A number no double holds is refused the same way, not an abort.
    huge = os.path.join(folder, "huge.jsonl")
    first = touches[0]
    write(huge, lines[:first] + [lines[first].split('"x":')[0] + '"x":1e400,"y":2.0}']
          + lines[first + 1:])
    for what, path, line, says in (("a cut line in the middle", middle, cut + 1, "not a JSON"),
                                   ("x beyond a double", huge, first + 1, "out of range")):
        status, out, err = run(["--replay", path, "--res", res])
        scenario.equal(status, 2, f"{what}: exit status")
        scenario.check(f"chronotap: --replay: {path}:{line}: " in err and says in err,
                       f"{what}: names the line: {err[-300:]!r}")
        scenario.check("replayed" not in out, f"{what}: nothing ran: {out!r}")

scenario.finish()
