# SPDX-License-Identifier: GPL-3.0-or-later
"""What the portable program (built by scripts/portable) asks of the system it runs on, read off its dynamic
section and symbol versions: no glibc symbol newer than 2.28 (Astra Linux SE 1.7's), none of the C++ runtime's
(it is linked in), and no shared library but libc's own, X11/xcb, xkbcommon, fontconfig and freetype. The xcb
helper libraries, whose names changed between Debian releases, must be linked in too.

    python3 test_program_needs.py --program build/portable/projectile-lab

Exits 77 (skipped) when the program has not been built.
"""

import argparse
import re
import subprocess
import sys
import unittest
from pathlib import Path

SKIP = 77
OLDEST_GLIBC = (2, 28)
# The shared libraries the program may load at its start: what every x86-64 Linux desktop has under these names.
SYSTEM_LIBRARIES = re.compile(r"^(ld-linux-x86-64\.so\.2|lib(c|m|dl|pthread|rt)\.so\.\d+|libX11(-xcb)?\.so\.6|"
                              r"libX11-xcb\.so\.1|libXrandr\.so\.2|libxcb(-[a-z0-9]+)?\.so\.\d+|"
                              r"libxkbcommon(-x11)?\.so\.0|libfontconfig\.so\.1|libfreetype\.so\.6)$")
LINKED_IN_XCB_HELPERS = ("libxcb-util", "libxcb-image", "libxcb-icccm", "libxcb-keysyms", "libxcb-render-util")

PROGRAM = None


def tool_output(*command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, timeout=120).stdout


def symbol_versions(program):
    """{version name: [symbols]} of the program's undefined dynamic symbols."""
    versions = {}
    for line in tool_output("objdump", "-T", str(program)).splitlines():
        match = re.search(r"\*UND\*\s+\S+\s+(?:\(([^)]+)\)|(\S+))\s+(\S+)$", line)
        if match:
            versions.setdefault(match.group(1) or match.group(2), []).append(match.group(3))
    return versions


def needed_libraries(program):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", tool_output("readelf", "-d", str(program)))


class ProgramNeedsTest(unittest.TestCase):

    def test_no_glibc_symbol_newer_than_the_oldest_supported(self):
        versions = symbol_versions(PROGRAM)
        glibc = {name: symbols for name, symbols in versions.items() if name.startswith("GLIBC_")}
        self.assertTrue(glibc, f"no glibc symbol versions read off the program: {sorted(versions)}")
        newer = {name: sorted(symbols) for name, symbols in glibc.items()
                 if tuple(int(part) for part in name[len("GLIBC_"):].split(".")[:2]) > OLDEST_GLIBC}
        self.assertEqual(newer, {}, "symbols that need a newer glibc than 2.28")

    def test_c_plus_plus_runtime_linked_in(self):
        runtime = {name: sorted(symbols)[:5] for name, symbols in symbol_versions(PROGRAM).items()
                   if name.startswith(("GLIBCXX_", "CXXABI_", "GCC_"))}
        self.assertEqual(runtime, {}, "symbols of libstdc++ or libgcc_s asked of the system")

    def test_only_system_libraries_loaded(self):
        needed = needed_libraries(PROGRAM)
        self.assertIn("libc.so.6", needed)
        self.assertEqual([name for name in needed if not SYSTEM_LIBRARIES.match(name)], [],
                         f"libraries a system may lack, of {needed}")
        self.assertEqual([name for name in needed if name.startswith(LINKED_IN_XCB_HELPERS)], [],
                         "xcb helper libraries, whose names differ between releases")


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=Path, required=True)
    args, rest = parser.parse_known_args()
    PROGRAM = args.program
    if not PROGRAM.is_file():
        print(f"test_program_needs: skipped, {PROGRAM} has not been built (scripts/portable)", file=sys.stderr)
        return SKIP
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
