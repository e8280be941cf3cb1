#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the Windows program's file holds, read as a school's computer reads it: a 64-bit Windows GUI program
that needs no DLL beside it (only Windows' own), with its icon, its Russian version information and its
manifest asking for the common controls 6 among its resources.

    test_exe_contents.py EXE ICON VERSION

Exit code 77 when EXE was not built or the MinGW-w64 binutils are missing, 1 when EXE is older than its sources.
"""

import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

import lab_driver as lab

EXE = ICON = VERSION = None
OBJDUMP = "x86_64-w64-mingw32-objdump"

# Windows' own libraries, and the API sets that stand for parts of them.
SYSTEM_DLLS = {
    "advapi32.dll", "authz.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll", "ole32.dll", "oleaut32.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
}
API_SET = re.compile(r"api-ms-win-[a-z0-9-]+\.dll")
DESCRIPTION = "Движение тела, брошенного под углом к горизонту"


class ExeContents(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run([OBJDUMP, "-p", str(EXE)], stdout=subprocess.PIPE, text=True,
                                     check=True).stdout
        cls.data = EXE.read_bytes()

    def test_a_64_bit_gui_program(self):
        self.assertRegex(self.headers, r"file format pei-x86-64")
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_only_windows_own_libraries(self):
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertIn("user32.dll", imported)
        self.assertEqual({name for name in imported if name not in SYSTEM_DLLS and not API_SET.fullmatch(name)},
                         set(), "DLLs that would have to lie beside the program")

    def test_resources(self):
        with self.subTest(resource="version"):
            for text in (DESCRIPTION, VERSION, "projectile-lab.exe"):
                self.assertTrue(text.encode("utf-16-le") in self.data, f"{text!r} in the version information")
        with self.subTest(resource="manifest"):
            # Compared as the manifest's own text, which a failure then shows, not the whole program's bytes.
            found = re.search(rb"<assembly\s[^>]*manifestVersion.*?</assembly>", self.data, re.DOTALL)
            self.assertIsNotNone(found, "no application manifest in the program")
            manifest = found.group(0).decode("utf-8")
            self.assertRegex(manifest, r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"')
            # Per-monitor awareness from the start: version 2 for Windows 10, the older form for Windows 8.1.
            self.assertRegex(manifest, r'<dpiAwareness\s[^>]*>\s*PerMonitorV2\s*,\s*PerMonitor\s*</dpiAwareness>')
            self.assertRegex(manifest, r'<dpiAware\s[^>]*>\s*true/pm\s*</dpiAware>')
        with self.subTest(resource="icon"):
            icon = ICON.read_bytes()
            # The icon file's images, each a PNG; the largest is the one Explorer shows on a large view.
            self.assertTrue(icon[icon.rindex(b"\x89PNG"):] in self.data, "the icon's largest image")


def main():
    global EXE, ICON, VERSION
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    EXE, ICON, VERSION = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    del sys.argv[1:4]
    if shutil.which(OBJDUMP) is None:
        print(f"test_exe_contents: skipped, no {OBJDUMP} (Debian package binutils-mingw-w64-x86-64)")
        return lab.SKIP
    return lab.run_cases("test_exe_contents", sys.argv[1:], windows_files=[EXE])


if __name__ == "__main__":
    sys.exit(main())
