"""A bad command line: a usage line on standard error, exit status 2, nothing on standard output;
a session that cannot start: a sentence on standard error, exit status 1."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from driver_client import Scenario, run_driver  # noqa: E402

exe, res = sys.argv[1], sys.argv[2]
scenario = Scenario("bad command line")

usage_errors = [
    (["--drive", "--fly"], "unknown argument '--fly'"),
    (["--drive", "--store"], "--store needs a value"),
    (["--drive", "--frame-size", "720"], "--frame-size wants WxH"),
    (["--drive", "--frame-size", "0x900"], "--frame-size wants WxH"),
    (["--drive", "--frame-size", "720x-1"], "--frame-size wants WxH"),
    (["--drive", "--time", "soon"], "--time wants seconds"),
    (["--drive", "--time", "-5"], "--time wants seconds"),
    (["--drive", "--time", "nan"], "--time wants seconds"),
    (["--drive", "--time", "1e300"], "--time wants seconds"),
    (["--drive", "--start", "menu"], "--start wants launch, world:FILE or level:NAME"),
    (["--drive", "--start", "world:"], "--start wants launch"),
    (["--drive", "--start", "level"], "--start wants launch"),
]
for args, message in usage_errors:
    status, out, err = run_driver(exe, args, stdin='{"cmd":"info"}\n')
    scenario.equal(status, 2, f"{args} exit status")
    scenario.equal(out, "", f"{args} standard output")
    scenario.check(message in err, f"{args} names the fault: {err!r}")
    scenario.check("usage: chronotap --drive" in err, f"{args} shows the usage")

# A level that is not there, or the present year (never played): a usage error naming it.
for level, message in (("1900", "The level '1900' is not in levelConfigration.plist"),
                       ("2015", "The level '2015' is the present year")):
    args = ["--drive", "--res", res, "--start", "level:" + level]
    status, out, err = run_driver(exe, args, stdin='{"cmd":"info"}\n')
    scenario.equal(status, 2, f"{args} exit status")
    scenario.equal(out, "", f"{args} standard output")
    scenario.check(message in err, f"{args} names the level: {err!r}")
    scenario.check("usage: chronotap --drive" in err, f"{args} shows the usage")

status, out, err = run_driver(exe, ["--drive", "--help"])
scenario.equal(status, 0, "--help exit status")
scenario.check(out.startswith("usage: chronotap --drive"), "--help prints the usage")

with tempfile.TemporaryDirectory() as folder:
    blocker = os.path.join(folder, "file")
    with open(blocker, "w") as f:
        f.write("not a folder")
    cannot_start = [
        (["--drive", "--res", os.path.join(folder, "missing")], "resource folder"),
        (["--drive", "--res", res, "--store", os.path.join(blocker, "store.sqlite")],
         "could not be opened"),
        (["--drive", "--res", res, "--start", "world:no_such_world.plist"],
         "The world file 'no_such_world.plist' is not in the resource folder"),
    ]
    for args, message in cannot_start:
        status, out, err = run_driver(exe, args, stdin='{"cmd":"info"}\n')
        scenario.equal(status, 1, f"{args} exit status")
        scenario.equal(out, "", f"{args} standard output")
        scenario.check(message in err, f"{args} says why: {err!r}")

scenario.finish()
