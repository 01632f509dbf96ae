"""What every generator gets: where res/ is, scratch space, and writers that record each file
they make (so make-content can tell which files in res/ no generator makes any more)."""

import tempfile
from pathlib import Path

import art
import plist


class Context:
    def __init__(self, res, scratch):
        self.res = Path(res)
        self.scratch = Path(scratch)
        self.written = set()
        self._pictures = art.Batch()

    def path(self, name):
        """Full path of the res/ file `name` (a name as content files give it), recorded as
        made by this run."""
        if Path(name).is_absolute() or ".." in Path(name).parts:
            raise ValueError(f"{name}: content names are relative to res/")
        self.written.add(Path(name).as_posix())
        full = self.res / name
        full.parent.mkdir(parents=True, exist_ok=True)
        return full

    def temp(self, name):
        """A scratch file that is deleted after the run."""
        full = self.scratch / name
        full.parent.mkdir(parents=True, exist_ok=True)
        return full

    def temp_dir(self, prefix):
        return Path(tempfile.mkdtemp(prefix=prefix, dir=self.scratch))

    def plist(self, name, value):
        return plist.write(self.path(name), value)

    def picture(self, name, svg):
        """Queues `svg` for rasterising into res/`name`; done in parallel by `finish`."""
        self._pictures.add(self.path(name), svg)

    def finish(self):
        self._pictures.run()
