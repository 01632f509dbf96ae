#!/usr/bin/env python3
"""A long headless autoplay run on virtual time, meant for the sanitizer build: no sanitizer
report, a normal exit, and a store that reads back sane at the end.

usage: soak_autoplay.py CHRONOTAP RES [--seconds GAME_SECONDS]

CI plays a few minutes of game time; for an hour or more:
  cmake --preset asan && cmake --build --preset asan
  tests/soak/soak_autoplay.py build/asan/app/chronotap res --seconds 3600
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPORT = re.compile(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")
FINISHED = re.compile(r"autoplay finished (\d+) play-throughs \((\d+) stages with a box\)")
VIRTUAL = re.compile(r"ran (\d+) frames \(([\d.]+) s of virtual time\)")


def turn_after(play_throughs):
    return 0 if play_throughs == 0 else 1 if play_throughs % 2 else 2


def fail(message, output=""):
    sys.exit(f"soak: {message}\n{output[-6000:]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("chronotap")
    parser.add_argument("res")
    parser.add_argument("--seconds", type=float, default=300, help="game time to play")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="chronotap-soak-")
    store = os.path.join(folder, "store.sqlite")
    try:
        run = subprocess.run(
            [args.chronotap, "--autoplay", "--headless", "--quit-after", str(args.seconds),
             "--res", args.res, "--store", store, "--screenshot", os.path.join(folder, "last.png")],
            capture_output=True, text=True)
        output = run.stdout + run.stderr
        if REPORT.search(output):
            fail("a sanitizer report", output)
        if run.returncode != 0:
            fail(f"exit {run.returncode}", output)
        virtual = VIRTUAL.search(run.stdout)
        finished = FINISHED.search(run.stdout)
        if not virtual or not finished:
            fail("no frame count or autoplay summary", output)
        seconds = float(virtual.group(2))
        if seconds < args.seconds - 1:
            fail(f"played {seconds} s of game time, not {args.seconds}", output)
        turns = int(finished.group(1))

        dump = subprocess.run([args.chronotap, "store", "dump", "--store", store],
                              capture_output=True, text=True)
        if dump.returncode != 0 or REPORT.search(dump.stdout + dump.stderr):
            fail(f"store dump exited {dump.returncode}", dump.stdout + dump.stderr)
        try:
            entries = json.loads(dump.stdout)
        except json.JSONDecodeError as error:
            fail(f"store dump is no JSON ({error})", dump.stdout)
        # The turn count goes 0, 1, 2, then back to 1 at each game over after the second;
        # a game over under way at the end may have moved it one further.
        turn = entries.get("kKeyTurnNumber", {}).get("value")
        expected = turn_after(turns)
        if turn not in (expected, turn_after(turns + 1)):
            fail(f"turn count {turn!r} after {turns} finished play-throughs, not {expected}",
                 dump.stdout)
        stages = {key: entry["value"] for key, entry in entries.items()
                  if key.endswith("StageSaveKey")}
        for key, stage in stages.items():
            if not isinstance(stage, int) or not 0 <= stage <= 100:
                fail(f"{key} is {stage!r}", dump.stdout)
        print(f"soak: {seconds:.0f} s of game time, {turns} play-throughs, turn count {turn}, "
              f"stages {stages}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
