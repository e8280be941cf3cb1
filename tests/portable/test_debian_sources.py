# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/debian-sources.sh finds the Debian archive in the machine's own apt sources, whatever host they name,
in the one-line format and the deb822 one, and nothing where apt has no binary source for the release."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "debian-sources.sh"

# (what a case shows, {file under /etc/apt: text}, suite, the archive expected or "")
CASES = [
    ("one-line, with options", {"sources.list": "# a comment\ndeb-src http://src.example/debian bookworm main\n"
                                "deb [arch=amd64 signed-by=/k.gpg] http://mirror.school.local/debian bookworm main\n"
                                "deb http://mirror.school.local/security bookworm-security main\n"},
     "bookworm", "http://mirror.school.local/debian"),
    ("one-line, the security suite only", {"sources.list": "deb http://m.local/security bookworm-security main\n"},
     "bookworm", ""),
    ("deb822, the second stanza", {"sources.list.d/debian.sources":
                                   "Types: deb-src\nURIs: http://src.example/debian\nSuites: bookworm\n\n"
                                   "Types: deb\nURIs: http://10.0.0.5/debian http://other.example/debian\n"
                                   "Suites: bookworm bookworm-updates\nComponents: main\n"},
     "bookworm", "http://10.0.0.5/debian"),
    ("deb822, another release asked for", {"sources.list.d/debian.sources":
                                           "Types: deb\nURIs: http://m.local/debian\nSuites: trixie\n"},
     "bullseye", ""),
    ("a .list beside a .sources", {"sources.list.d/local.list": "deb http://apt.local/debian bullseye main\n",
                                   "sources.list.d/z.sources": "Types: deb\nURIs: http://x.local/d\nSuites: trixie\n"},
     "trixie", "http://x.local/d"),
    ("no sources at all", {}, "bookworm", ""),
]


class DebianArchiveTest(unittest.TestCase):

    def test_archive_from_the_machines_own_sources(self):
        for name, files, suite, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as apt_dir:
                (Path(apt_dir) / "sources.list.d").mkdir()
                for relative, text in files.items():
                    (Path(apt_dir) / relative).write_text(text, encoding="utf-8")
                found = subprocess.run(["bash", "-c", 'source "$0"; debian_archive "$1" "$2"', str(SCRIPT), suite,
                                        apt_dir], stdout=subprocess.PIPE, text=True, timeout=30, check=True)
                self.assertEqual(found.stdout.strip(), expected)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
