"""A windowed session played with real mouse clicks (xvfb, xdotool) records itself beside its
save, and that recording replays headless to the same store and, pixel for pixel, the same final
frame. The window draws with SDL's software renderer here, as the replay does: the GL driver's
pixels are its own."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Driver, Scenario  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
if shutil.which("xvfb-run") is None or shutil.which("xdotool") is None:
    print("runner window replay: skipped (needs xvfb-run and xdotool)")
    sys.exit(77)
scenario = Scenario("runner window replay")
FRAME_W, FRAME_H = 720, 1280
SCALE = FRAME_W / 640  # design points to frame pixels (the design is 640 wide)


def window_point(box):
    """The centre of a design-point box, in the window's pixels (origin top left)."""
    x, y, w, h = box
    return round((x + w / 2) * SCALE), round(FRAME_H - (y + h / 2) * SCALE)


def store_set(store, key, kind, value):
    subprocess.run([exe, "store", "set", key, kind, value, "--store", store], check=True,
                   capture_output=True)


def store_dump(store):
    return subprocess.run([exe, "store", "dump", "--store", store], capture_output=True,
                          text=True).stdout


with tempfile.TemporaryDirectory() as folder:
    save = os.path.join(folder, "save")
    os.makedirs(save)
    store = os.path.join(save, "store.sqlite")
    # A later launch with 2012 unfinished: the home screen under the rating request.
    store_set(store, "NotFirstTime", "bool", "true")
    store_set(store, "2012StageSaveKey", "int", "2")
    # Where the rating's cancel button and the girl are on that screen, as the driver sees it.
    probe = os.path.join(folder, "probe.sqlite")
    shutil.copy(store, probe)
    with Driver(exe, res, store=probe) as game:
        game.ok("advance", seconds=1.5)
        cancel = window_point(game.ok("find", name="Button_Cancel")["nodes"][0]["bbox"])
        game.ok("tap_node", name="Button_Cancel")
        game.ok("advance", seconds=0.5)
        girl = window_point(game.ok("find", name="Girl")["nodes"][0]["bbox"])
        game.quit()

    shot = os.path.join(folder, "window.png")
    # The screen holds the whole frame, so window pixels are frame pixels.
    clicks = " ".join(f"mousemove --window $w {x} {y} click 1 sleep 0.7"
                      for x, y in (cancel, girl, girl))
    script = ('"$0" --quit-after 6 --res "$1" --store "$2" --screenshot "$3" & game=$!; '
              "w=$(timeout 5 xdotool search --sync --name '^chronotap$' | head -1); "
              f"sleep 2.5; xdotool {clicks}; wait $game")
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env["SDL_RENDER_DRIVER"] = "software"
    done = subprocess.run(
        ["xvfb-run", "-a", "-s", "-screen 0 1000x1400x24", "sh", "-c", script, exe, res, store,
         shot], capture_output=True, text=True, timeout=120, env=env)
    scenario.equal(done.returncode, 0, f"window exit status: {done.stderr[-400:]!r}")
    scenario.check("recorded to" in done.stdout, f"the window names its recording: {done.stdout!r}")

    recordings = sorted(glob.glob(os.path.join(save, "recordings", "*.jsonl")))
    scenario.equal(len(recordings), 1, "one recording beside the save")
    if recordings:
        with open(recordings[0]) as recorded:
            lines = recorded.read().splitlines()
        touches = [line for line in lines if '"touch":"began"' in line]
        scenario.check(len(touches) >= 3, f"the three clicks were recorded: {len(touches)}")
        scenario.check(lines and lines[-1].startswith('{"end":'), "the end line")

        replayed_store = os.path.join(folder, "replayed.sqlite")
        replayed_shot = os.path.join(folder, "replayed.png")
        replay = subprocess.run(
            [exe, "--replay", recordings[0], "--res", res, "--store", replayed_store,
             "--screenshot", replayed_shot], capture_output=True, text=True, timeout=120,
            env={**os.environ, "SDL_AUDIODRIVER": "dummy"})
        scenario.equal(replay.returncode, 0, f"replay exit status: {replay.stderr[-600:]!r}")
        scenario.equal(store_dump(replayed_store), store_dump(store), "the store after the replay")
        same = False
        if os.path.exists(shot) and os.path.exists(replayed_shot):
            with open(shot, "rb") as a, open(replayed_shot, "rb") as b:
                same = a.read() == b.read()
        scenario.check(same, "the replay's final frame is the window's, byte for byte")

scenario.finish()
