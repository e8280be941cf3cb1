# SPDX-License-Identifier: GPL-3.0-or-later
"""The built Debian package on a freshly installed minimal Debian 12, with nothing else of ours: installed with
apt-get into a debootstrap root, once with and once without the recommended packages, its program and Qt's
plugins checked with ldd, and the installed program started inside the root (chroot) on an Xvfb server outside
it. The program must pick the same faces for every font it uses, message box included, as the build tree's
program does on this machine, load Qt's cursor library, show the title page and the message box pixel for pixel
the same, and end on SIGTERM with exit code 0.

    python3 test_clean_system.py --build-dir BUILD --version 1.0.0

The root is made once per build tree (under BUILD/clean-debian12, from the mirror apt is configured with here)
and copied for each installation. Needs root (debootstrap, chroot); exits 77 (skipped) without it, without
network or when no X server can be started.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import lab_e2e
import lab_driver
import test_package
import xharness

SKIP = 77
CODENAME = "bookworm"           # Debian 12
SCREEN = (1920, 1080)           # [px] Xvfb's one mode: the program cannot switch it and centres its window
WAIT = 10.0                     # [s] bound of every wait for the program
APT_TIMEOUT = 600               # [s] for one apt-get or debootstrap call
# The program's environment, the same inside the root and out; Qt logs each face it looks up and what it found.
PROGRAM_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": "disabled:",
               "QT_LOGGING_RULES": "qt.text.font.match=true"}
# The faces the package depends on (fonts-liberation2); no font of the program may end up in any other.
PACKAGE_FAMILIES = {"liberation sans", "liberation serif"}

ARGS = None


def apt_source_files():
    """The files that configure apt's sources on this machine."""
    listed = [Path("/etc/apt/sources.list")] if Path("/etc/apt/sources.list").is_file() else []
    folder = Path("/etc/apt/sources.list.d")
    return listed + sorted(folder.glob("*.list")) + sorted(folder.glob("*.sources"))


def debian_mirror():
    """The address of the Debian archive apt is configured with for Debian 12 itself, or None."""
    for path in apt_source_files():
        text = path.read_text(encoding="utf-8", errors="replace")
        if path.suffix == ".sources":
            for stanza in re.split(r"\n\s*\n", text):
                fields = dict(re.findall(r"^([\w-]+):[ \t]*(.*)$", stanza, re.MULTILINE))
                if "deb" in fields.get("Types", "").split() and CODENAME in fields.get("Suites", "").split():
                    return fields["URIs"].split()[0]
        else:
            for line in text.splitlines():
                match = re.match(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+(\S+)", line)
                if match and match.group(2) == CODENAME:
                    return match.group(1)
    return None


def in_root(root, *command):
    """The command line that runs command inside root, with /proc mounted in a mount namespace of its own, so
    that the mount ends with the command and nothing outside ever sees it."""
    script = 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"'
    return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script, str(root), *command]


def run_in_root(root, *command, timeout=APT_TIMEOUT):
    return subprocess.run(in_root(root, "env", f"PATH={PROGRAM_ENV['PATH']}", "DEBIAN_FRONTEND=noninteractive",
                                  *command),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)


def faces_found(log):
    """The faces Qt's font matching found, as (family, pixel size, weight, style), from its qt.text.font.match
    log."""
    faces = set()
    for block in log.split("QFontDatabasePrivate::match")[1:]:
        if "found a match" not in block:
            continue
        family = re.search(r"family: (.*?) \[", block).group(1).lower()
        weight, style = re.search(r"weight: (\d+), style: (\d+)", block).groups()
        size = re.search(r"pixelSize: (\d+)", block).group(1)
        faces.add((family, int(size), int(weight), int(style)))
    return faces


class Seen:
    """What one run of the program showed and said."""

    def __init__(self):
        self.title_page = None       # lab_e2e.Image of the screen
        self.message_box = None      # lab_e2e.Image of the screen with the box open
        self.cursor_library = False  # whether Qt loaded libXcursor
        self.exit_code = None
        self.faces = set()
        self.stderr = ""


def run_program(test, command):
    """Runs the program through command on the session's display: title page, experiment page, the throw button
    with no angle chosen, then SIGTERM with the message box open."""
    seen = Seen()
    env = dict(PROGRAM_ENV, DISPLAY=os.environ["DISPLAY"])
    run = lab_driver.Lab(test, command, env=env)
    run.wait_placed(lab_driver.centred_position(SCREEN))
    run.wait_page("title")
    seen.title_page = lab_driver.stable_screen()
    seen.cursor_library = "libXcursor.so.1" in Path(f"/proc/{run.program.pid}/maps").read_text()
    run.click_button(lab_driver.PAGE_BUTTON_TOPS["experiment"])
    run.wait_page("experiment")
    lab_e2e.click(*run.range_panel_point(*lab_driver.box_centre(*lab_driver.THROW_BUTTON)))
    lab_e2e.wait_for_window(name=lab_driver.MESSAGE_BOX_TITLE, pid=run.program.pid, timeout=WAIT)
    seen.message_box = lab_driver.stable_screen()
    os.kill(run.program.pid, signal.SIGTERM)
    seen.exit_code = run.end()
    seen.stderr = run.program.stderr
    seen.faces = faces_found(seen.stderr)
    return seen


