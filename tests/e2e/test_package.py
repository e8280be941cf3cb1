# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package as a school installs it: built by CPack from the build directory, installed with apt-get,
checked with Debian's package checker (lintian) and where it put its files (program, menu entry, icons,
software-centre entry, copyright, changelog, manual page), the installed program
started on an Xorg + openbox session and ended with Escape, and the package removed again, also when a check
fails. Needs root (apt-get); exits 77 (skipped) without it or when no X session can be started.

    python3 test_package.py --build-dir BUILD --version 1.0.0
"""

import argparse
import fcntl
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import lab_e2e
import xharness

SKIP = 77
PACKAGE = "projectile-lab"
APPSTREAM_ID = "lab.projectile.ProjectileLab"
WINDOW_TITLE = "Лабораторные работы"
ICON_SIZES = (48, 64, 128, 256)  # [px]
SCREEN = (1920, 1080)            # [px] the session's mode at start, which the program must give back
PROGRAM_MODE = (1600, 900)       # [px] the mode the program runs in
APT_TIMEOUT = 300                # [s] for one apt-get call
# The machine has one set of installed packages: of two runs of this test at once, from two build trees, the
# second waits until the first has removed its package again.
MACHINE_LOCK = Path("/run/lock/projectile-lab-package-test.lock")
MACHINE_LOCK_WAIT = 240          # [s], a run of the test takes one or two minutes
# Packages the program cannot start without; dpkg-shlibdeps finds the libraries, the font is named by hand.
REQUIRED_DEPENDS = ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo", "libgif7", "libxrandr2",
                    "libx11-6", "fonts-liberation2", "libxcursor1", "qt6-wayland")

ARGS = None


def run(*command, timeout=APT_TIMEOUT, cwd=None):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if command[0] == "apt-get":
        # Another program's apt-get or dpkg may hold the package database for a while.
        command = (command[0], "-o", f"DPkg::Lock::Timeout={APT_TIMEOUT // 2}", *command[1:])
    return subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout)


def installed(package):
    result = run("dpkg-query", "-W", "-f=${Status}", package, timeout=30)
    return result.returncode == 0 and result.stdout.strip() == "install ok installed"


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    entry, group = {}, None
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("[") and line.endswith("]"):
            group = line[1:-1]
        elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


def depends_names(field):
    """Package names of a Depends field, without versions and alternatives' separators."""
    names = set()
    for clause in field.split(","):
        for alternative in clause.split("|"):
            names.add(alternative.split("(")[0].strip().split(":")[0])
    return names


def build_package(build_dir, version, into):
    """Builds the package of build_dir with CPack into the folder into; returns the .deb's path."""
    # apt-get reads a local package as the _apt user where it can; a private directory makes it warn.
    os.chmod(into, 0o755)
    built = run("cpack", "-G", "DEB", "--config", str(build_dir / "CPackConfig.cmake"), "-B", str(into),
                cwd=build_dir)
    if built.returncode != 0:
        raise AssertionError(f"cpack failed:\n{built.stdout}")
    arch = run("dpkg", "--print-architecture", timeout=30).stdout.strip()
    deb = into / f"{PACKAGE}_{version}_{arch}.deb"
    if not deb.is_file():
        produced = sorted(p.name for p in into.glob("*.deb"))
        raise AssertionError(f"cpack wrote {produced}, not {deb.name}")
    return deb


