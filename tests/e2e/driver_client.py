"""A small client for `chronotap --drive`: one JSON command per line in, one answer per line out.

    from driver_client import Driver
    with Driver(exe, res, store=path, time=1000) as game:
        game.ok("advance", seconds=2)
        game.ok("tap_node", name="Button_1")  # the home screen's album button
        assert game.ok("store")["store"]["FiveSwitch"] is True

Python 3 standard library only.
"""

import json
import subprocess
import sys
import tempfile


class DriverError(Exception):
    """An answer with "ok": false, or a driver that stopped answering."""


class Driver:
    def __init__(self, exe, res, store=None, time=1000, start=None, frame_size=None, args=()):
        command = [exe, "--drive", "--res", res]
        if store is not None:
            command += ["--store", store]
        if time is not None:
            command += ["--time", str(time)]
        if start is not None:
            command += ["--start", start]
        if frame_size is not None:
            command += ["--frame-size", frame_size]
        command += list(args)
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self._process = subprocess.Popen(
            command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr,
            text=True, encoding="utf-8", bufsize=1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send_line(self, line):
        """Sends one raw line and answers the parsed answer (ok or not)."""
        try:
            self._process.stdin.write(line + "\n")
            self._process.stdin.flush()
        except BrokenPipeError:
            raise DriverError("the driver is gone: " + self.stderr()) from None
        answer = self._process.stdout.readline()
        if not answer:
            raise DriverError("the driver is gone: " + self.stderr())
        return json.loads(answer)

    def send(self, cmd, **fields):
        """Sends one command; answers the answer whether ok or not."""
        return self.send_line(json.dumps(dict(cmd=cmd, **fields)))

    def ok(self, cmd, **fields):
        """Sends one command; answers the answer, raising DriverError unless it is ok."""
        answer = self.send(cmd, **fields)
        if answer.get("ok") is not True:
            raise DriverError(f"{cmd} {fields}: {answer.get('error')}")
        return answer

    def quit(self):
        """Sends quit; answers the exit status."""
        self.ok("quit")
        return self.wait()

    def wait(self, timeout=30):
        """Waits for the process to end; answers its exit status."""
        return self._process.wait(timeout=timeout)

    def close(self):
        if self._process.poll() is None:
            self._process.stdin.close()
            try:
                self._process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._process.stdout.close()
        self._stderr.close()

    def stderr(self):
        self._stderr.flush()
        self._stderr.seek(0)
        return self._stderr.read()


def run_driver(exe, args, stdin=""):
    """Runs the driver to its end; answers (exit status, stdout, stderr)."""
    done = subprocess.run([exe] + list(args), input=stdin, capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stdout, done.stderr


class Scenario:
    """Collects failed checks of a scenario script and reports them at the end."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print(f"FAIL {what}", file=sys.stderr)

    def equal(self, actual, expected, what):
        self.check(actual == expected, f"{what}: {actual!r}, expected {expected!r}")

    def finish(self):
        if self.failures:
            print(f"{self.name}: {len(self.failures)} check(s) failed", file=sys.stderr)
            sys.exit(1)
        print(f"{self.name}: ok")
        sys.exit(0)
