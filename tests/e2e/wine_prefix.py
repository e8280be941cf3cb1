# SPDX-License-Identifier: GPL-3.0-or-later
"""A private wine prefix in which the end-to-end tests run the Windows program on the session's X server, set up
as a Windows desktop at a given scale would be: its fonts (wine has no Arial and no Times New Roman of its own;
a Windows desktop has both, and Liberation Sans and Serif have their metrics) and its dots per inch."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

TOOL_TIMEOUT = 120.0            # [s]: making a prefix takes about 5 s here, on a loaded machine much longer

FONT_REPLACEMENTS = {"Arial": "Liberation Sans", "Times New Roman": "Liberation Serif"}


def wine_found():
    return shutil.which("wine") is not None and shutil.which("wineserver") is not None


class WinePrefix:
    """A fresh prefix at path with the desktop's scale at dpi (96 is 100 %, 120 is 125 %, 144 is 150 %)."""

    def __init__(self, path, dpi=96):
        self.path = Path(path)
        self.dpi = dpi
        # The overrides keep wine from offering to install Mono and Gecko, which nothing here needs.
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")

    def create(self):
        """Makes the prefix anew: one left half-made by an interrupted run would fail in ways of its own."""
        shutil.rmtree(self.path, ignore_errors=True)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        self._run("wineboot", "--init")
        lines = ["REGEDIT4", "", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
        lines += [f'"{face}"="{replacement}"' for face, replacement in FONT_REPLACEMENTS.items()]
        lines += ["", r"[HKEY_CURRENT_USER\Control Panel\Desktop]", f'"LogPixels"=dword:{self.dpi:08x}', ""]
        with tempfile.NamedTemporaryFile("w", suffix=".reg", dir=self.path, delete=False) as settings:
            settings.write("\r\n".join(lines))
        self._run("regedit", "/S", str(Path(settings.name)))
        os.unlink(settings.name)
        self.wait_idle()
        return self

    def command(self, program):
        """The command line that runs the Windows program in this prefix."""
        return ["wine", str(program)]

    def wait_idle(self):
        """Waits until every process of the prefix has ended, its registry written to disk with them."""
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=TOOL_TIMEOUT, check=False)

    def stop(self):
        """Ends the prefix's server and whatever still runs in it, nothing of another prefix, and removes the
        prefix: each run makes its own afresh, and a prefix takes most of a gigabyte."""
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=TOOL_TIMEOUT, check=False,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.path, ignore_errors=True)

    def _run(self, *command):
        subprocess.run(["wine", *command], env=self.env, timeout=TOOL_TIMEOUT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
