#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up and idle figures of the lab program against a bare Qt 6 window, side by side, as one Markdown table.

Runs both programs, interleaved, inside X sessions of tests/e2e/xharness.py: Xorg with the dummy driver, where
the lab really switches the display from 1920x1080 to 1600x900 at its start, and Xvfb, where it cannot, so the
switch's share of the start shows. For each program it measures

- the time from the start of the process to its first painted frame: the window is viewable and given regions
  of it hold exactly the pixels they hold once the program has settled (first_frame_probe, polling every 1 ms;
  the settled pixels are captured in a first, untimed run). Median of the runs.
- the peak memory: ru_maxrss of the ended process (wait4). Median of the runs.
- the wake-ups per second while idle: the growth of voluntary context switches over all threads
  (/proc/PID/task/*/status) over an idle stretch, on the title page and on the experiment page after a flight.

The machine's fonts count: Qt's bare window lists every installed face at its first text. Both programs are
timed with the machine's own fonts (their number is printed with the rows; a school machine with an office suite
has a few thousand), and again with a fontconfig configuration of only a few faces (FEW_FONTS_DIRS), so that the
share of the installed fonts shows. --portable PATH times a third build of the program (the self-contained Linux
one) in the same sessions, against the bare window and against the package's program.

    bench/startup/measure.py --lab build/projectile-lab --bench build/bench/startup [--portable PATH]

Then, in the same sessions, where that start goes before its first frame: startup-breakdown (built in bench/,
linked with the lab's own code) starts the lab's window the way the program does and times each phase, each
page's components, each picture and the display switch; bare-window --phases does the same for the bare window.
Medians of --breakdown-runs starts of each.

The exit code is 0 when every target is met, 1 when one is missed, 77 when no X session can be started.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
XHARNESS = HERE.parent.parent / "tests" / "e2e" / "xharness.py"
SKIP = 77
SCREEN = "1920x1080"          # the size each session starts with; the lab switches Xorg's to 1600x900
PROBE_TIMEOUT = 30.0          # [s] for one window to show its first frame
END_TIMEOUT = 10.0            # [s] for a program to end after Escape
SETTLE = 2.0                  # [s] before the settled pixels are captured
AFTER_FRAME = 0.5             # [s] between the first frame and Escape in a timed run
CLICK_PAUSE = 0.3             # [s] after each click
AFTER_FLIGHT = 3.0            # [s] between the throw and the idle count; a flight lasts under 2 s

# Client-area regions [px] (x, y, width, height) whose settled pixels make the first frame. Both windows have
# the "выход" button at the same place in the same font; the lab's frame needs its photograph drawn as well.
EXIT_BUTTON_TEXT = (1434, 804, 120, 20)
TITLE_PHOTO = (174, 140, 100, 80)

# Client-area points [px] that drive the lab to a finished flight: "опыт", the angle "45 градусов", "бросок".
EXPERIMENT_CLICKS = ((1414 + 80, 660 + 14), (8 + 8 + 232 + 40, 8 + 640 + 24 + 27 + 2 * 27 + 13),
                     (8 + 8 + 424 + 70, 8 + 640 + 19 + 14))

RATIO_TARGET = 1.2
MANY_FONTS_RATIO_TARGET = 1.3  # the start against the bare window's where many fonts are installed
MANY_FONTS = 1000             # installed faces from which a machine counts as one with many fonts
PORTABLE_TARGET = 1.0         # the portable program's start and memory against the package's
# The few fonts of the second set of runs: the lab's own faces' folder and DejaVu, which Qt's generic names go to.
FEW_FONTS_DIRS = ("/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu")
NOTABLE_MS = 0.4              # [ms] a component other than a picture that costs this much gets a row of its own


class Target:
    def __init__(self, name, command, wm_class, rects, env=None):
        self.name = name
        self.command = command
        self.wm_class = wm_class
        self.rects = rects
        self.env = env          # the program's environment, this one's when None
        self.reference = None


def tool(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10,
                          check=True).stdout


def client_origin(window):
    """The screen position [px] of the window's own area (xwininfo: xdotool misreports reparented windows)."""
    values = {}
    for line in tool("xwininfo", "-id", str(window)).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def click_in(window, x, y):
    left, top = client_origin(window)
    tool("xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "1")
    time.sleep(CLICK_PAUSE)


def context_switches(pid):
    """{thread id: (name, voluntary, involuntary)} of every thread of the process."""
    threads = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            status = (task / "status").read_text()
        except FileNotFoundError:
            continue
        fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
        threads[int(task.name)] = (fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]),
                                   int(fields["nonvoluntary_ctxt_switches"]))
    return threads


def idle_wakeups(pid, seconds):
    """Wake-ups per second [1/s] over `seconds` [s] of idling, in total and per thread name."""
    before = context_switches(pid)
    time.sleep(seconds)
    after = context_switches(pid)
    per_thread = {}
    for tid, (name, voluntary, _involuntary) in after.items():
        grown = voluntary - before.get(tid, (name, 0, 0))[1]
        per_thread[f"{name}[{tid}]"] = grown / seconds
    return sum(per_thread.values()), per_thread


class Running:
    """One run of a target watched by the probe; ends the program and collects its peak memory on exit."""

    def __init__(self, probe, target, mode, reference_file, log):
        rect_args = [arg for rect in target.rects for arg in ("--rect", ",".join(map(str, rect)))]
        self.probe = subprocess.Popen([probe, "--class", target.wm_class, *rect_args, mode, reference_file,
                                       "--settle", str(SETTLE), "--timeout", str(PROBE_TIMEOUT)],
                                      stdout=subprocess.PIPE, text=True)
        self.expect("ready")
        self.started = time.monotonic()
        self.process = subprocess.Popen(target.command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                        env=target.env)
        self.window = None
        self.maxrss_kib = None

    def expect(self, word):
        line = self.probe.stdout.readline().split()
        if not line or line[0] != word:
            self.probe.wait()
            raise RuntimeError(f"first_frame_probe: expected {word!r}, got {line!r}")
        return line[1] if len(line) > 1 else None

    def wait_frame(self):
        """Seconds [s] from the start to the window's being viewable, and to its first frame."""
        self.window = int(self.expect("window"), 16)
        mapped = float(self.expect("mapped")) - self.started
        frame = float(self.expect("frame")) - self.started
        self.probe.wait()
        return mapped, frame

    def wait_captured(self):
        self.window = int(self.expect("window"), 16)
        self.expect("mapped")
        self.expect("captured")
        self.probe.wait()

    def end(self):
        """Presses Escape in the window as a pupil would; a program deaf to it is stopped with SIGTERM."""
        if self.window is not None:
            subprocess.run(["xdotool", "windowactivate", "--sync", str(self.window), "key", "Escape"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        status = self._reap(END_TIMEOUT)
        if status is None:
            print(f"measure: {self.process.args[0]} ignored Escape, stopped with SIGTERM", file=sys.stderr)
            self.process.send_signal(signal.SIGTERM)
            status = self._reap(END_TIMEOUT)
        if status is None:
            self.process.kill()
            status = self._reap(END_TIMEOUT)
        if self.probe.poll() is None:
            self.probe.kill()
            self.probe.wait()
        return status

    def _reap(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid != 0:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                self.maxrss_kib = usage.ru_maxrss
                return self.process.returncode
            time.sleep(0.02)
        return None


def installed_fonts(env=None):
    """(faces, families) fontconfig lists under env."""
    def count(element):
        listed = subprocess.run(["fc-list", f"--format=%{{{element}}}\\n"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, timeout=60, env=env, check=True).stdout
        return len(set(listed.splitlines())) if element == "family" else len(listed.splitlines())
    return count("file"), count("family")


def few_fonts_environment(scratch):
    """This environment with a fontconfig configuration of FEW_FONTS_DIRS only."""
    config = Path(scratch) / "few-fonts.conf"
    dirs = "".join(f"<dir>{folder}</dir>" for folder in FEW_FONTS_DIRS if Path(folder).is_dir())
    config.write_text(f'<?xml version="1.0"?><fontconfig>{dirs}'
                      f'<cachedir>{Path(scratch) / "fontconfig-cache"}</cachedir></fontconfig>\n')
    env = dict(os.environ, FONTCONFIG_FILE=str(config))
    # fontconfig writes the caches of those folders now, not in the first timed start.
    subprocess.run(["fc-cache"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return env


def measure_session(args):
    """Inside one X session: every figure of the programs, written as JSON to args.out."""
    with tempfile.TemporaryDirectory(prefix="lab-startup-") as scratch, \
            open(Path(scratch) / "programs.log", "wb") as log:
        few_fonts = few_fonts_environment(scratch)
        lab_rects = [EXIT_BUTTON_TEXT, TITLE_PHOTO]
        bare = [str(Path(args.bench) / "bare-window")]
        targets = [Target("lab", [args.lab], "projectile-lab", lab_rects),
                   Target("bare", bare, "bare-window", [EXIT_BUTTON_TEXT]),
                   Target("lab_few_fonts", [args.lab], "projectile-lab", lab_rects, env=few_fonts),
                   Target("bare_few_fonts", bare, "bare-window", [EXIT_BUTTON_TEXT], env=few_fonts)]
        if args.portable:
            targets.append(Target("portable", [args.portable], "projectile-lab", lab_rects))
        if args.baseline:
            targets.append(Target("baseline", [args.baseline], "projectile-lab", lab_rects))
        probe = str(Path(args.bench) / "first-frame-probe")
        results = {t.name: {"mapped": [], "frame": [], "maxrss_kib": [], "exit_codes": []} for t in targets}
        results["fonts"] = {"machine": installed_fonts(), "few": installed_fonts(few_fonts)}
        for target in targets:
            target.reference = str(Path(scratch) / f"{target.name}.pixels")
            run = Running(probe, target, "--capture", target.reference, log)
            run.wait_captured()
            run.end()
        for index in range(args.runs):
            # Alternate which program goes first, so that neither always finds the other's leftovers.
            for target in (targets if index % 2 == 0 else targets[::-1]):
                run = Running(probe, target, "--match", target.reference, log)
                mapped, frame = run.wait_frame()
                time.sleep(AFTER_FRAME)
                results[target.name]["exit_codes"].append(run.end())
                results[target.name]["mapped"].append(mapped)
                results[target.name]["frame"].append(frame)
                results[target.name]["maxrss_kib"].append(run.maxrss_kib)
        if args.idle > 0:
            for target in targets[:2]:
                run = Running(probe, target, "--match", target.reference, log)
                run.wait_frame()
                time.sleep(AFTER_FLIGHT)
                results[target.name]["idle_title"] = idle_wakeups(run.process.pid, args.idle)
                # The same clicks on both: on the bare window only the first one meets a button.
                for x, y in EXPERIMENT_CLICKS:
                    click_in(run.window, x, y)
                time.sleep(AFTER_FLIGHT)
                results[target.name]["idle_experiment"] = idle_wakeups(run.process.pid, args.idle)
                run.end()
        results["breakdown"] = breakdowns(args, log)
    Path(args.out).write_text(json.dumps(results))
    return 0


def read_phases(command, log):
    """{"phase": [(name, ms, resident KiB or None)], "detail": [(name, ms)], "memory": [...]} of one start."""
    launched = time.monotonic()
    output = subprocess.run([*command, f"{launched:.6f}"], stdout=subprocess.PIPE, stderr=log, text=True,
                            timeout=PROBE_TIMEOUT, check=True).stdout
    lines = {"phase": [], "detail": [], "memory": []}
    for line in output.splitlines():
        kind, *fields = line.split("\t")
        if kind == "phase":
            lines["phase"].append((fields[0], float(fields[1]), int(fields[2]) if fields[2] else None))
        elif kind in ("detail", "memory"):
            lines[kind].append((fields[0], float(fields[1])))
    return lines


def breakdowns(args, log):
    """Every start's phases, of the lab's window and of the bare window; empty without startup-breakdown."""
    breakdown = Path(args.breakdown)
    if args.breakdown_runs <= 0 or not breakdown.exists():
        return {}
    commands = {"lab": [str(breakdown), "--launched"], "bare": [str(Path(args.bench) / "bare-window"), "--phases"]}
    runs = {name: [] for name in commands}
    for index in range(args.breakdown_runs):
        for name, command in (commands.items() if index % 2 == 0 else reversed(commands.items())):
            runs[name].append(read_phases(command, log))
    return runs


def run_session(args, server):
    """Runs this script's session part inside an xharness session; returns its results or None if skipped."""
    with tempfile.TemporaryDirectory(prefix="lab-startup-") as scratch:
        out = Path(scratch) / "results.json"
        command = [sys.executable, str(XHARNESS), "--server", server, "--size", SCREEN, "--wm", "openbox",
                   "--timeout", "1800", "--", sys.executable, str(Path(__file__).resolve()), "--session",
                   "--out", str(out), "--lab", str(Path(args.lab).resolve()), "--bench",
                   str(Path(args.bench).resolve()), "--runs", str(args.runs), "--idle", str(args.idle),
                   "--breakdown", str(Path(args.breakdown).resolve()), "--breakdown-runs", str(args.breakdown_runs)]
        for option, program in (("--baseline", args.baseline), ("--portable", args.portable)):
            if program:
                command[command.index("--runs"):command.index("--runs")] = [option, str(Path(program).resolve())]
        code = subprocess.run(command).returncode
        if code == SKIP:
            return None
        if code != 0 or not out.exists():
            raise RuntimeError(f"the {server} session failed with exit code {code}")
        return json.loads(out.read_text())


def median(values):
    return statistics.median(values)


def table(sessions, runs, idle):
    rows = []
    missed = []

    def ratio_row(metric, lab, bare, unit, fmt, target=RATIO_TARGET):
        ratio = lab / bare if bare else float("inf")
        met = ratio <= target
        if not met:
            missed.append(metric)
        rows.append((metric, f"{lab:{fmt}} {unit}", f"{bare:{fmt}} {unit}", f"{ratio:.2f}",
                     f"≤ {target}× {'met' if met else 'MISSED'}"))

    def zero_row(metric, lab, bare):
        met = lab == 0
        if not met:
            missed.append(metric)
        rows.append((metric, f"{lab:.1f} /s", f"{bare:.1f} /s", "–", f"0 /s {'met' if met else 'MISSED'}"))

    labels = {"xorg": "Xorg dummy, display switched 1920x1080 → 1600x900",
              "xvfb": "Xvfb, display switch a no-op"}
    for server, results in sessions.items():
        lab, bare = results["lab"], results["bare"]
        where = labels[server]
        faces, families = results["fonts"]["machine"]
        few_faces, _ = results["fonts"]["few"]
        ratio_row(f"start → first painted frame, median of {runs} ({where})", median(lab["frame"]) * 1000,
                  median(bare["frame"]) * 1000, "ms", ".0f")
        if faces >= MANY_FONTS:
            ratio_row(f"start → first painted frame with many fonts: the machine's {faces} faces, {families} families "
                      f"({where})", median(lab["frame"]) * 1000, median(bare["frame"]) * 1000, "ms", ".0f",
                      MANY_FONTS_RATIO_TARGET)
        else:
            rows.append((f"start → first painted frame with many fonts ({where})", "–", "–", "–",
                         f"not measured: the machine has {faces} faces, fewer than {MANY_FONTS}"))
        rows.append((f"start → first painted frame with {few_faces} faces installed (FONTCONFIG_FILE) ({where})",
                     f"{median(results['lab_few_fonts']['frame']) * 1000:.0f} ms",
                     f"{median(results['bare_few_fonts']['frame']) * 1000:.0f} ms",
                     f"{median(results['lab_few_fonts']['frame']) / median(results['bare_few_fonts']['frame']):.2f}",
                     "(for information)"))
        if "portable" in results:
            portable = results["portable"]
            ratio_row(f"portable program: start → first painted frame, median of {runs} ({where})",
                      median(portable["frame"]) * 1000, median(bare["frame"]) * 1000, "ms", ".0f",
                      MANY_FONTS_RATIO_TARGET if faces >= MANY_FONTS else RATIO_TARGET)
            ratio_row(f"portable program against the package's: start → first painted frame ({where}; "
                      f"bare column: the package)", median(portable["frame"]) * 1000, median(lab["frame"]) * 1000,
                      "ms", ".0f", PORTABLE_TARGET)
            ratio_row(f"portable program against the package's: peak memory ({where}; bare column: the package)",
                      median(portable["maxrss_kib"]) / 1024, median(lab["maxrss_kib"]) / 1024, "MiB", ".1f",
                      PORTABLE_TARGET)
        rows.append((f"start → window mapped, median of {runs} ({where})", f"{median(lab['mapped']) * 1000:.0f} ms",
                     f"{median(bare['mapped']) * 1000:.0f} ms",
                     f"{median(lab['mapped']) / median(bare['mapped']):.2f}", "(for information)"))
        ratio_row(f"peak memory (max RSS), median of {runs} ({where})", median(lab["maxrss_kib"]) / 1024,
                  median(bare["maxrss_kib"]) / 1024, "MiB", ".1f")
        if "baseline" in results:
            before = results["baseline"]
            rows.append((f"the baseline build: start → first painted frame, median of {runs} ({where})",
                         f"{median(before['frame']) * 1000:.0f} ms", f"{median(bare['frame']) * 1000:.0f} ms",
                         f"{median(before['frame']) / median(bare['frame']):.2f}", "(before, for comparison)"))
        if "idle_title" in lab:
            zero_row(f"wake-ups while idle, title page, over {idle:g} s ({where})", lab["idle_title"][0],
                     bare["idle_title"][0])
            zero_row(f"wake-ups while idle, experiment page after a flight, over {idle:g} s ({where})",
                     lab["idle_experiment"][0], bare["idle_experiment"][0])
    lines = ["| metric | program | bare Qt window | ratio | target |", "| --- | --- | --- | --- | --- |"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines), missed


def breakdown_table(server, runs):
    """The medians of every phase of both starts in one session, as Markdown."""
    labels = {"xorg": "Xorg dummy, display switched", "xvfb": "Xvfb, display switch a no-op"}
    lines = [f"\nWhere the start goes, median of {len(runs['lab'])} starts of each ({labels[server]}):", "",
             "| program | phase | time | resident after |", "| --- | --- | --- | --- |"]
    for name, title in (("lab", "lab window"), ("bare", "bare window")):
        starts = runs[name]
        total = 0.0
        for index, (phase, _ms, _kib) in enumerate(starts[0]["phase"]):
            ms = median([start["phase"][index][1] for start in starts])
            total += ms
            resident = [start["phase"][index][2] for start in starts if start["phase"][index][2] is not None]
            lines.append(f"| {title} | {phase} | {ms:.1f} ms | "
                         f"{f'{median(resident) / 1024:.1f} MiB' if resident else ''} |")
            if name == "lab" and phase.startswith("built: "):
                page = phase[len("built: "):]
                # Each picture, and whatever else costs NOTABLE_MS or more (a first text in a face loads it).
                for detail_index, (detail, _) in enumerate(starts[0]["detail"]):
                    if not detail.startswith(page + ": "):
                        continue
                    ms = median([start["detail"][detail_index][1] for start in starts])
                    component = detail[len(page) + 2:]
                    if component.startswith("picture ") or ms >= NOTABLE_MS:
                        lines.append(f"| {title} | &nbsp;&nbsp;{component} | {ms:.2f} ms | |")
        lines.append(f"| {title} | **sum, process start → first frame flushed** | **{total:.1f} ms** | |")
    return "\n".join(lines)


def wakeup_details(sessions):
    """The threads that woke up while idle, for the explanation of a missed zero."""
    lines = []
    for server, results in sessions.items():
        for name in ("lab", "bare"):
            for page in ("idle_title", "idle_experiment"):
                if page in results[name]:
                    busy = {thread: rate for thread, rate in results[name][page][1].items() if rate > 0}
                    if busy:
                        described = ", ".join(f"{thread} {rate:.1f}/s" for thread, rate in sorted(busy.items()))
                        lines.append(f"- {server}, {name}, {page}: {described}")
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lab", default="build/projectile-lab", help="the lab program")
    parser.add_argument("--bench", default="build/bench/startup",
                        help="the build folder of bare-window and first-frame-probe")
    parser.add_argument("--runs", type=int, default=10, help="timed starts of each program per X server")
    parser.add_argument("--idle", type=float, default=10.0, help="idle stretch [s] counted; 0 skips it")
    parser.add_argument("--servers", default="xorg,xvfb", help="comma-separated: xorg, xvfb")
    parser.add_argument("--breakdown", default="build/bench/startup-breakdown",
                        help="the lab's start timed phase by phase (bench/startup_breakdown.cpp)")
    parser.add_argument("--breakdown-runs", type=int, default=5, help="starts of each for the breakdown; 0 skips it")
    parser.add_argument("--baseline", help="an earlier build of the lab, started in turn with the other two in the same "
                        "sessions, for a before/after comparison of the start")
    parser.add_argument("--portable", help="the self-contained Linux build of the program, started in turn with the "
                        "others in the same sessions and compared with the bare window and with --lab")
    parser.add_argument("--session", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--out", help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.session:
        return measure_session(args)

    sessions = {}
    for server in args.servers.split(","):
        results = run_session(args, server)
        if results is None:
            print(f"measure: no {server} session can be started here, its rows are left out", file=sys.stderr)
        else:
            sessions[server] = results
    if not sessions:
        return SKIP
    text, missed = table(sessions, args.runs, args.idle)
    print(text)
    for server, results in sessions.items():
        for name, figures in results.items():
            if name in ("breakdown", "fonts"):
                continue
            failed = [code for code in figures["exit_codes"] if code != 0]
            if failed:
                print(f"\nmeasure: {server}, {name} ended with exit codes {sorted(set(failed))} "
                      f"(negative: killed by that signal) in {len(failed)} of {len(figures['exit_codes'])} runs")
    for server, results in sessions.items():
        if results.get("breakdown"):
            print(breakdown_table(server, results["breakdown"]))
    details = wakeup_details(sessions)
    if details:
        print("\nThreads that woke up while idle:")
        print("\n".join(details))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
