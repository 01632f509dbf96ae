#!/usr/bin/env python3
"""Kills a headless autoplay run with SIGKILL at random moments and starts it again on the same
store, again and again: each run must start with its store (not set aside, not held by the
killed one), every store dump between runs must read, and the progress read back never goes
back: within a play-through no level's stage count falls; a new play-through (the turn count
goes round 0, 1, 2 and back to 0 or 1 at each game over) may start all levels afresh.

usage: autoplay_kills.py CHRONOTAP RES [--kills N] [--seed S]
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STAGE_SUFFIX = "StageSaveKey"
TURN_KEY = "kKeyTurnNumber"


def progress(chronotap, store):
    """(turn, {level key: stage}) from a dump of the store; exits on an unreadable one."""
    done = subprocess.run([chronotap, "store", "dump", "--store", store],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        sys.exit(f"store dump exited {done.returncode}: {done.stderr.strip()}")
    try:
        entries = json.loads(done.stdout)
    except json.JSONDecodeError as error:
        sys.exit(f"store dump is no JSON ({error}):\n{done.stdout}")
    turn = entries.get(TURN_KEY, {}).get("value", 0)
    stages = {key: entry["value"] for key, entry in entries.items() if key.endswith(STAGE_SUFFIX)}
    return turn, stages


def not_set_up(store):
    """Whether the first launch was killed before it had set its store up: no file yet, or the
    empty file SQLite creates before the first write (the next launch sets it up)."""
    return not os.path.exists(store) or os.path.getsize(store) == 0


# The turn counts a game over may lead to from each (2 falls back to 0, then a new turn starts).
NEXT_TURNS = {0: {1}, 1: {2}, 2: {0, 1}}

# What a start on a store left by a killed run must never say.
BAD_START = ("moved aside", "could not be opened", "in use by another", "progress is not saved")


def behind(before, now):
    """Why `now` is behind `before`, or None."""
    (turn, stages), (new_turn, new_stages) = before, now
    if new_turn != turn:
        if new_turn in NEXT_TURNS.get(turn, set()):
            return None
        return f"the turn count went from {turn} to {new_turn}"
    for key, stage in stages.items():
        if new_stages.get(key, 0) < stage:
            return f"{key} went from {stage} to {new_stages.get(key, 0)}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("chronotap")
    parser.add_argument("res")
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--longest", type=float, default=0.6,
                        help="longest real time in seconds before a kill")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"seed {seed}")

    folder = tempfile.mkdtemp(prefix="chronotap-kills-")
    store = os.path.join(folder, "store.sqlite")
    last = (0, {})
    seen_store = False
    try:
        for kill in range(1, args.kills + 1):
            # At most one game over a run, so the turn count read back is one step on at most
            # (a headless play-through can take less than the longest wait).
            game = subprocess.Popen(
                [args.chronotap, "--autoplay", "--autoplay-turns", "1", "--headless", "--res",
                 args.res, "--store", store, "--screenshot", ""],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(rng.uniform(0.02, args.longest))
            if game.poll() is not None and game.returncode != 0:
                sys.exit(f"run {kill} failed (exit {game.returncode}) before its kill:\n"
                         + game.stderr.read().decode(errors="replace"))
            if game.poll() is None:
                game.send_signal(signal.SIGKILL)
            game.wait()
            said = game.stderr.read().decode(errors="replace")
            game.stderr.close()
            for line in said.splitlines():
                if any(bad in line for bad in BAD_START):
                    sys.exit(f"run {kill} did not start on its store: {line}; seed {seed}")
            if not seen_store and not_set_up(store):
                # Killed before the first launch had set its store up: nothing to read yet.
                continue
            seen_store = True
            now = progress(args.chronotap, store)
            why = behind(last, now)
            if why:
                sys.exit(f"after kill {kill} the progress read back is behind: {why}\n"
                         f"before {last}\nnow    {now}\nseed {seed}")
            last = now
        # The game still starts and quits normally on the store left by the last kill.
        final = subprocess.run([args.chronotap, "--headless", "--quit-after", "1", "--res",
                                args.res, "--store", store, "--screenshot", ""],
                               capture_output=True, text=True, timeout=120)
        if final.returncode != 0 or "ran 60 frames" not in final.stdout:
            sys.exit(f"the run after the last kill failed (exit {final.returncode}):\n"
                     f"{final.stdout}{final.stderr}")
        if any(bad in final.stderr for bad in BAD_START):
            sys.exit(f"the store was damaged by the kills:\n{final.stderr}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{args.kills} kills, at the end turn {last[0]}, stages {last[1]}")


if __name__ == "__main__":
    main()
