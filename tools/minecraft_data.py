"""Shared by the generators that read the npm package minecraft-data (MIT licence).

`Package` fetches one version of the package with `npm pack` into a temporary folder and reads
its data files; nothing of the package is kept but what a generator writes. `license_text` is the
notice each generated file carries beside it.
"""

import json
import pathlib
import subprocess
import tarfile
import tempfile

HOME = "https://github.com/PrismarineJS/minecraft-data"

MIT_TEXT = """MIT License

Copyright (c) the minecraft-data authors (PrismarineJS)

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
"""


def license_text(intro, version):
    """The notice beside a generated file. `intro` says which file came from which data files;
    it ends where the package is named, for example "... from the file data/pc/common/legacy.json".
    """
    return (
        f"{intro} of the npm package\n"
        f"minecraft-data {version} ({HOME}), which is published\n"
        'under the MIT licence (its package.json declares "license": "MIT"; the package ships no\n'
        "licence file of its own, so the standard MIT text follows):\n\n" + MIT_TEXT
    )


class Package:
    """One version of minecraft-data, fetched on entry and removed on exit.

    with Package("3.117.0") as package:
        legacy = package.json("pc/common/legacy.json")

    `tarball` reads a `.tgz` already at hand instead of fetching (its own version is used).
    """

    def __init__(self, version=None, tarball=None):
        self.requested = version
        self.tarball = tarball
        self.version = None
        self._tmp = None
        self._tar = None

    def __enter__(self):
        path = self.tarball
        if path is None:
            self._tmp = tempfile.TemporaryDirectory()
            name = "minecraft-data" + (f"@{self.requested}" if self.requested else "")
            out = subprocess.run(
                ["npm", "pack", name, "--silent"], cwd=self._tmp.name, check=True, capture_output=True, text=True
            )
            path = pathlib.Path(self._tmp.name) / out.stdout.strip().splitlines()[-1]
        self._tar = tarfile.open(path)
        self.version = json.load(self._tar.extractfile("package/package.json"))["version"]
        return self

    def __exit__(self, *exc):
        self._tar.close()
        if self._tmp is not None:
            self._tmp.cleanup()

    def json(self, path):
        """A data file by its path below the package's data folder."""
        return json.load(self._tar.extractfile(f"package/minecraft-data/data/{path}"))

    def data_path(self, edition, release, kind):
        """The folder that holds `kind` (blocks, items, ...) of a release, as dataPaths.json says."""
        return self.json("dataPaths.json")[edition][release][kind]
