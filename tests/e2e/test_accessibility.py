# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in projectile-lab on Linux: the program's accessibility tree read through AT-SPI
on a real X server, in a private D-Bus session with its own accessibility bus. Every page's texts, buttons,
angle items, entries and pictures must be there by name (pictures with a description too), and the verdict of
a check typed and clicked with xdotool must be readable from the verdict field.

    xharness.py --server xorg --size 1920x1080 --wm openbox -- /usr/bin/python3 test_accessibility.py PROGRAM

Debian's pyatspi lives in the system Python only. The exit code is 77 (a skip) when the D-Bus session, the
accessibility bus or pyatspi is not available here.
"""

import os
import subprocess
import sys
import unittest
import warnings
from pathlib import Path

import lab_e2e
import lab_driver
import xharness

SKIP = 77
BUS_LAUNCHER = Path("/usr/libexec/at-spi-bus-launcher")
WAIT = 10.0  # [s] bound of every wait for the buses and the program
pyatspi = None

WINDOW = None  # the container of the controls that lie on no page
WINDOW_TITLE = "Лабораторные работы "
TITLE_PAGE = "Лабораторная работа"
THEORY_PAGE = "Немного теории"
EXPERIMENT_PAGE = "Эксперимент"
QUESTIONS_PAGE = "Контрольные вопросы"
PAGES = {"title": TITLE_PAGE, "theory": THEORY_PAGE, "experiment": EXPERIMENT_PAGE, "questions": QUESTIONS_PAGE}
RANGE_PANEL = "Дальность полета"
ANGLE_GROUP = "угол бросания"
RANGE_ENTRY = "Дальность, м"
VERDICT_FIELD = "Результат проверки"
PHOTO_DESCRIPTION = ("Самоходная артиллерийская установка ведёт огонь в заснеженном поле; ствол поднят под углом "
                     "около 45° к горизонту")


class Unavailable(RuntimeError):
    """The D-Bus session or the accessibility bus cannot be set up on this machine."""


class AccessibilityBuses(xharness.StartedInWith):
    """A private D-Bus session with an accessibility bus on it, for as long as the `with` block runs; its
    address goes into os.environ, so that pyatspi and the programs started meanwhile use it."""

    def __init__(self):
        self._processes = []
        self._saved = {}

    def _spawn(self, command, **options):
        try:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, **options)
        except FileNotFoundError as error:
            raise Unavailable(f"{command[0]} is not installed") from error
        self._processes.append(process)
        return process

    def _start(self):
        session = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = session.stdout.readline().strip()
        if not address:
            raise Unavailable("dbus-daemon gave no address")
        self._set_env("DBUS_SESSION_BUS_ADDRESS", address)
        self._set_env("AT_SPI_BUS_ADDRESS", None)
        # Qt's bridge starts only when accessibility is on; no desktop setting turns it on here.
        self._set_env("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1")
        launcher = self._spawn([str(BUS_LAUNCHER), "--launch-immediately"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            lab_e2e.wait_for(lambda: launcher.poll() is not None or self._bus_named("org.a11y.Bus"), WAIT,
                             what="the accessibility bus")
        except TimeoutError as error:
            raise Unavailable(str(error)) from error
        if launcher.poll() is not None:
            raise Unavailable(f"{BUS_LAUNCHER} ended with {launcher.returncode}")

    @staticmethod
    def _bus_named(name):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                 "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=WAIT)
        return result.returncode == 0 and "boolean true" in result.stdout

    def _set_env(self, name, value):
        self._saved.setdefault(name, os.environ.get(name))
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

    def close(self):
        # The launcher ends its accessibility bus and with it the registry; the session bus goes last.
        for process in reversed(self._processes):
            xharness.stop_process(process)
            if process.stdout is not None:
                process.stdout.close()
        self._processes.clear()
        for name, value in self._saved.items():
            self._set_env(name, value)
        self._saved.clear()


class Node:
    """One accessible object: its role, name and description, the names of the panels it lies in (outermost
    first) and the object itself."""

    def __init__(self, accessible, panels):
        self.accessible = accessible
        self.role = accessible.getRole()
        self.name = accessible.name
        self.description = accessible.description
        self.panels = panels

    @property
    def container(self):
        return self.panels[-1] if self.panels else WINDOW


def read_tree(application):
    """Every object below the application, in tree order."""
    nodes = []

    def walk(accessible, panels):
        for child in accessible:
            if child is None:
                continue
            node = Node(child, panels)
            nodes.append(node)
            walk(child, panels + (node.name,) if node.role == pyatspi.ROLE_PANEL else panels)

    walk(application, ())
    return nodes


def find_application(pid):
    """The accessible application of process pid once its window is in the tree, or None."""
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid and application.childCount > 0:
            return application
    return None


class AccessibilityTree(unittest.TestCase):
    """The tree of the running program, then a check typed into the range entry and read from the verdict."""

    def setUp(self):
        self.run_ = lab_driver.Lab(self)
        self.run_.wait_placed((0, 0))
        self.run_.wait_page("title")
        self.application = lab_e2e.wait_for(lambda: find_application(self.run_.program.pid), WAIT,
                                            what="projectile-lab on the accessibility bus")
        self.nodes = read_tree(self.application)

    def show_page(self, page):
        """Clicks the page's button; the shown page's accessible objects are new, so the tree is read again."""
        self.run_.click_button(lab_driver.PAGE_BUTTON_TOPS[page])
        self.run_.wait_page(page)
        self.nodes = read_tree(self.application)

    def find(self, container, role, name):
        found = [node for node in self.nodes if node.container == container and node.role == role
                 and node.name == name]
        self.assertEqual(len(found), 1, f"{role} {name!r} in {container!r}: {len(found)} found")
        return found[0]

    def test_every_control_and_picture_is_named(self):
        self.assertEqual(self.application.name, "projectile-lab")
        controls = [
            (WINDOW, pyatspi.ROLE_PUSH_BUTTON, ["выход", "начало", "теория", "опыт", "вопросы"]),
            (WINDOW, pyatspi.ROLE_PANEL, [TITLE_PAGE, THEORY_PAGE, EXPERIMENT_PAGE, QUESTIONS_PAGE]),
            (TITLE_PAGE, pyatspi.ROLE_LABEL, ["Учебная лаборатория по физике."]),
            (THEORY_PAGE, pyatspi.ROLE_LABEL, [
                "Цель:", "Теоретические сведения:",
                "Исследовать  зависимость  расстояния,  на  которое  улетит шар,  от  угла  наклона броска   к  "
                "горизонту."]),
            (EXPERIMENT_PAGE, pyatspi.ROLE_PANEL, [RANGE_PANEL]),
            (EXPERIMENT_PAGE, pyatspi.ROLE_LABEL, ["5", ",м", "Приготовьте таблицу и заполните ее"]),
            (EXPERIMENT_PAGE, pyatspi.ROLE_TEXT, [VERDICT_FIELD]),
            (RANGE_PANEL, pyatspi.ROLE_PANEL, [ANGLE_GROUP]),
            (RANGE_PANEL, pyatspi.ROLE_PUSH_BUTTON, ["бросок", "проверка", "сброс"]),
            (RANGE_PANEL, pyatspi.ROLE_TEXT, [RANGE_ENTRY]),
            (RANGE_PANEL, pyatspi.ROLE_LABEL, ["Дальность, м"]),
            (ANGLE_GROUP, pyatspi.ROLE_RADIO_BUTTON, [f"{angle} градусов" for angle in (15, 30, 45, 60, 75)]),
            (QUESTIONS_PAGE, pyatspi.ROLE_LABEL, [f"Вопрос № {number}" for number in (1, 2, 3, 4)] + [
                "При каком угле бросания дальность полета будет наибольшей?"]),
        ]
        for container, role, names in controls:
            for name in names:
                with self.subTest(container=container, role=str(role), name=name):
                    self.find(container, role, name)

        pictures = [
            (WINDOW, "Указатель страницы"),
            (WINDOW, "Стрелка 45°"),
            (TITLE_PAGE, "Фотография"),
            (TITLE_PAGE, "Изучение движения тела, брошенного под углом к горизонту"),
            (THEORY_PAGE, "l = 2 · v0x · v0y / g"),
            (EXPERIMENT_PAGE, "Горизонтальная линейка"),
            (EXPERIMENT_PAGE, "Вертикальная линейка"),
            (EXPERIMENT_PAGE, "Шар"),
            (EXPERIMENT_PAGE, "v0 = 10 м/с"),
            (EXPERIMENT_PAGE, "Таблица результатов"),
        ]
        for container, name in pictures:
            with self.subTest(picture=name):
                self.assertRegex(self.find(container, pyatspi.ROLE_IMAGE, name).description, "[а-яё]{3}")
        self.assertEqual(self.find(TITLE_PAGE, pyatspi.ROLE_IMAGE, "Фотография").description, PHOTO_DESCRIPTION)

        # Whatever can be read has a name. The window is a frame named by its caption; the outlines around the
        # texts only decorate and are not there at all.
        self.assertEqual([(node.role, node.name) for node in self.nodes[:1]], [(pyatspi.ROLE_FRAME, WINDOW_TITLE)])
        for node in self.nodes[1:]:
            with self.subTest(role=str(node.role), name=node.name, panels=node.panels):
                self.assertNotEqual(node.role, pyatspi.ROLE_FRAME)
                if node.role != pyatspi.ROLE_FILLER:
                    self.assertNotEqual(node.name.strip(), "")
                if node.role == pyatspi.ROLE_IMAGE:
                    self.assertNotEqual(node.description.strip(), "")

    def test_driver_points_lie_on_their_controls(self):
        """Each point where the end-to-end tests click (lab_driver's layout) lies inside the control that the window
        itself says is there, in the geometry its accessible objects give."""
        run = self.run_
        self.show_page("experiment")
        column = {"выход": lab_driver.EXIT_BUTTON_TOP, "начало": lab_driver.PAGE_BUTTON_TOPS["title"],
                  "теория": lab_driver.PAGE_BUTTON_TOPS["theory"], "опыт": lab_driver.PAGE_BUTTON_TOPS["experiment"],
                  "вопросы": lab_driver.PAGE_BUTTON_TOPS["questions"]}
        points = [(WINDOW, pyatspi.ROLE_PUSH_BUTTON, name,
                   run.screen_point(*lab_driver.box_centre(lab_driver.BUTTON_LEFT, top, *lab_driver.BUTTON_SIZE)))
                  for name, top in column.items()]
        points += [(ANGLE_GROUP, pyatspi.ROLE_RADIO_BUTTON, f"{15 * (index + 1)} градусов", run.angle_item(index))
                   for index in range(lab_driver.ANGLE_ITEMS)]
        points += [(RANGE_PANEL, pyatspi.ROLE_PUSH_BUTTON, "бросок", run.throw_button()),
                   (RANGE_PANEL, pyatspi.ROLE_PUSH_BUTTON, "проверка", run.check_button()),
                   (RANGE_PANEL, pyatspi.ROLE_TEXT, RANGE_ENTRY, run.range_entry())]
        for container, role, name, (x, y) in points:
            with self.subTest(control=name):
                box = self.find(container, role, name).accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                self.assertTrue(box.x <= x < box.x + box.width and box.y <= y < box.y + box.height,
                                f"({x}, {y}) is not within {name!r} at ({box.x}, {box.y}) {box.width}x{box.height}")

    def test_verdict_of_a_typed_check_is_readable(self):
        """The check typed and clicked as a pupil does it; the angle item is clicked where the tree says it is."""
        text_of = lambda accessible: accessible.queryText().getText(0, -1)  # noqa: E731
        self.assertEqual(text_of(self.find(EXPERIMENT_PAGE, pyatspi.ROLE_TEXT, VERDICT_FIELD).accessible), "")
        run = self.run_
        self.show_page("experiment")
        item = self.find(ANGLE_GROUP, pyatspi.ROLE_RADIO_BUTTON, "45 градусов").accessible
        entry = self.find(RANGE_PANEL, pyatspi.ROLE_TEXT, RANGE_ENTRY).accessible
        extents = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        lab_e2e.click(extents.x + extents.width // 2, extents.y + extents.height // 2)
        lab_e2e.click(*run.range_panel_point(*lab_driver.box_centre(*lab_driver.RANGE_ENTRY)))
        lab_e2e.type_text("10")
        lab_e2e.wait_for(lambda: text_of(entry) == "10", WAIT, what="\"10\" in the range entry")
        lab_e2e.click(*run.range_panel_point(*lab_driver.box_centre(*lab_driver.CHECK_BUTTON)))
        # The verdict field that comes into view is a new accessible object.
        def verdict():
            self.nodes = read_tree(self.application)
            return self.find(EXPERIMENT_PAGE, pyatspi.ROLE_TEXT, VERDICT_FIELD).accessible
        lab_e2e.wait_for(lambda: text_of(verdict()) == "верно", WAIT, what="\"верно\" in the verdict field")
        self.assertTrue(verdict().getState().contains(pyatspi.STATE_SHOWING), "the verdict field is shown")

        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0, f"stderr: {run.program.stderr}")

    def test_only_the_page_on_view_is_showing(self):
        """Every control of a page hidden by its width is neither showing nor visible; those of the page on view,
        the button column and the marker are both."""
        hidden_by_design = {VERDICT_FIELD} | {f"Стрелка {angle}°" for angle in (15, 30, 45, 60, 75)}
        for page, title in PAGES.items():
            with self.subTest(page=page):
                self.show_page(page)
                on_pages = {other: 0 for other in PAGES.values()}
                for node in self.nodes:
                    node_page = node.panels[0] if node.panels else node.name if node.name in on_pages else None
                    if node_page is not None:
                        on_pages[node_page] += 1
                    expected = node_page in (None, title) and node.name not in hidden_by_design
                    state = node.accessible.getState()
                    with self.subTest(role=str(node.role), name=node.name, panels=node.panels):
                        self.assertEqual(state.contains(pyatspi.STATE_SHOWING), expected, "showing")
                        self.assertEqual(state.contains(pyatspi.STATE_VISIBLE), expected, "visible")
                self.assertGreater(min(on_pages.values()), 1, f"every page's controls are in the tree: {on_pages}")

    def focused_name(self):
        focusable = [node for node in self.nodes if node.role in (
            pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT)]
        for node in focusable:
            node.accessible.clear_cache()
        names = [node.name for node in focusable if node.accessible.getState().contains(pyatspi.STATE_FOCUSED)]
        return names[0] if len(names) == 1 else names

    def test_tab_goes_round_the_page_on_view_and_the_buttons(self):
        column = ["выход", "начало", "вопросы", "опыт", "теория"]
        chains = {page: column for page in PAGES}
        chains["experiment"] = column + ["15 градусов", RANGE_ENTRY]
        buttons = {"title": "начало", "theory": "теория", "experiment": "опыт", "questions": "вопросы"}
        for page, chain in chains.items():
            for key, order in (("Tab", chain), ("shift+Tab", chain[::-1])):
                with self.subTest(page=page, key=key):
                    self.show_page(page)
                    start = order.index(buttons[page])
                    expected = order[start + 1:] + order[:start + 1]
                    lab_e2e.wait_for(lambda: self.focused_name() == buttons[page], WAIT, what="focus on the button")
                    reached = []
                    for _ in expected:
                        lab_e2e.key(key)
                        lab_e2e.wait_for(lambda: self.focused_name() != (reached or [buttons[page]])[-1], WAIT,
                                         what=f"focus moved by {key}")
                        reached.append(self.focused_name())
                    self.assertEqual(reached, expected)

    def test_ball_tells_where_it_landed_and_speed_buttons_press(self):
        """The throw pressed through AT-SPI: the ball's description gives the ruler figure under it, and the reset
        brings back the one it had before the throw. The speed buttons take no focus but are pressed."""
        self.show_page("experiment")
        ball = self.find(EXPERIMENT_PAGE, pyatspi.ROLE_IMAGE, "Шар").accessible
        at_rest = ball.description
        self.assertIn("до броска", at_rest)

        def act(name, role, action):
            actions = self.find(RANGE_PANEL if role == pyatspi.ROLE_PUSH_BUTTON else ANGLE_GROUP, role,
                                name).accessible.queryAction()
            names = [actions.getName(index).lower() for index in range(actions.nActions)]
            self.assertIn(action, names, name)
            actions.doAction(names.index(action))

        def description():
            ball.clear_cache()
            return ball.description

        for name in ("бросок", "проверка", "сброс"):
            with self.subTest(button=name):
                button = self.find(RANGE_PANEL, pyatspi.ROLE_PUSH_BUTTON, name).accessible
                self.assertFalse(button.getState().contains(pyatspi.STATE_FOCUSABLE))
        for angle, figure in ((30, "8,5"), (45, "10"), (75, "5")):
            with self.subTest(angle=angle):
                act(f"{angle} градусов", pyatspi.ROLE_RADIO_BUTTON, "toggle")
                lab_e2e.wait_for(lambda: description() == at_rest, WAIT, what="the ball at rest")
                act("бросок", pyatspi.ROLE_PUSH_BUTTON, "press")
                landed = f"Брошенный шар; лежит на шкале дальности у отметки {figure} м"
                lab_e2e.wait_for(lambda: description() == landed, WAIT, what=f"{landed!r}")
        act("сброс", pyatspi.ROLE_PUSH_BUTTON, "press")
        lab_e2e.wait_for(lambda: description() == at_rest, WAIT, what="the description before a throw")


def main():
    global pyatspi
    lab_driver.PROGRAM = sys.argv.pop(1)
    if not os.path.exists(lab_driver.PROGRAM):
        print(f"test_accessibility: skipped, no program at {lab_driver.PROGRAM}", file=sys.stderr)
        return SKIP
    lab_driver.load_pictures()
    try:
        with AccessibilityBuses():
            try:
                import pyatspi as module
            except ImportError as error:
                raise Unavailable(f"{sys.executable} has no pyatspi ({error})") from error
            pyatspi = module
            # pyatspi calls the deprecated interface getters of its own library on every query.
            warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
            program = unittest.main(verbosity=2, exit=False)
            return 0 if program.result.wasSuccessful() else 1
    except Unavailable as error:
        print(f"test_accessibility: skipped, AT-SPI cannot be set up here: {error}", file=sys.stderr)
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