class CleanDebianTest(unittest.TestCase):
    """The build tree's run is the reference; each test installs the package into a fresh copy of the root."""

    @classmethod
    def setUpClass(cls):
        # A container may forbid mounts even to root.
        if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL, timeout=30).returncode != 0:
            raise unittest.SkipTest("no mount namespace can be made here")
        cls.cache = ARGS.build_dir / "clean-debian12"
        cls.cache.mkdir(exist_ok=True)
        cls.base = cls.cache / "root"
        cls.make_base_root()
        cls.workdir = tempfile.TemporaryDirectory(prefix="lab-clean-system-")
        cls.addClassCleanup(cls.workdir.cleanup)
        cls.deb = test_package.build_package(ARGS.build_dir, ARGS.version, Path(cls.workdir.name))
        try:
            session = cls.enterClassContext(xharness.XSession("xvfb", SCREEN, None))
        except xharness.SessionUnavailable as error:
            raise unittest.SkipTest(f"Xvfb cannot be started here: {error}")
        saved = {name: os.environ.get(name) for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cls.addClassCleanup(test_package.restore_environment, saved)
        os.environ["DISPLAY"] = session.display
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.environ.pop("QT_QPA_PLATFORM", None)
        lab_driver.load_pictures()
        cls.reference = None

    @classmethod
    def make_base_root(cls):
        """Debootstraps the minimal root unless this build tree has one already."""
        done = cls.cache / "root.done"
        if done.is_file():
            return
        mirror = debian_mirror()
        if mirror is None:
            raise unittest.SkipTest(f"apt here has no source for Debian {CODENAME}")
        shutil.rmtree(cls.base, ignore_errors=True)
        started = time.monotonic()
        made = subprocess.run(["debootstrap", "--variant=minbase", CODENAME, str(cls.base), mirror],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=APT_TIMEOUT)
        if made.returncode != 0:
            shutil.rmtree(cls.base, ignore_errors=True)
            raise unittest.SkipTest(f"debootstrap from {mirror} failed here:\n{made.stdout[-3000:]}")
        print(f"test_clean_system: debootstrap --variant=minbase took {time.monotonic() - started:.1f} s",
              file=sys.stderr)
        done.touch()

    def fresh_root(self):
        """A copy of the base root with this machine's apt sources and name resolution."""
        root = Path(tempfile.mkdtemp(prefix="run-", dir=self.cache))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        started = time.monotonic()
        subprocess.run(["cp", "-a", f"{self.base}/.", str(root)], check=True, timeout=APT_TIMEOUT)
        (root / "etc/apt/sources.list").unlink(missing_ok=True)
        for path in apt_source_files():
            target = root / "etc/apt" / path.relative_to("/etc/apt")
            shutil.copyfile(path, target)
        shutil.copyfile("/etc/resolv.conf", root / "etc/resolv.conf")
        shutil.copyfile(self.deb, root / "tmp" / self.deb.name)
        print(f"test_clean_system: copying the root took {time.monotonic() - started:.1f} s", file=sys.stderr)
        return root

    def build_tree_run(self):
        if CleanDebianTest.reference is None:
            CleanDebianTest.reference = run_program(self, [str(ARGS.build_dir / "projectile-lab")])
        return CleanDebianTest.reference

    def check_installed(self, *install_options):
        reference = self.build_tree_run()
        self.assertEqual(reference.exit_code, 0, reference.stderr)
        self.assertLessEqual({face[0] for face in reference.faces}, PACKAGE_FAMILIES, reference.faces)

        root = self.fresh_root()
        started = time.monotonic()
        for command in (("apt-get", "update", "-q"),
                        ("apt-get", "install", "-y", "-q", *install_options, f"/tmp/{self.deb.name}")):
            result = run_in_root(root, *command)
            self.assertEqual(result.returncode, 0, f"{' '.join(command)}:\n{result.stdout}")
        print(f"test_clean_system: apt-get update and install ({' '.join(install_options) or 'with recommends'}) "
              f"took {time.monotonic() - started:.1f} s", file=sys.stderr)

        plugins = sorted("/" + str(path.relative_to(root))
                         for path in (root / "usr/lib").glob("*/qt6/plugins/**/*.so"))
        self.assertTrue(plugins, "no Qt plugin installed")
        for binary in ["/usr/bin/projectile-lab", *plugins]:
            with self.subTest(ldd=binary):
                libraries = run_in_root(root, "ldd", binary, timeout=60)
                self.assertEqual(libraries.returncode, 0, libraries.stdout)
                self.assertNotIn("not found", libraries.stdout)

        seen = run_program(self, in_root(root, "/usr/bin/projectile-lab"))
        self.assertEqual(seen.exit_code, 0, seen.stderr)
        with self.subTest("faces"):
            self.assertEqual(seen.faces, reference.faces)
        with self.subTest("cursor library"):
            self.assertTrue(seen.cursor_library, "Qt did not load libXcursor")
        for name in ("title_page", "message_box"):
            with self.subTest(screen=name):
                self.assertTrue(getattr(seen, name).data == getattr(reference, name).data, f"{name} differs")

    def test_installed_with_recommended_packages(self):
        self.check_installed()

    def test_installed_without_recommended_packages(self):
        self.check_installed("--no-install-recommends")


def main():
    global ARGS
    ARGS, rest = test_package.parse_arguments(__doc__)
    if os.geteuid() != 0:
        print("test_clean_system: skipped, debootstrap and chroot need root", file=sys.stderr)
        return SKIP
    return test_package.run_tests("test_clean_system",
                                  ("cpack", "debootstrap", "unshare", "chroot", "Xvfb", "xdotool", "import"), rest)


if __name__ == "__main__":
    sys.exit(main())