class InstalledPackageTest(unittest.TestCase):
    """Runs against one package, built and installed once for the whole class and removed afterwards."""

    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.TemporaryDirectory(prefix="lab-package-")
        cls.addClassCleanup(cls.workdir.cleanup)
        cls.deb = build_package(ARGS.build_dir, ARGS.version, Path(cls.workdir.name))
        cls.addClassCleanup(cls.remove_package)
        result = run("apt-get", "install", "-y", "-q", str(cls.deb))
        if result.returncode != 0:
            raise AssertionError(f"apt-get install failed:\n{result.stdout}")

    @classmethod
    def remove_package(cls):
        result = run("apt-get", "remove", "-y", "-q", PACKAGE)
        if result.returncode != 0 or installed(PACKAGE):
            raise AssertionError(f"apt-get remove left {PACKAGE} installed:\n{result.stdout}")

    def test_control_fields(self):
        fields = {name: run("dpkg-deb", "-f", str(self.deb), name, timeout=30).stdout.strip()
                  for name in ("Package", "Version", "Section", "Maintainer", "Description", "Depends")}
        self.assertEqual(fields["Package"], PACKAGE)
        self.assertEqual(fields["Version"], ARGS.version)
        self.assertEqual(fields["Section"], "education")
        self.assertRegex(fields["Maintainer"], r"^\S.* <[^@>\s]+@[^@>\s]+>$")
        self.assertGreater(len(fields["Description"].splitlines()), 1, "a summary and a long description")
        missing = set(REQUIRED_DEPENDS) - depends_names(fields["Depends"])
        self.assertFalse(missing, f"Depends: {fields['Depends']}")

    def test_debian_package_checker_finds_no_error_and_no_warning(self):
        # Notes (I:) are hints, not faults: a stripped program's .comment section and the hardening flags that
        # Debian's own build tools would add.
        checked = run("lintian", "--tag-display-limit", "0", str(self.deb))
        faults = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(faults, [], checked.stdout)
        self.assertIn(checked.returncode, (0, 1), checked.stdout)

    def test_documents_of_a_debian_package(self):
        # Read from the package itself: some systems leave documentation out when they install.
        unpacked = Path(self.workdir.name) / "unpacked"
        self.assertEqual(run("dpkg-deb", "-x", str(self.deb), str(unpacked), timeout=60).returncode, 0)
        documents = unpacked / "usr/share/doc" / PACKAGE
        copyright_file = (documents / "copyright").read_text(encoding="utf-8")
        self.assertTrue(copyright_file.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                                  "copyright-format/1.0/"), copyright_file[:200])
        self.assertIn("License: GPL-3+", copyright_file)
        self.assertIn("/usr/share/common-licenses/GPL-3", copyright_file)
        changelog = gzip.decompress((documents / "changelog.gz").read_bytes()).decode()
        self.assertRegex(changelog.splitlines()[0], rf"^{PACKAGE} \({re.escape(ARGS.version)}\) \S+; urgency=")
        page = run("man", "--warnings", "-P", "cat", "-l", str(unpacked / "usr/share/man/man1/projectile-lab.1.gz"),
                   timeout=60)
        self.assertEqual(page.returncode, 0, page.stdout)
        for wanted in ("1600 × 900", "SIGTERM", "EXIT STATUS", "no options"):
            with self.subTest(wanted=wanted):
                self.assertIn(wanted, page.stdout)

    def test_program_is_installed_and_resolves_its_libraries(self):
        self.assertTrue(installed(PACKAGE))
        program = Path("/usr/bin/projectile-lab")
        self.assertTrue(program.is_file() and os.access(program, os.X_OK), f"{program} is not an executable")
        self.assertEqual(program.read_bytes()[:4], b"\x7fELF")
        self.assertEqual(run("dpkg", "-S", str(program), timeout=30).stdout.split(":")[0], PACKAGE)
        libraries = run("ldd", str(program), timeout=30)
        self.assertEqual(libraries.returncode, 0, libraries.stdout)
        self.assertNotIn("not found", libraries.stdout)

    def test_menu_entry_names_the_installed_program_and_icon(self):
        path = Path("/usr/share/applications/projectile-lab.desktop")
        validation = run("desktop-file-validate", str(path), timeout=30)
        self.assertEqual(validation.returncode, 0, validation.stdout)
        entry = desktop_entry(path)
        expected = {"Type": "Application", "Exec": "projectile-lab", "Icon": "projectile-lab",
                    "Terminal": "false", "Categories": "Education;Science;Physics;"}
        for key, value in expected.items():
            with self.subTest(key=key):
                self.assertEqual(entry.get(key), value)
        self.assertTrue(any("а" <= ch <= "я" for ch in entry.get("Name", "").lower()), "Russian Name")
        self.assertEqual(shutil.which(entry["Exec"], path="/usr/bin"), "/usr/bin/projectile-lab")

    def test_icons_in_the_hicolor_theme(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = Path(f"/usr/share/icons/hicolor/{size}x{size}/apps/projectile-lab.png")
                self.assertTrue(path.is_file(), f"{path} missing")
                self.assertEqual(png_size(path), (size, size))

    def test_software_centre_entry(self):
        path = Path(f"/usr/share/metainfo/{APPSTREAM_ID}.metainfo.xml")
        self.assertTrue(path.is_file(), f"{path} missing")
        validation = run("appstreamcli", "validate", "--no-net", str(path), timeout=60)
        self.assertEqual(validation.returncode, 0, validation.stdout)

    def test_installed_program_runs_and_ends_with_escape(self):
        try:
            session = self.enterContext(xharness.XSession("xorg", SCREEN, "openbox"))
        except xharness.SessionUnavailable as error:
            self.skipTest(f"the X session cannot be started here: {error}")
        # The helpers' tools reach the session's server through this process's environment.
        saved = {name: os.environ.get(name) for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.addCleanup(restore_environment, saved)
        os.environ["DISPLAY"] = session.display
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.environ.pop("QT_QPA_PLATFORM", None)

        with lab_e2e.Program("/usr/bin/projectile-lab", env=session.env) as program:
            window = lab_e2e.wait_for_window(name=WINDOW_TITLE, pid=program.pid, timeout=20.0)
            lab_e2e.wait_for(lambda: lab_e2e.screen_size() == PROGRAM_MODE, 10.0, what="the program's mode")
            lab_e2e.activate(window)
            lab_e2e.key("Escape")
            self.assertEqual(program.wait_exit(15.0), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), SCREEN)


def restore_environment(saved):
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value


def parse_arguments(description):
    """The build directory and version from the command line, and the arguments left for unittest."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=Path, required=True, help="the CMake build directory with CPack")
    parser.add_argument("--version", required=True, help="the version the package must carry")
    arguments, rest = parser.parse_known_args()
    arguments.build_dir = arguments.build_dir.resolve()
    return arguments, rest


def run_tests(name, tools, rest):
    """Runs this module's test cases unless a tool is missing; the exit code: 1 when one fails, 77 (skipped)
    when none ran."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print(f"{name}: missing tools {missing} (scripts/install-packages test installs them)", file=sys.stderr)
        return 1
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        return 1
    ran = result.testsRun - len(result.skipped)
    return SKIP if ran == 0 else 0


def hold_machine_lock():
    """Takes the machine's lock on installing the package for as long as this process runs."""
    MACHINE_LOCK.parent.mkdir(parents=True, exist_ok=True)
    lock = open(MACHINE_LOCK, "w")
    deadline = time.monotonic() + MACHINE_LOCK_WAIT
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return lock
        except BlockingIOError:
            if time.monotonic() >= deadline:
                raise TimeoutError(f"another run held {MACHINE_LOCK} for {MACHINE_LOCK_WAIT} s")
            time.sleep(1)


def main():
    global ARGS
    ARGS, rest = parse_arguments(__doc__)
    if os.geteuid() != 0:
        print("test_package: skipped, installing a package needs root", file=sys.stderr)
        return SKIP
    lock = hold_machine_lock()  # noqa: F841, released as the process ends
    return run_tests("test_package", ("cpack", "apt-get", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli",
                                      "lintian", "man"), rest)


if __name__ == "__main__":
    sys.exit(main())
