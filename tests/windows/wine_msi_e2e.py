#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows installer package under wine, installed and removed the way a school's script does it, with
msiexec's /qn (no window, no question), each case in a private wine prefix of its own.

    wine_msi_e2e.py CASE PROGRAM PACKAGE VERSION WORK

CASE is one of:
  install  the package installs; the program, the Start-menu shortcut with its Russian name and icon, and the
           "Programs and Features" entry with its Russian name, version, publisher and icon are there; the
           installed program runs (on the session's X server: run it inside xharness.py); removal leaves
           nothing behind in the prefix's files or registry
  upgrade  a package of an older version is replaced by this one, leaving one entry; the older one is then
           refused over it and changes nothing; removal leaves nothing
PROGRAM is the built projectile-lab.exe, PACKAGE the package built from it, VERSION the package's version, WORK
a folder of this case's own. Exit code 0 when all holds, 1 otherwise, 77 when wine, the program or the package
is missing.
"""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import lab_driver as lab
import lab_e2e

SOURCE = lab.SOURCE

DISPLAY_NAME = "Движение тела, брошенного под углом к горизонту"
PUBLISHER = "Projectile Lab developers"
DOWNGRADE_MESSAGE_START = "На компьютере уже установлена более новая версия программы «" + DISPLAY_NAME + "»"
ICON = SOURCE / "packaging" / "icons" / "projectile-lab.ico"
OLDER_VERSION = "0.9.0"
INSTALL_FAILURE = 1603 & 0xFF   # msiexec's ERROR_INSTALL_FAILURE, as wine's process gives it to Unix
INSTALLED_PROGRAM = r"C:\Program Files\Projectile Lab\projectile-lab.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKCR\Installer\Products"
MSIEXEC_TIMEOUT = 120.0         # [s]: an installation takes about a second here
FIRST_WINDOW_WAIT = lab.FIRST_WINE_START  # [s]: the installed program's first start in the prefix
# The code page of a Russian Windows' ANSI texts (and the package's own, 1251): the texts of one byte a character.
ANSI_CODE_PAGE = "cp1251"

CASE = PACKAGE = VERSION = WORK = None


def msi_table(package, table):
    """The rows of one table of the package, as msiinfo exports them: a list of lists of fields."""
    text = subprocess.run(["msiinfo", "export", str(package), table], stdout=subprocess.PIPE, check=True,
                          text=True, timeout=30).stdout
    return [line.split("\t") for line in text.splitlines()[3:]]


def build_package(version, output):
    subprocess.run(["cmake", f"-DPROGRAM={lab.EXE}", f"-DVERSION={version}", f"-DOUTPUT={output}", "-P",
                    str(SOURCE / "packaging" / "windows" / "msi.cmake")], check=True, timeout=120)
    return output


def registry_value(text):
    """A value that reg export wrote: strings and expandable strings as text, other types in reg export's own
    notation."""
    if text.startswith('"') and text.endswith('"'):
        return text[1:-1].replace("\\\\", "\\").replace('\\"', '"')
    if text.startswith("hex(2):"):
        return bytes.fromhex(text[len("hex(2):"):].replace(",", "")).decode("utf-16-le").rstrip("\0")
    return text


def registry_export(prefix, key):
    """{key path: {value name: value}} of a key and everything under it, through wine's reg export."""
    with tempfile.TemporaryDirectory(dir=prefix.path) as folder:
        exported = Path(folder) / "export.reg"
        result = subprocess.run(["wine", "reg", "export", key, str(exported), "/y"], env=prefix.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if result.returncode != 0 or not exported.exists():
            return {}
        text = exported.read_bytes().decode("utf-16")
    keys = {}
    values = None
    for line in re.sub(r"\\\r?\n\s*", "", text).splitlines():
        if line.startswith("[") and line.endswith("]"):
            values = keys.setdefault(line[1:-1], {})
        elif values is not None and (match := re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)):
            values[match.group(1)] = registry_value(match.group(2))
    return keys


def holds_text(blob, text):
    """Whether a binary file holds text, every character of it, in UTF-16 or in the ANSI code page."""
    forms = [text.encode("utf-16-le")]
    try:
        forms.append(text.encode(ANSI_CODE_PAGE))
    except UnicodeEncodeError:
        pass
    return any(form in blob for form in forms)


def windows_path(prefix, path):
    """The Unix path of a C: path of the prefix."""
    return prefix.path / "drive_c" / Path(*path.replace("\\", "/").split("/")[1:])


# Windows Installer's own folder, which every Windows has and wine makes at the first installation.
SYSTEM_INSTALLER_FOLDER = "drive_c/windows/Installer"


# The precompiled INF files wine's setup writes beside its own drivers' INF files when it first installs a device,
# such as the input devices it finds once a program with a window runs: wine's, whenever they come.
WINE_PRECOMPILED_INF = "drive_c/windows/inf/*.pnf"


def prefix_files(prefix):
    return {str(path.relative_to(prefix.path)) for path in (prefix.path / "drive_c").rglob("*")
            if not path.relative_to(prefix.path).match(WINE_PRECOMPILED_INF)} - {SYSTEM_INSTALLER_FOLDER}


def registry_text(prefix):
    prefix.wait_idle()
    return "".join((prefix.path / name).read_text(errors="replace") for name in ("system.reg", "user.reg"))


def packed_guid(guid):
    """A product code as Windows Installer writes it under Installer\\Products: each group's hex digits
    reversed, the last two groups in pairs."""
    groups = guid.strip("{}").split("-")
    return ("".join(group[::-1] for group in groups[:3]) +
            "".join(pair[::-1] for group in groups[3:] for pair in re.findall("..", group))).upper()


class Package(unittest.TestCase):

    def setUp(self):
        self.prefix = lab.WinePrefix(Path(WORK) / "wine-prefix").create()
        self.addCleanup(self.prefix.stop)
        self.files_before = prefix_files(self.prefix)

    def msiexec(self, *arguments):
        result = subprocess.run(["wine", "msiexec", *arguments, "/qn"], env=self.prefix.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=MSIEXEC_TIMEOUT)
        self.prefix.wait_idle()
        return result.returncode

    def entries(self):
        """The "Programs and Features" entries of the lab: {product code: values}."""
        return {Path(key.replace("\\", "/")).name: values
                for key, values in registry_export(self.prefix, UNINSTALL_KEY).items()
                if values.get("DisplayName") == DISPLAY_NAME}

    def assert_russian_texts_in(self, package):
        product_name = [row[1] for row in msi_table(package, "Property") if row[0] == "ProductName"]
        self.assertEqual(product_name, [DISPLAY_NAME])
        self.assertEqual([row[2] for row in msi_table(package, "Shortcut")], [DISPLAY_NAME])
        messages = [row[1] for row in msi_table(package, "LaunchCondition")]
        self.assertEqual(len(messages), 1)
        self.assertTrue(messages[0].startswith(DOWNGRADE_MESSAGE_START), messages[0])

    def assert_installed(self, version):
        entries = self.entries()
        self.assertEqual(len(entries), 1, f"entries of the lab: {entries}")
        (code, entry), = entries.items()
        self.assertEqual(entry["DisplayVersion"], version)
        self.assertEqual(entry["Publisher"], PUBLISHER)
        self.assertEqual(entry["UninstallString"], f"MsiExec.exe /X{code}")
        program = windows_path(self.prefix, INSTALLED_PROGRAM)
        self.assertEqual(program.read_bytes(), Path(lab.EXE).read_bytes())
        # Programs and Features takes a Windows Installer product's icon from its registration.
        product = registry_export(self.prefix, PRODUCTS_KEY).get(rf"{PRODUCTS_KEY.replace('HKCR', 'HKEY_CLASSES_ROOT')}"
                                                                 rf"\{packed_guid(code)}", {})
        self.assertEqual(product.get("ProductName"), DISPLAY_NAME)
        self.assertEqual(windows_path(self.prefix, product["ProductIcon"]).read_bytes(), ICON.read_bytes())
        return code

    def assert_shortcut(self):
        # Windows puts a per-machine shortcut into ProgramData's Start menu; wine into the user's.
        shortcuts = [path for path in (self.prefix.path / "drive_c").rglob(f"{DISPLAY_NAME}.lnk")
                     if "Start Menu/Programs" in str(path)]
        self.assertEqual(len(shortcuts), 1, f"shortcuts: {shortcuts}")
        link = shortcuts[0].read_bytes()
        self.assertEqual(link[:4], b"L\0\0\0", "not a shell link")
        self.assertTrue(holds_text(link, INSTALLED_PROGRAM), "the shortcut does not lead to the installed program")
        self.assertTrue(holds_text(link, "ProgramIcon.ico"), "the shortcut has not the package's icon")

    def assert_nothing_left(self, codes):
        self.assertEqual(self.entries(), {})
        self.assertEqual(sorted(prefix_files(self.prefix) - self.files_before), [])
        registry = registry_text(self.prefix).lower()
        for trace in ["projectile", *(c.strip("{}").lower() for c in codes), *(packed_guid(c).lower() for c in codes)]:
            self.assertNotIn(trace, registry)

    def run_installed_program(self):
        start_size = lab_e2e.screen_size()
        run = lab.Lab(self, self.prefix.command(INSTALLED_PROGRAM), prefix=self.prefix, window_wait=FIRST_WINDOW_WAIT)
        run.wait_switched()
        lab_e2e.activate(run.window)
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)
        run.program.stop()
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == start_size, lab.WAIT, what="display back")

    def test_case(self):
        getattr(self, f"case_{CASE}")()

    def case_install(self):
        self.assert_russian_texts_in(PACKAGE)
        self.assertEqual(self.msiexec("/i", PACKAGE), 0)
        code = self.assert_installed(VERSION)
        self.assert_shortcut()
        self.run_installed_program()
        self.assertEqual(self.msiexec("/x", PACKAGE), 0)
        self.assert_nothing_left([code])

    def case_upgrade(self):
        older = build_package(OLDER_VERSION, Path(WORK) / f"projectile-lab-{OLDER_VERSION}.msi")
        self.assert_russian_texts_in(older)
        self.assertEqual(self.msiexec("/i", older), 0)
        older_code = self.assert_installed(OLDER_VERSION)
        self.assertEqual(self.msiexec("/i", PACKAGE), 0)
        code = self.assert_installed(VERSION)
        self.assertNotEqual(code, older_code)
        self.assert_shortcut()
        self.assertEqual(self.msiexec("/i", older), INSTALL_FAILURE, "the older package went in over the newer")
        self.assertEqual(self.assert_installed(VERSION), code)
        self.assertEqual(self.msiexec("/x", code), 0)
        self.assert_nothing_left([code, older_code])


def main(argv):
    global CASE, PACKAGE, VERSION, WORK
    if len(argv) != 6 or argv[1] not in ("install", "upgrade"):
        print(__doc__, file=sys.stderr)
        return 2
    CASE, lab.EXE, PACKAGE, VERSION, WORK = argv[1:]
    return lab.run_cases(f"wine_msi_{CASE}", windows_files=[lab.EXE, PACKAGE], wine=True,
                         display=CASE == "install", work=WORK)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
