"""The protocol through the real process: bad lines get error answers and the session goes on,
standard output holds nothing but answers, a screenshot is a PNG of the frame size, and the end
of standard input ends the session with status 0."""

import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario, run_driver  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("protocol")

with tempfile.TemporaryDirectory() as folder:
    shot = os.path.join(folder, "frame.png")
    lines = [
        "hello",
        "",
        "[1, 2]",
        '{"cmd": "warp"}',
        '{"cmd": "advance"}',
        '{"cmd": "advance", "seconds": 0.5}',
        '{"cmd": "tap_node", "name": "nobody"}',
        json.dumps({"cmd": "screenshot", "path": shot}),
        json.dumps({"cmd": "screenshot", "path": os.path.join(folder, "no", "such", "x.png")}),
        '{"cmd": "info"}',
    ]
    status, out, _ = run_driver(
        exe, ["--drive", "--res", res, "--time", "1000", "--frame-size", "360x640"],
        stdin="\n".join(lines) + "\n")
    scenario.equal(status, 0, "the end of input ends the session")
    answers = [json.loads(line) for line in out.splitlines()]
    scenario.equal(len(answers), len(lines), "one answer per line, nothing else")
    oks = [answer["ok"] for answer in answers]
    scenario.equal(oks, [False] * 5 + [True, False, True, False, True], "which lines succeed")
    for line, answer in zip(lines, answers):
        if not answer["ok"]:
            scenario.check(isinstance(answer.get("error"), str) and answer["error"].endswith("."),
                           f"{line!r} is answered with a sentence: {answer}")
    scenario.equal(answers[5]["frames"], 30, "half a second of frames")
    info = answers[-1]
    scenario.equal(info["frames"], 30, "bad lines run no frames")
    scenario.equal(info["frame_size"], [360, 640], "frame size")
    scenario.equal(info["visible_size"], [640, 1138], "visible design size")
    scenario.equal(info["clock"], 1000.5, "the clock moved with the frames only")

    with open(shot, "rb") as f:
        header = f.read(24)
    scenario.equal(header[:8], b"\x89PNG\r\n\x1a\n", "the screenshot is a PNG")
    scenario.equal(struct.unpack(">II", header[16:24]), (360, 640), "of the frame size")

# A reader that goes away: the driver ends with status 1 at its next answer, not by a signal.
reader_gone = subprocess.Popen(
    [exe, "--drive", "--res", res, "--time", "1000"], stdin=subprocess.PIPE,
    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
reader_gone.stdout.close()
try:
    reader_gone.stdin.write(b'{"cmd": "info"}\n')
    reader_gone.stdin.close()
except BrokenPipeError:
    pass
scenario.equal(reader_gone.wait(timeout=60), 1, "exit status when the reader is gone")

scenario.finish()
