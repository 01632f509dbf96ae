#!/usr/bin/env python3
"""The launch with the committed res/ (through the automation driver): nothing is logged but the
start hook's own line, and every effect, voice and music file the content names is preloaded
and found.

    test_launch_with_content.py CHRONOTAP RES
"""

import json
import plistlib
import subprocess
import sys
from pathlib import Path


def main():
    chronotap, res = sys.argv[1], Path(sys.argv[2])
    commands = [{"cmd": "advance", "seconds": 0.5}, {"cmd": "log"}, {"cmd": "audio"},
                {"cmd": "quit"}]
    run = subprocess.run([chronotap, "--drive", "--res", str(res)], capture_output=True,
                         text=True, timeout=120,
                         input="".join(json.dumps(c) + "\n" for c in commands))
    if run.returncode != 0:
        print(f"the driver failed ({run.returncode}): {run.stderr}")
        return 1
    answers = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
    log, audio = answers[1]["lines"], answers[2]["calls"]
    # The native start hook names itself once, as on the phone; anything else is a problem.
    start_hook = "main: chronotap_native_start"
    problems = [f"logged: {line}" for line in log if line != start_hook]
    if log.count(start_hook) != 1:
        problems.append(f"the start hook logged {log.count(start_hook)} times, not once")

    # Every voice of every speech file the girl's statuses name, the 11 effects, the 7 loops.
    config = plistlib.loads((res / "girlconfig.plist").read_bytes())
    voices = set()
    for key, status_file in config.items():
        if key.startswith("status_"):
            status = plistlib.loads((res / status_file).read_bytes())
            speech = plistlib.loads((res / status["speakcontent"]).read_bytes())
            voices |= {entry["sound"] for line in speech.values() for entry in line.values()}
    effects = {c["file"] for c in audio if c["op"] == "loadEffect" and c.get("loaded")}
    music = {c["file"] for c in audio if c["op"] == "loadMusic" and c.get("loaded")}
    problems += [f"voice not preloaded: {v}" for v in sorted(voices - effects)]
    problems += [f"not loaded: {c['file']}" for c in audio
                 if c["op"] in ("loadEffect", "loadMusic") and not c.get("loaded")]
    if len(effects - voices) != 11:
        problems.append(f"{len(effects - voices)} effects preloaded, not 11")
    if len(music) != 7:
        problems.append(f"{len(music)} music files preloaded, not 7")
    for line in problems:
        print(line)
    print(f"launch: {len(voices)} voices, {len(effects - voices)} effects, {len(music)} music "
          f"files preloaded; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
