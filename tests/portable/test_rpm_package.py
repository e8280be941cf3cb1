# SPDX-License-Identifier: GPL-3.0-or-later
"""The portable program's .rpm (built by scripts/portable), checked with the rpm tools Debian has: its
requirements are the program's own library needs (sonames, glibc symbol versions no newer than 2.28) and no
library the program carries itself; it holds the program, the menu entry, the icons, the software-centre entry,
the manual page and the licence; it installs into an empty scratch root with `rpm --root` and goes again without a
trace; and rpmlint finds nothing but what KNOWN_RPMLINT_FINDINGS explains.

    python3 test_rpm_package.py --packages build/portable/packages

Exits 77 (skipped) when the package has not been built or rpm is missing.
"""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SKIP = 77
OLDEST_GLIBC = (2, 28)
FILES = {"/usr/bin/projectile-lab", "/usr/share/applications/projectile-lab.desktop",
         "/usr/share/metainfo/lab.projectile.ProjectileLab.metainfo.xml", "/usr/share/man/man1/projectile-lab.1.gz",
         "/usr/share/doc/projectile-lab/copyright", "/usr/share/doc/projectile-lab/changelog.gz",
         *(f"/usr/share/icons/hicolor/{size}x{size}/apps/projectile-lab.png" for size in (48, 64, 128, 256))}
# What rpmlint, with the configuration Debian gives it, says of every package like this one, and why it stays.
KNOWN_RPMLINT_FINDINGS = {
    "no-signature",              # signed by whoever publishes it, with their own key
    "no-url-tag",                # the project has no web site
    "no-manual-page-for-binary",  # it looks for a bzip2-compressed page; ours is gzip's, as Debian and ALT keep them
    "manpage-not-compressed",    # the same
    "invalid-license",           # Debian's rpmlint has no list of licence names, and takes every one for invalid
    "no-dependency-on",          # locales-lab: the name ends in "-lab", which it takes for a language's subpackage
}

PACKAGE = None


def rpm(*arguments):
    return subprocess.run(["rpm", *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=120)


class RpmPackageTest(unittest.TestCase):

    def test_requirements_are_the_programs_library_needs(self):
        requirements = rpm("-qpR", str(PACKAGE)).stdout.split("\n")
        requirements = [line.strip() for line in requirements if line.strip()]
        for needed in ("libc.so.6(GLIBC_2.28)(64bit)", "libxcb.so.1()(64bit)", "libX11.so.6()(64bit)",
                       "libfontconfig.so.1()(64bit)", "libfreetype.so.6()(64bit)", "libxkbcommon.so.0()(64bit)",
                       "libXcursor.so.1()(64bit)"):
            self.assertIn(needed, requirements)
        glibc = [tuple(int(part) for part in version.split(".")[:2])
                 for version in re.findall(r"\(GLIBC_([\d.]+)\)", "\n".join(requirements))]
        self.assertTrue(glibc)
        self.assertLessEqual(max(glibc), OLDEST_GLIBC)
        carried = [line for line in requirements if re.match(r"lib(Qt6|stdc\+\+|gcc_s|jpeg|gif|xcb-util|xcb-image)",
                                                             line)]
        self.assertEqual(carried, [], "libraries the program carries itself")

    def test_files_and_licence(self):
        listed = set(rpm("-qpl", str(PACKAGE)).stdout.split())
        self.assertEqual(FILES - listed, set(), "missing from the package")
        self.assertEqual({path for path in listed if not path.startswith("/usr/share/doc/projectile-lab")} - FILES,
                         set(), "files or folders the package should not own")
        self.assertEqual(rpm("-qpL", str(PACKAGE)).stdout.split(), ["/usr/share/doc/projectile-lab/copyright"])

    def test_installs_into_a_scratch_root_and_goes_again(self):
        with tempfile.TemporaryDirectory(prefix="lab-rpm-root-") as root:
            self.assertEqual(rpm("--root", root, "--initdb").returncode, 0)
            # The scratch root has no libraries at all, so the requirements cannot be met there.
            installed = rpm("--root", root, "-i", "--nodeps", str(PACKAGE))
            self.assertEqual(installed.returncode, 0, installed.stdout)
            for path in FILES:
                self.assertTrue(Path(root, path.lstrip("/")).is_file(), path)
            self.assertIn("projectile-lab-1.0.0", rpm("--root", root, "-qa").stdout)
            verified = rpm("--root", root, "-V", "--nodeps", "projectile-lab")
            self.assertEqual(verified.returncode, 0, verified.stdout)
            removed = rpm("--root", root, "-e", "--nodeps", "projectile-lab")
            self.assertEqual(removed.returncode, 0, removed.stdout)
            left = [path for path in FILES if Path(root, path.lstrip("/")).exists()]
            self.assertEqual(left, [])

    def test_rpmlint_finds_only_what_is_explained(self):
        if shutil.which("rpmlint") is None:
            self.skipTest("rpmlint is not installed (scripts/install-packages test installs it)")
        output = subprocess.run(["rpmlint", str(PACKAGE)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=300).stdout
        findings = set(re.findall(r"^\S+: [EW]: (\S+)", output, re.MULTILINE))
        self.assertTrue("rpmlint" in output and "checked" in output, output)
        self.assertEqual(findings - KNOWN_RPMLINT_FINDINGS, set(), output)


def main():
    global PACKAGE
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--packages", type=Path, required=True)
    args, rest = parser.parse_known_args()
    found = sorted(args.packages.glob("projectile-lab-*.x86_64.rpm"))
    if not found or shutil.which("rpm") is None:
        print(f"test_rpm_package: skipped, no .rpm in {args.packages} (scripts/portable) or no rpm", file=sys.stderr)
        return SKIP
    PACKAGE = found[-1]
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
