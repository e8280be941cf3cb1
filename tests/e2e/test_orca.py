# SPDX-License-Identifier: GPL-3.0-or-later
"""projectile-lab with a real screen reader: GNOME Orca on the real X server, speaking Russian through
speech-dispatcher into a null sound device, in a private D-Bus session with its own accessibility bus. What Orca
says is read from its debug log (its "SPEECH OUTPUT" records):

- on each page, Orca's reading of the whole window (flat review) holds that page's texts and none of the others';
- its command for the window title says the window's caption;
- after a throw and a check pressed through AT-SPI, it says where the ball came to rest and the verdict, and it
  reads the two message boxes as dialogs.

    xharness.py --server xorg --size 1920x1080 --wm openbox -- /usr/bin/python3 test_orca.py PROGRAM

The exit code is 77 (a skip) where the buses, pyatspi or Orca cannot be started here.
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
import warnings
from pathlib import Path

import lab_e2e
import lab_driver
import test_accessibility
import xharness

SKIP = 77
WAIT = 15.0             # [s] bound of every wait for Orca and the program
QUIET = 1.0             # [s] without a new record: Orca has said all it had to say
ORCA_START = 30.0       # [s] for Orca to come up and speak its greeting
pyatspi = None

# Orca run from a wrapper: its debug log line-buffered, so that it can be read while Orca runs, and it leaves alone
# the Orca instances of other sessions on this machine (it would refuse to start beside them, or kill them).
ORCA_WRAPPER = """
import sys
namespace = {"__name__": "orca_under_test", "__file__": "/usr/bin/orca"}
exec(compile(open("/usr/bin/orca").read(), "/usr/bin/orca", "exec"), namespace)
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
namespace["otherOrcas"] = lambda: []
namespace["setProcessName"] = lambda name: None
sys.argv = ["orca"]
sys.exit(namespace["main"]())
"""

SPEECH_DISPATCHER_CONFIG = """
AudioOutputMethod "alsa"
DefaultLanguage "ru"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
"""

NULL_SOUND_CARD = "pcm.!default { type null }\n"


class Unavailable(RuntimeError):
    """Orca or what it needs cannot be started on this machine."""


def speech_records(text):
    """The utterances in an Orca debug log, in order. A record is a line "... - SPEECH OUTPUT: 'utterance'voice"
    whose utterance may go on over lines indented by 18 blanks."""
    records = []
    lines = text.split("\n")
    for index, line in enumerate(lines):
        start = line.find(" - SPEECH OUTPUT: '")
        if start < 0:
            continue
        parts = [line[start + len(" - SPEECH OUTPUT: '"):]]
        for following in lines[index + 1:]:
            if not following.startswith(" " * 18):
                break
            parts.append(following[18:])
        match = re.fullmatch(r"(.*)' ?(?:None|\{.*\})", "\n".join(parts), re.DOTALL)
        if match:
            records.append(match.group(1))
    return records


class Orca(xharness.StartedInWith):
    """Orca and speech-dispatcher in a private home, for as long as the `with` block runs."""

    def __init__(self, home):
        self.home = Path(home)
        self.log = self.home / "orca-debug.out"
        self.process = None
        self.env = dict(os.environ)

    def _prepare_home(self):
        config = self.home / "config"
        runtime = self.home / "runtime"
        for folder in (config / "speech-dispatcher", runtime, self.home / "data", self.home / "cache"):
            folder.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        (config / "speech-dispatcher" / "speechd.conf").write_text(SPEECH_DISPATCHER_CONFIG)
        (self.home / ".asoundrc").write_text(NULL_SOUND_CARD)
        self.env.update(HOME=str(self.home), XDG_CONFIG_HOME=str(config), XDG_RUNTIME_DIR=str(runtime),
                        XDG_DATA_HOME=str(self.home / "data"), XDG_CACHE_HOME=str(self.home / "cache"))
        # Russian speech needs a Russian locale; the machine need not have one compiled.
        locale = self.home / "locale" / "ru_RU.UTF-8"
        locale.parent.mkdir()
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", str(locale)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=WAIT)
        if locale.is_dir():
            self.env.update(LOCPATH=str(locale.parent), LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")

    def _start(self):
        if shutil.which("orca") is None or shutil.which("speech-dispatcher") is None:
            raise Unavailable("orca or speech-dispatcher is not installed")
        self._prepare_home()
        if shutil.which("gsettings"):
            subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WAIT)
        self.process = subprocess.Popen([sys.executable, "-c", ORCA_WRAPPER, str(self.log)], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            lab_e2e.wait_for(lambda: self.process.poll() is not None or self.records(), ORCA_START,
                             interval=0.2, what="Orca's greeting")
        except TimeoutError as error:
            raise Unavailable(str(error)) from error
        if self.process.poll() is not None:
            raise Unavailable(f"Orca ended with {self.process.returncode}")

    def records(self):
        return speech_records(self.log.read_text(errors="replace")) if self.log.exists() else []

    def said_after(self, mark, condition=lambda said: True, timeout=WAIT):
        """The utterances since `mark` (a count of records) once condition(utterances) holds and Orca has then
        fallen quiet, or whatever it said up to the timeout [s]."""
        deadline = time.monotonic() + timeout
        seen, quiet_since = None, time.monotonic()
        while True:
            said = self.records()[mark:]
            if said != seen:
                seen, quiet_since = said, time.monotonic()
            elif time.monotonic() - quiet_since >= QUIET and condition(said):
                return said
            if time.monotonic() >= deadline:
                return said
            time.sleep(0.1)

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                xharness.stop_process(self.process)
        pids = self.home / "runtime" / "speech-dispatcher" / "pid"
        for pid_file in pids.glob("*.pid") if pids.is_dir() else ():
            try:
                os.kill(int(pid_file.read_text().split()[0]), signal.SIGTERM)
            except (ValueError, IndexError, ProcessLookupError):
                pass


WINDOW_TITLE = "Лабораторные работы "
COLUMN = ["начало", "теория", "опыт", "вопросы", "выход"]
# Texts that only their page holds, as Orca reads them; the experiment page last, where the throw follows.
PAGE_TEXTS = {
    "title": ["Учебная лаборатория по физике.", "Фотография",
              "Изучение движения тела, брошенного под углом к горизонту"],
    "theory": ["Цель:", "Теоретические сведения:", "Исследовать", "l = 2 · v0x · v0y / g"],
    "questions": ["Вопрос № 1", "Вопрос № 4", "При каком угле бросания дальность полета будет наибольшей?"],
    "experiment": ["Приготовьте таблицу и заполните ее", "Таблица результатов", "бросок", "15 градусов",
                   "Горизонтальная линейка"],
}
PAGE_BUTTONS = {"title": "начало", "theory": "теория", "questions": "вопросы", "experiment": "опыт"}
LANDING_30 = "лежит на шкале дальности у отметки 8,5 м"


def holds(said, text):
    return any(text in utterance for utterance in said)


def says_word(said, word):
    return any(re.search(rf"(?<!\w){word}(?!\w)", utterance) for utterance in said)


class ScreenReader(unittest.TestCase):
    """The whole lab heard through Orca: the pages read in flat review, the title, a throw and its check."""

    orca = None

    def setUp(self):
        self.run_ = lab_driver.Lab(self)
        self.run_.wait_placed((0, 0))
        self.run_.wait_page("title")
        self.run_.wait_focused()
        self.application = lab_e2e.wait_for(
            lambda: test_accessibility.find_application(self.run_.program.pid), WAIT,
            what="projectile-lab on the accessibility bus")
        self.nodes = test_accessibility.read_tree(self.application)
        # Orca has taken the window as its focus once it has said where the focus is.
        self.orca.said_after(0, lambda said: holds(said, "выход"))

    def control(self, role, name):
        found = [node.accessible for node in self.nodes if node.role == role and node.name == name]
        self.assertEqual(len(found), 1, f"{role} {name!r}")
        return found[0]

    def act(self, role, name, action):
        """Runs a control's AT-SPI action (press, toggle), as a screen reader's own commands do."""
        actions = self.control(role, name).queryAction()
        names = [actions.getName(index).lower() for index in range(actions.nActions)]
        self.assertIn(action, names, f"actions of {name!r}")
        actions.doAction(names.index(action))

    def press(self, name):
        self.act(pyatspi.ROLE_PUSH_BUTTON, name, "press")

    def focused(self, role, name):
        accessible = self.control(role, name)
        accessible.clear_cache()
        return accessible.getState().contains(pyatspi.STATE_FOCUSED)

    def show_page_by_keyboard(self, page):
        """Tabs to the page's button and presses it with the space bar, as a pupil who cannot see does."""
        button = PAGE_BUTTONS[page]
        for _ in range(len(self.nodes)):
            if self.focused(pyatspi.ROLE_PUSH_BUTTON, button):
                break
            lab_e2e.key("Tab")
            time.sleep(0.1)
        self.assertTrue(self.focused(pyatspi.ROLE_PUSH_BUTTON, button), f"Tab never reaches {button!r}")
        lab_e2e.key("space")
        self.run_.wait_page(page)
        # The page's accessible objects are new once it is shown.
        self.nodes = test_accessibility.read_tree(self.application)

    def said_upon(self, do, condition, timeout=WAIT):
        mark = len(self.orca.records())
        do()
        return self.orca.said_after(mark, condition, timeout)

    def test_pages_title_landing_and_verdict_are_heard(self):
        said = self.said_upon(lambda: lab_e2e.key("Insert+KP_Enter"), lambda said: said)
        self.assertIn(WINDOW_TITLE.strip(), [utterance.strip() for utterance in said], "the window title")

        for page, texts in PAGE_TEXTS.items():
            with self.subTest(page=page):
                if page != "title":
                    self.show_page_by_keyboard(page)
                # KP_Add twice: the whole window in flat review.
                said = self.said_upon(lambda: lab_e2e.key("KP_Add", "KP_Add", delay_ms=80),
                                      lambda said: all(holds(said, text) for text in texts + COLUMN))
                for text in texts + COLUMN:
                    self.assertTrue(holds(said, text), f"{text!r} not read on the {page} page: {said}")
                for other, other_texts in PAGE_TEXTS.items():
                    for text in other_texts if other != page else ():
                        self.assertFalse(holds(said, text), f"{text!r} of the {other} page read on the {page} page")

        self.act(pyatspi.ROLE_RADIO_BUTTON, "30 градусов", "toggle")
        said = self.said_upon(lambda: self.press("бросок"), lambda said: holds(said, LANDING_30), timeout=WAIT)
        self.assertEqual(sum(LANDING_30 in utterance for utterance in said), 1, f"the landing, once: {said}")

        entry = self.control(pyatspi.ROLE_TEXT, test_accessibility.RANGE_ENTRY).queryEditableText()
        for typed, verdict in (("8,5", "верно"), ("9", "ошибка")):
            with self.subTest(typed=typed):
                entry.setTextContents(typed)
                said = self.said_upon(lambda: self.press("проверка"), lambda said: says_word(said, verdict))
                self.assertTrue(says_word(said, verdict), f"{verdict!r} not said: {said}")
                # Now on view, it is in the whole window's reading too. Orca keeps the flat review it made until
                # the focus moves, and pressing through AT-SPI moves none: KP_Subtract leaves that review first.
                said = self.said_upon(lambda: lab_e2e.key("KP_Subtract", "KP_Add", "KP_Add", delay_ms=80),
                                      lambda said: says_word(said, verdict))
                self.assertTrue(says_word(said, verdict), f"{verdict!r} not read in the window: {said}")

        # The message boxes are read as dialogs: their title, their text and their button.
        self.press("сброс")
        for button, message in (("бросок", "Не установлен угол бросания!"), ("проверка", "Не введен результат!")):
            with self.subTest(message=message):
                said = self.said_upon(lambda: self.press(button), lambda said: holds(said, "OK"))
                for text in ("projectile-lab", message, "OK"):
                    self.assertTrue(holds(said, text), f"{text!r} not said for the box: {said}")
                lab_e2e.key("Escape")
                lab_e2e.wait_for(lambda: lab_e2e.active_window() == self.run_.window, WAIT,
                                 what="the box closed")

        lab_e2e.key("Escape")
        self.assertEqual(self.run_.end(), 0, f"stderr: {self.run_.program.stderr}")
        # The key that ends the program can leave its release unsent.
        subprocess.run(["xdotool", "keyup", "Escape"], timeout=WAIT, check=False)


def main():
    global pyatspi
    lab_driver.PROGRAM = sys.argv.pop(1)
    lab_driver.load_pictures()
    try:
        with test_accessibility.AccessibilityBuses(), tempfile.TemporaryDirectory(prefix="orca-") as home:
            try:
                import pyatspi as module
            except ImportError as error:
                raise Unavailable(f"{sys.executable} has no pyatspi ({error})") from error
            pyatspi = test_accessibility.pyatspi = module
            warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
            with Orca(home) as orca:
                ScreenReader.orca = orca
                program = unittest.main(verbosity=2, exit=False)
            # Orca's log stays in the working directory for people to look at.
            shutil.copy(orca.log, "orca-debug.out")
            return 0 if program.result.wasSuccessful() else 1
    except (Unavailable, test_accessibility.Unavailable) as error:
        print(f"test_orca: skipped, Orca cannot be run here: {error}", file=sys.stderr)
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
