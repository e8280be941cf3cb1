# SPDX-License-Identifier: GPL-3.0-or-later
"""The portable program's .deb on freshly installed minimal Debian 11, 12 and 13 systems: installed with apt-get
into a debootstrap root of each, which then holds only what the package names, and the installed program run
inside the root (chroot) on X servers outside it. In each root it must switch the display and give it back, show
every page, throw at every angle and pass both verdicts (the end-to-end suites of the build tree's program, run
against it), give the display back after SIGKILL, run under Xwayland, say in one line that it needs X where only
a Wayland display is set, and show the same pixels as the Debian 12 package's program (the build tree's) on the
same server, every page and the end of every throw. In the Debian 12 root, the Debian 12 package and this one
are installed over each other with apt, either way round.

    python3 test_portable_roots.py --build-dir BUILD --portable-dir BUILD/portable --version 1.0.0

The base roots are made once (debootstrap --variant=minbase, from the Debian archive apt is configured with
here) and kept outside the checkout beside the portable build's own root ($LAB_PORTABLE_CACHE, else
~/.cache/projectile-lab/portable/test-roots); each run installs the package into a fresh copy. Needs root
(debootstrap, chroot); exits 77 (skipped) without it, without the portable package, without the build tree's
program, or when no X server can be started.
"""

import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import lab_e2e
import lab_driver as lab
import test_clean_system as clean
import test_package
import xharness

SKIP = 77
E2E = Path(__file__).resolve().parent
RELEASES = {"bullseye": "Debian 11", "bookworm": "Debian 12", "trixie": "Debian 13"}
# Pixels of the client area that may differ from the Debian 12 package's program on the same server, per page
# or throw: none where the system's font libraries are Debian 12's or newer; with Debian 11's older ones
# (fontconfig 2.13.1, freetype 2.10.4) 16 to 24 pixels a page, measured.
PIXEL_BUDGET = {"bullseye": 24, "bookworm": 0, "trixie": 0}
SUITE_TIMEOUT = 300  # [s] for one end-to-end suite against one root
# The flights' ends [m] and the answers checked at them, by angle item.
RANGES = ("5", "8,5", "10", "8,5", "5")
THROW_ENDS = (5.0, 8.5, 10.0, 8.5, 5.0)

ARGS = None


def cache_dir():
    base = os.environ.get("LAB_PORTABLE_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "projectile-lab", "portable")
    return Path(base) / "test-roots"


def portable_package():
    found = sorted((ARGS.portable_dir / "packages").glob("projectile-lab-portable_*_amd64.deb"))
    return found[-1] if found else None


def make_base_root(codename):
    """The minimal root of a release, debootstrapped once; its path."""
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "debootstrap"], stdout=subprocess.PIPE,
                             text=True, timeout=30).stdout.strip()
    root = cache_dir() / f"{codename}-debootstrap-{version}".replace("+", "_").replace("~", "_")
    done = root.with_name(root.name + ".done")
    if done.is_file():
        return root
    mirror = clean.debian_mirror()
    if mirror is None:
        raise unittest.SkipTest("apt here has no Debian archive to debootstrap from")
    shutil.rmtree(root, ignore_errors=True)
    root.parent.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    made = subprocess.run(["debootstrap", "--variant=minbase", codename, str(root), mirror],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=clean.APT_TIMEOUT)
    if made.returncode != 0:
        shutil.rmtree(root, ignore_errors=True)
        raise unittest.SkipTest(f"debootstrap of {codename} from {mirror} failed here:\n{made.stdout[-3000:]}")
    print(f"test_portable_roots: debootstrap of {codename} took {time.monotonic() - started:.1f} s", file=sys.stderr)
    done.touch()
    return root


def write_launcher(path, root):
    """A command that runs the installed program inside root with the caller's display, as the same process
    (unshare and chroot exec it), so that the suites see its process id, window and watcher as usual."""
    path.write_text(f"""#!/bin/sh
set -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS=disabled: \\
  ${{DISPLAY:+DISPLAY=$DISPLAY}} ${{WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY}} \\
  ${{XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR}} ${{QT_QPA_PLATFORM:+QT_QPA_PLATFORM=$QT_QPA_PLATFORM}} \\
  /usr/bin/projectile-lab
exec unshare --mount --propagation private -- sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' \\
  '{root}' "$@"
""", encoding="utf-8")
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


