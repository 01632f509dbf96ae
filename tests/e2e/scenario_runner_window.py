"""The runner in a window, on a small virtual screen (xvfb): the window is titled "chronotap"
and the screenshot is written at the frame's size, as headless writes it, not the window's."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
if shutil.which("xvfb-run") is None or shutil.which("xdotool") is None:
    print("runner window: skipped (needs xvfb-run and xdotool)")
    sys.exit(77)
scenario = Scenario("runner window")

with tempfile.TemporaryDirectory() as folder:
    shot = os.path.join(folder, "last-frame.png")
    # The window is fitted to the 640x480 screen, far smaller than the 720x1280 frame.
    script = ('"$0" --quit-after 3 --res "$1" --store "$2" --screenshot "$3" & game=$!; '
              "timeout 3 xdotool search --sync --name '^chronotap$' >/dev/null "
              "&& echo 'window titled chronotap'; wait $game")
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    done = subprocess.run(
        ["xvfb-run", "-a", "-s", "-screen 0 640x480x24", "sh", "-c", script, exe, res,
         os.path.join(folder, "store.sqlite"), shot],
        capture_output=True, text=True, timeout=120, env=env)
    scenario.equal(done.returncode, 0, f"exit status: {done.stderr[-400:]!r}")
    scenario.check("chronotap: window," in done.stdout, f"ran in a window: {done.stdout!r}")
    scenario.check("window titled chronotap" in done.stdout, "the window's title")
    size = None
    if os.path.exists(shot):
        with open(shot, "rb") as png:
            size = struct.unpack(">II", png.read(24)[16:24])
    scenario.equal(size, (720, 1280), "the screenshot's size")

scenario.finish()