def run_suite(*command):
    """Runs an end-to-end suite; its exit code and output."""
    result = subprocess.run([sys.executable, *command], cwd=ARGS.work_dir, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=SUITE_TIMEOUT)
    return result.returncode, result.stdout


def session(*server_and_suite):
    return (str(E2E / "xharness.py"), *server_and_suite)


CONTENT = (1574, 858)  # [px] what the controls span in the client area: buttons and pages


class Pictures:
    """What one run of a program showed: its client area on every page and at the end of every throw."""

    def __init__(self):
        self.shown = {}  # name -> (rows of the client area's pixels, bytes per pixel)
        self.verdicts = []


def client_area(run, image):
    x0, y0 = run.origin
    row = image.width * image.depth
    rows = [image.data[y * row + x0 * image.depth:y * row + (x0 + CONTENT[0]) * image.depth]
            for y in range(y0, y0 + CONTENT[1])]
    return rows, image.depth


def throw_end(metres):
    return round(lab.CHART_ORIGIN[0] - 5 + metres * lab.PIXELS_PER_METRE), 574


def verdict_colour(run):
    """"green" or "red" once the verdict field shows text of one colour and none of the other, else None."""
    image = lab_e2e.grab_screen()
    green = run.count_in_page_box(image, lab.VERDICT_FIELD, lab.is_green)
    red = run.count_in_page_box(image, lab.VERDICT_FIELD, lab.is_red)
    if green >= 15 and red == 0:
        return "green"
    if red >= 15 and green == 0:
        return "red"
    return None


def show_everything(test, command):
    """Every page, then a throw at every angle, each checked right and the last one wrong, then Escape."""
    seen = Pictures()
    run = lab.Lab(test, command)
    run.wait_placed((0, 0))
    for page in ("title", "theory", "questions", "experiment"):
        if page != "title":
            run.click_button(lab.PAGE_BUTTON_TOPS[page])
        run.wait_page(page)
        seen.shown[page] = client_area(run, lab.stable_screen())
    entry = run.range_panel_point(*lab.box_centre(*lab.RANGE_ENTRY))
    check = run.range_panel_point(*lab.box_centre(*lab.CHECK_BUTTON))
    for index, (metres, answer) in enumerate(zip(THROW_ENDS, RANGES)):
        lab_e2e.click(*run.angle_item(index))
        time.sleep(0.3)
        lab_e2e.click(*run.range_panel_point(*lab.box_centre(*lab.THROW_BUTTON)))
        end = throw_end(metres)
        lab_e2e.wait_for(lambda: run.find_picture(lab_e2e.grab_screen(), lab.BALL, end, 3), lab.WAIT, interval=0.2,
                         what=f"the ball at {metres} m")
        seen.shown[f"throw {15 * (index + 1)}°"] = client_area(run, lab.stable_screen())
        for typed in (answer, "1"):
            lab_e2e.click(*entry)
            lab_e2e.key("ctrl+a", "BackSpace")
            lab_e2e.type_text(typed)
            lab_e2e.click(*check)
            seen.verdicts.append(lab_e2e.wait_for(lambda: verdict_colour(run), lab.WAIT, interval=0.2,
                                                  what="a verdict"))
            time.sleep(0.2)
    lab_e2e.key("Escape")
    test.assertEqual(run.end(), 0)
    return seen


def differing_pixels(first, second):
    (rows_a, depth_a), (rows_b, depth_b) = first, second
    count = 0
    for row_a, row_b in zip(rows_a, rows_b):
        if row_a == row_b and depth_a == depth_b:
            continue
        count += sum(1 for x in range(CONTENT[0])
                     if row_a[x * depth_a:x * depth_a + 3] != row_b[x * depth_b:x * depth_b + 3])
    return count


class PortableRootsTest(unittest.TestCase):
    """One test per release: the package installed into a fresh copy of its minimal root, then every check."""

    reference = None  # Pictures of the build tree's program

    @classmethod
    def setUpClass(cls):
        if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL, timeout=30).returncode != 0:
            raise unittest.SkipTest("no mount namespace can be made here")
        cls.deb = portable_package()
        lab.load_pictures()

    def fresh_root(self, codename):
        base = make_base_root(codename)
        root = Path(tempfile.mkdtemp(prefix=f"run-{codename}-", dir=cache_dir()))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        subprocess.run(["cp", "-a", f"{base}/.", str(root)], check=True, timeout=clean.APT_TIMEOUT)
        shutil.copyfile("/etc/resolv.conf", root / "etc/resolv.conf")
        self.apt(root, "update", "-q")
        return root

    def apt(self, root, *arguments):
        result = clean.run_in_root(root, "apt-get", *arguments)
        self.assertEqual(result.returncode, 0, f"apt-get {' '.join(arguments)}:\n{result.stdout[-4000:]}")
        return result.stdout

    def install(self, root, deb, *extra):
        shutil.copyfile(deb, root / "tmp" / deb.name)
        return self.apt(root, "install", "-y", "-q", f"/tmp/{deb.name}", *extra)

    def installed_root(self, codename):
        """A fresh root with the package installed by apt alone."""
        root = self.fresh_root(codename)
        self.install(root, self.deb)
        return root

    def installed_packages(self, root):
        listed = clean.run_in_root(root, "dpkg-query", "-W", "-f=${Package} ${Status}\n", timeout=60).stdout
        return {line.split()[0] for line in listed.splitlines() if line.endswith("install ok installed")}

    def reference_run(self):
        if PortableRootsTest.reference is None:
            PortableRootsTest.reference = self.in_xorg_session(
                lambda: show_everything(self, [str(ARGS.build_dir / "projectile-lab")]))
        return PortableRootsTest.reference

    def in_xorg_session(self, action):
        try:
            with xharness.XSession("xorg", (1920, 1080), "openbox") as x_session:
                saved = {name: os.environ.get(name) for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
                try:
                    os.environ["DISPLAY"] = x_session.display
                    os.environ.pop("WAYLAND_DISPLAY", None)
                    os.environ.pop("QT_QPA_PLATFORM", None)
                    return action()
                finally:
                    test_package.restore_environment(saved)
        except xharness.SessionUnavailable as error:
            self.skipTest(f"Xorg cannot be started here: {error}")

    def check_release(self, codename):
        reference = self.reference_run()
        root = self.installed_root(codename)
        launcher = Path(tempfile.mkdtemp(prefix="launcher-", dir=ARGS.work_dir)) / "projectile-lab"
        self.addCleanup(shutil.rmtree, launcher.parent, ignore_errors=True)
        write_launcher(launcher, root)

        with self.subTest(codename=codename, check="every library found"):
            libraries = clean.run_in_root(root, "ldd", "/usr/bin/projectile-lab", timeout=60)
            self.assertEqual(libraries.returncode, 0, libraries.stdout)
            self.assertNotIn("not found", libraries.stdout)

        suites = {
            "display switch, pages, a throw and both verdicts": session(
                "--server", "xorg", "--size", "1920x1080", "--wm", "openbox", "--timeout", "200", "--",
                sys.executable, str(E2E / "lab_program_e2e.py"), str(launcher), "StartAndEnd", "Pages",
                "Experiment"),
            "display back after SIGKILL": (str(E2E / "lab_watcher_e2e.py"), str(launcher),
                                           "sigkill_on_each_page", "one"),
            "Xwayland": session("--server", "weston-xwayland", "--size", "1920x1080", "--timeout", "100", "--",
                                sys.executable, str(E2E / "lab_desktops_e2e.py"), str(launcher), "Xwayland"),
            "Wayland alone": session("--server", "wayland", "--size", "1920x1080", "--timeout", "100", "--",
                                     sys.executable, str(Path(__file__).resolve()), "--x11-only", str(launcher)),
        }
        for name, command in suites.items():
            with self.subTest(codename=codename, suite=name):
                code, output = run_suite(*command)
                self.assertIn(code, (0, SKIP), f"{name} in {RELEASES[codename]}:\n{output[-6000:]}")

        seen = self.in_xorg_session(lambda: show_everything(self, [str(launcher)]))
        with self.subTest(codename=codename, check="verdicts"):
            self.assertEqual(seen.verdicts, ["green", "red"] * len(RANGES))
        for shown, pixels in reference.shown.items():
            with self.subTest(codename=codename, shown=shown):
                differing = differing_pixels(pixels, seen.shown[shown])
                print(f"test_portable_roots: {RELEASES[codename]}, {shown}: {differing} pixels differ",
                      file=sys.stderr)
                self.assertLessEqual(differing, PIXEL_BUDGET[codename])

    def test_debian_12_package_and_this_one_replace_each_other(self):
        """The Debian 12 package and the portable one, installed one over the other with apt, either way round:
        the later one takes the place of the earlier, with no question and no conflict left."""
        root = self.fresh_root("bookworm")
        with tempfile.TemporaryDirectory(prefix="lab-debian12-deb-") as folder:
            debian12 = test_package.build_package(ARGS.build_dir, ARGS.version, Path(folder))
            for first, second, name in ((debian12, self.deb, "projectile-lab-portable"),
                                        (self.deb, debian12, "projectile-lab")):
                with self.subTest(installed_over=first.name):
                    self.install(root, first)
                    self.install(root, second)
                    packages = self.installed_packages(root)
                    self.assertIn(name, packages)
                    self.assertEqual({"projectile-lab", "projectile-lab-portable"} & packages, {name})
                    libraries = clean.run_in_root(root, "ldd", "/usr/bin/projectile-lab", timeout=60).stdout
                    self.assertEqual("libQt6Core" in libraries, name == "projectile-lab", libraries)
                    self.apt(root, "remove", "-y", "-q", name)

    def test_debian_11(self):
        self.check_release("bullseye")

    def test_debian_12(self):
        self.check_release("bookworm")

    def test_debian_13(self):
        self.check_release("trixie")


class X11Only(unittest.TestCase):
    """Where only a Wayland display is set, the portable program, which has Qt's X11 platform alone, says so in
    one line on stderr and ends with exit code 1, never by a signal."""

    def test_one_line_and_exit_code_1(self):
        self.assertIn("WAYLAND_DISPLAY", os.environ)
        self.assertNotIn("DISPLAY", os.environ)
        result = subprocess.run([ARGS.x11_only], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=lab.WAIT)
        self.assertEqual(result.returncode, 1, f"stderr: {result.stderr!r}")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, f"stderr: {result.stderr!r}")
        self.assertIn("X11", lines[0])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=Path)
    parser.add_argument("--portable-dir", type=Path)
    parser.add_argument("--version", help="the version the packages carry")
    parser.add_argument("--x11-only", help="only the Wayland-alone check, of this command")
    ARGS, rest = parser.parse_known_args()
    if ARGS.x11_only:
        result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(X11Only))
        return 0 if result.wasSuccessful() else 1
    if os.geteuid() != 0:
        print("test_portable_roots: skipped, debootstrap and chroot need root", file=sys.stderr)
        return SKIP
    if portable_package() is None:
        print(f"test_portable_roots: skipped, no portable package in {ARGS.portable_dir}/packages "
              "(scripts/portable)", file=sys.stderr)
        return SKIP
    if not (ARGS.build_dir / "projectile-lab").is_file():
        print("test_portable_roots: skipped, the build tree has no program to compare with", file=sys.stderr)
        return SKIP
    with tempfile.TemporaryDirectory(prefix="lab-portable-roots-") as work_dir:
        ARGS.work_dir = work_dir
        result = unittest.main(argv=[sys.argv[0], "-v", *rest], defaultTest="PortableRootsTest", exit=False).result
    if result.wasSuccessful() and len(result.skipped) == result.testsRun:
        return SKIP
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
