#!/usr/bin/python3
"""A week of use in an hour: the real program with its web engine, under Xvfb with the demo service, a tray host,
logind and NetworkManager stand-ins and a Settings portal, driven through simulated hours of use. Samples the
process tree's memory and counts at the end of every simulated hour, writes them as CSV, draws them as a PNG, and
checks that nothing grows.

    python3 -m bench.week_soak [--hours 168] [--day-hours 24] [--warm-up-hours 24] [--hour-seconds 20]
                               [--csv week.csv] [--plot week.png]

from the source tree's top folder: it drives the program with the end-to-end tests' harness (tests/e2e/harness),
taken as a package. Without a session bus it re-runs itself under dbus-run-session. Needs the default build (build/,
or TIDEWICK_BUILD_DIR); the plot needs python3-matplotlib (installed with apt-get when missing and run as root).

Every simulated hour publishes a changed task list and asks for it with `tidewick --refresh`, opens the tray menu
and a task's submenu, and then, in turn from one hour to the next (four turns): hides and shows the window with the
hot key and with `tidewick --toggle`, and takes the network away and gives it back; reloads the page, moves to two
of its sections (two history entries) and to another page of the service and back, zooms in and back; chooses
"Mark done" on one task and "Go" on another; lets the panel go, opens the window's Tasks menu and brings the panel
back. Once a simulated day the laptop sleeps (the network goes with it) and wakes, a web process is killed, and the
desktop turns dark in the evening and light in the morning. Each step waits for its effect (the tray's count, the
service's log, the page's reports, the window on screen).

A sample is taken with the window shown on the service's page, the panel there and nothing in flight: the tree's
PSS (the program and every descendant: web and network processes, the sandbox's helpers) and the part of it that is
anonymous or shared memory, and its descriptors, threads and processes, each count the lowest of four readings over
three seconds, so that a thread or descriptor that lives for one request is not taken for growth.

Exits non-zero when a step fails, the program ends or prints a warning (it runs with G_DEBUG=fatal-criticals), or
when, after the warm-up, the tree's PSS grows by more than 8 MiB or its descriptors, threads or processes grow at
all (see judge() for how the last samples are weighed against the warm-up's end).
"""

import argparse
import csv
import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

from bench.measure_desktop import descendants, foreign_webkit, process_name, smaps_rollup
from tests.e2e.harness import TODAY, Failure, Session, check, settle, wait_for
from tests.e2e.harness.mock_bus import NM_CONNECTED_GLOBAL, NM_DISCONNECTED, Mock, SystemBus
from tests.e2e.harness.settings_portal import SettingsPortal
from tests.e2e.harness.sni_watcher import Watcher
from tests.e2e.harness.tray import chat_request, choose_task_action, entry_labelled, task_entry, tray_item

LOGIN1 = ("org.freedesktop.login1", "/org/freedesktop/login1")
LOGIN1_MANAGER = "org.freedesktop.login1.Manager"
NETWORK_MANAGER = ("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager")
GO = "Go: start it with Vesk"

PSS_GROWTH_LIMIT_KIB = 8 * 1024
COUNT_READINGS = 4
COUNT_READING_SPAN = 3.0
OUTPUT_VARIABLE = "TIDEWICK_SOAK_OUTPUT_FDS"


def document(generation):
    """A task list that differs from one generation to the next: 2 to 12 tasks due and a few later ones."""
    due = 2 + generation % 11
    tasks = [{"id": f"w{generation}-{i}", "title": f"Task {i} of hour {generation} \u2014 caf\u00e9",
              "date": TODAY, "priority": ["High", "must", None][i % 3]} for i in range(due)]
    tasks += [{"id": f"w{generation}-later-{i}", "title": "Later", "date": "2099-01-01"} for i in range(3)]
    return {"today": TODAY, "tasks": tasks}


# The process tree

ROLES = ("program", "web", "network", "other")


def tree_sample(root):
    """PSS (KiB), descriptors and threads of the tree under `root` now, in all and by role (the program, its web
    process, its network process, the others: the sandbox's helpers); its processes; the anonymous and shared-memory
    part of its PSS; and how many WebKit processes outside it run (they share library pages with it, which lowers
    its PSS while they run)."""
    sample = {f"{role}_{key}": 0 for role in ROLES for key in ("pss_kib", "fds", "threads")}
    processes = anon = 0
    tree = descendants(root)
    for pid in tree:
        memory = smaps_rollup(pid)
        try:
            status = Path(f"/proc/{pid}/status").read_text()
            fds = len(os.listdir(f"/proc/{pid}/fd"))
        except OSError:
            memory = None
        if memory is None:
            continue  # gone meanwhile
        name = process_name(pid)
        role = ("program" if pid == root else "web" if name.startswith("WebKitWebProces")
                else "network" if name.startswith("WebKitNetworkPr") else "other")
        sample[f"{role}_pss_kib"] += memory["Pss"]
        sample[f"{role}_fds"] += fds
        sample[f"{role}_threads"] += int(next(line.split()[1] for line in status.splitlines()
                                              if line.startswith("Threads:")))
        anon += memory.get("Pss_Anon", 0) + memory.get("Pss_Shmem", 0)
        processes += 1
    for key in ("pss_kib", "fds", "threads"):
        sample[key] = sum(sample[f"{role}_{key}"] for role in ROLES)
    sample["processes"] = processes
    sample["anon_pss_kib"] = anon
    sample["foreign_webkit"] = foreign_webkit(set(tree))
    return sample


def settled_sample(root):
    """One sample: the counts the lowest of a few readings, PSS from the last."""
    readings = []
    for reading in range(COUNT_READINGS):
        if reading:
            time.sleep(COUNT_READING_SPAN / (COUNT_READINGS - 1))
        readings.append(tree_sample(root))
    sample = dict(readings[-1])
    for key in sample:
        if key.endswith(("fds", "threads", "processes")):
            sample[key] = min(r[key] for r in readings)
    sample["foreign_webkit"] = max(r["foreign_webkit"] for r in readings)
    return sample


# Looking at the service's log

class DemoLog:
    """The demo service's log, read as it grows: its lines since the start, by kind."""

    def __init__(self, path):
        self.path, self.offset, self.partial = path, 0, ""
        self.notes, self.done, self.chats, self.task_requests = [], [], [], 0

    def read(self):
        if self.path.exists():
            with open(self.path, errors="replace") as log:
                log.seek(self.offset)
                text = self.partial + log.read()
                self.offset = log.tell()
            lines = text.split("\n")
            self.partial = lines.pop()
            for line in lines:
                if line.startswith("NOTE "):
                    self.notes.append(json.loads(line[5:]))
                elif line.startswith("DONE "):
                    self.done.append(json.loads(line[5:]))
                elif line.startswith("CHAT "):
                    self.chats.append(json.loads(line[5:]))
                elif line.startswith("REQ GET /api/tasks") and "user-agent" not in line.lower():
                    self.task_requests += 1  # the program's own; the page's fetch carries the engine's User-Agent
        return self

    def count(self, prefix):
        return sum(1 for note in self.read().notes if note.startswith(prefix))

    def last(self, prefix):
        found = [note for note in self.read().notes if note.startswith(prefix)]
        return found[-1] if found else None


# The week

class Week:
    def __init__(self, args, session, logind, network, portal, watcher):
        self.args, self.session, self.logind, self.network, self.portal = args, session, logind, network, portal
        self.log = DemoLog(session.root / "demo.log")
        self.generation = 0
        self.due = len(document(0)["tasks"]) - 3
        self.watcher = watcher
        self.item = tray_item(watcher, session)
        self.window = None
        self.dark = False
        self.counts = {}

    def step(self, name):
        self.counts[name] = self.counts.get(name, 0) + 1

    def alive(self, what):
        check(self.session.app.poll() is None, f"the program ended ({what})")

    # The panel

    def panel_comes(self):
        self.watcher = Watcher().__enter__()
        self.item = tray_item(self.watcher, self.session)
        self.settle_count()

    def panel_goes(self):
        self.watcher.__exit__(None, None, None)
        self.watcher = self.item = None

    def settle_count(self, timeout=60):
        settle("the tray to count the due tasks", self.item.label, f"✦ {self.due}", timeout=timeout)

    # The window

    def shown(self):
        return self.window in self.session.visible_windows()

    def focus(self):
        self.session.activate(self.window)

    def key(self, *names):
        for name in names:
            self.session.xdotool("key", "--clearmodifiers", name)

    def at_home(self, before, what, timeout=60):
        """Waits for the service's page to report where it is once more than `before` times."""
        wait_for(what, lambda: self.log.count("soak-at:") > before, timeout=timeout, process=self.session.app)

    # The steps

    def refresh_changed_list(self):
        """A changed list, asked for with --refresh; asked again if a refresh already out brought the old one."""
        self.generation += 1
        listing = document(self.generation)
        self.session.tasks_file.write_text(json.dumps(listing), encoding="utf-8")
        self.due = len(listing["tasks"]) - 3
        for attempt in range(3):
            check(self.session.run_second_instance("--refresh") == 0, "--refresh failed")
            try:
                self.settle_count(timeout=20)
                break
            except Failure:
                if attempt == 2:
                    raise
        self.step("refresh")

    def tray_menu(self):
        menu = self.item.open()
        entry = task_entry(menu, document(self.generation)["tasks"][0]["title"])
        self.item.about_to_show(entry.id)
        check(len(entry_labelled(entry, GO).label) > 0, "the task's submenu has no Go")
        self.item.event(0, "closed")
        self.step("tray menu")

    def hot_key_and_toggle(self):
        self.focus()
        self.key("alt+space")
        wait_for("Alt+Space to hide the window", lambda: not self.shown())
        self.key("alt+space")
        wait_for("Alt+Space to show the window", self.shown)
        self.focus()
        check(self.session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_for("--toggle to hide the window", lambda: not self.shown())
        check(self.session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_for("--toggle to show the window", self.shown)
        self.step("hot key and --toggle")

    def reload_and_navigate(self):
        self.focus()
        before = self.log.count("soak-at:")
        self.key("ctrl+r")
        self.at_home(before, "the page to load again after Ctrl+R")
        for section in ("t", "c"):  # two history entries, as a service's own pages add them
            before = self.log.count("soak-at:")
            self.key(section)
            self.at_home(before, f"the page to move to its section {section!r}")
        loads = self.log.count("onload")
        self.key("v")
        wait_for("the conversation page to load", lambda: self.log.count("onload") > loads, timeout=60,
                 process=self.session.app)
        before = self.log.count("soak-at:")
        self.key("ctrl+bracketleft")
        self.at_home(before, "Back to return to the service's page")
        self.key("ctrl+equal", "ctrl+0")  # zoomed in and back, which the program keeps for the next start
        self.step("reload and navigation")

    def mark_done_and_go(self):
        tasks = document(self.generation)["tasks"]
        done, go = tasks[self.due - 1], tasks[0]  # the last one due, the first one
        choose_task_action(self.item, done["title"], "Mark done")
        wait_for("the service to mark the task done", lambda: done["id"] in self.log.read().done, timeout=60)
        self.due -= 1
        self.settle_count()
        chats = len(self.log.chats)
        choose_task_action(self.item, go["title"], GO)
        wait_for("the chat to receive the request", lambda: len(self.log.read().chats) > chats, timeout=60)
        check(self.log.chats[-1] == chat_request(go["title"]), f"the chat received {self.log.chats[-1]!r}")
        wait_for("Go to show the window", self.shown)
        self.step("Mark done and Go")

    def tasks_menu(self):
        """The panel goes; F10 and Left (which wraps round to the last menu) open the window's Tasks menu, which
        only then is there and stands right of the Window menu, the last one otherwise; the panel comes back."""
        def open_last_menu():
            self.focus()
            self.key("F10")
            first = wait_for("F10 to open the first menu", lambda: self.popups())
            self.key("Left")
            last = wait_for("Left to open the last menu", lambda: [p for p in self.popups() if p not in first])
            x = self.popup_x(last[0])
            self.key("Escape", "Escape")
            wait_for("the menus to close", lambda: not self.popups())
            return x

        if "window menu x" not in self.counts:
            self.counts["window menu x"] = open_last_menu()
        self.panel_goes()
        wait_for("the Tasks menu to open right of the Window menu",
                 lambda: open_last_menu() > self.counts["window menu x"], timeout=30, interval=1)
        self.panel_comes()
        self.step("Tasks menu")

    def popups(self):
        return [w for w in self.session.visible_windows() if w != self.window]

    def popup_x(self, window):
        fields = dict(line.split("=", 1) for line in
                      self.session.xdotool("getwindowgeometry", "--shell", window) if "=" in line)
        return int(fields["X"])

    def hot_key_toggle_and_network(self):
        self.hot_key_and_toggle()
        self.network_flap()

    def network_flap(self):
        before = self.log.read().task_requests
        self.network.call("SetGlobalConnectionState", "u", (NM_DISCONNECTED,))
        time.sleep(1)
        self.network.call("SetGlobalConnectionState", "u", (NM_CONNECTED_GLOBAL,))
        wait_for("a refresh when the network returns", lambda: self.log.read().task_requests > before, timeout=30)
        self.step("network flap")

    def sleep_and_wake(self):
        before = self.log.read().task_requests
        self.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [True])
        self.network.call("SetGlobalConnectionState", "u", (NM_DISCONNECTED,))
        time.sleep(2)
        self.network.call("SetGlobalConnectionState", "u", (NM_CONNECTED_GLOBAL,))
        self.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [False])
        wait_for("a refresh after waking", lambda: self.log.read().task_requests > before, timeout=30)
        self.step("sleep and wake")

    def kill_web_process(self):
        before = self.log.count("soak-at:")
        killed = wait_for("the web process", self.session.web_processes)
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        self.at_home(before, "the page to come back after its web process was killed")
        wait_for("a new web process", lambda: set(self.session.web_processes()) - set(killed), timeout=60)
        self.step("web process killed")

    def style(self, dark):
        reports = self.log.count("soak-scheme:")
        self.portal.change(1 if dark else 2)
        wanted = "soak-scheme:" + ("dark" if dark else "light")
        wait_for(f"the page to turn {'dark' if dark else 'light'}",
                 lambda: self.log.count("soak-scheme:") > reports and self.log.last("soak-scheme:") == wanted,
                 timeout=30)
        self.dark = dark
        self.step("style flip")

    # An hour

    TURNS = ("hot_key_toggle_and_network", "reload_and_navigate", "mark_done_and_go", "tasks_menu")

    def hour(self, number):
        """One simulated hour: the day's events at their hours, the hour's own steps, and the hour's rest."""
        started = time.monotonic()
        day_hour = number % self.args.day_hours
        if day_hour == 0:
            self.sleep_and_wake()
            if self.dark:
                self.style(False)
        self.refresh_changed_list()
        self.tray_menu()
        self.retried(number, getattr(self, self.TURNS[number % len(self.TURNS)]))
        if day_hour == self.args.day_hours // 2:
            self.kill_web_process()
        if day_hour == self.args.day_hours * 3 // 4 and not self.dark:
            self.style(True)
        self.alive(f"hour {number}")
        rest = self.args.hour_seconds - (time.monotonic() - started)
        if rest > 0:
            time.sleep(rest)

    def retried(self, number, step):
        """Runs a step that drives the window through the X server, once more after a failure: on a loaded machine
        a key can reach the window before it has the focus. Each retry is printed and counted; a second failure
        ends the run."""
        try:
            step()
        except Failure as failure:
            self.alive(f"hour {number}")
            print(f"hour {number}: {step.__name__} failed ({failure}); once more", flush=True)
            self.step("retries")
            self.key("Escape", "Escape")
            if self.watcher is None:
                self.panel_comes()
            if not self.shown():
                check(self.session.run_second_instance("--toggle") == 0, "--toggle failed")
                wait_for("the window to come back", self.shown)
            step()

    def sample(self, number, started):
        wait_for("the window on screen for the sample", self.shown)
        self.settle_count()
        time.sleep(1)  # what the last step started (a refresh, a load) has ended
        sample = settled_sample(self.session.app.pid)
        self.alive(f"sample {number}")
        return {"hour": number, "elapsed_s": round(time.monotonic() - started, 1), **sample}


def run_week(args):
    samples = []
    started = time.monotonic()
    with SystemBus() as system, \
            Mock("logind", *LOGIN1, system_bus=system) as logind, \
            Mock("networkmanager", *NETWORK_MANAGER, system_bus=system) as network, \
            SettingsPortal(color_scheme=2) as portal:
        panel = Watcher().__enter__()  # there before the program, as a panel at login is
        week = None
        try:
            with Session(home_query="e2e=soak", tasks=json.dumps(document(0)),
                         extra_env={"DBUS_SYSTEM_BUS_ADDRESS": system.address,
                                    "G_DEBUG": "fatal-criticals"}) as session:
                week = Week(args, session, logind, network, portal, panel)
                week.settle_count()
                week.window = session.main_window()
                week.at_home(0, "the service's page after signing in")
                samples.append(week.sample(0, started))
                print_sample(samples[-1], args.warm_up_hours)
                for number in range(1, args.hours + 1):
                    week.hour(number)
                    samples.append(week.sample(number, started))
                    print_sample(samples[-1], args.warm_up_hours)
        finally:
            panel = week.watcher if week else panel
            if panel is not None:
                panel.__exit__(None, None, None)
    return samples, week.counts, time.monotonic() - started


def print_sample(sample, warm_up_hours):
    tag = "  (warm-up)" if sample["hour"] < warm_up_hours else ""
    print(f"hour {sample['hour']:4d}  {sample['elapsed_s']:7.0f} s  PSS {sample['pss_kib'] / 1024:7.1f} MiB "
          f"(program {sample['program_pss_kib'] / 1024:5.1f}, web {sample['web_pss_kib'] / 1024:5.1f}, network "
          f"{sample['network_pss_kib'] / 1024:5.1f}, other {sample['other_pss_kib'] / 1024:4.1f})  fds "
          f"{sample['fds']:4d} ({'/'.join(str(sample[f'{role}_fds']) for role in ROLES)})  threads "
          f"{sample['threads']:3d} ({'/'.join(str(sample[f'{role}_threads']) for role in ROLES)})  processes "
          f"{sample['processes']:2d}  anon {sample['anon_pss_kib'] / 1024:5.1f} MiB"
          f"{'  [%d other WebKit processes]' % sample['foreign_webkit'] if sample['foreign_webkit'] else ''}{tag}",
          flush=True)


# Judging, the CSV and the plot

def judge(samples, warm_up_hours):
    """Lines of the verdict and whether every goal was met.

    PSS: the lowest of the last samples (the last quarter after the warm-up, at least two) against the sample that
    ends the warm-up. Counts: the lowest of the same last samples against the highest of the warm-up's last quarter
    (at least two samples): thread pools and kept-alive connections come and go by a few between samples, so a
    count grows when its floor at the end stands above the top of that band."""
    reference = next(s for s in samples if s["hour"] >= warm_up_hours)
    warm_up = [s for s in samples if s["hour"] <= reference["hour"]]
    band = warm_up[-max(2, len(warm_up) // 4):]
    after = [s for s in samples if s["hour"] > reference["hour"]]
    check(after, "no samples after the warm-up: run more hours than the warm-up")
    last = after[-max(2, len(after) // 4):]
    lines, ok = [], True
    # Another WebKit program on the machine takes a share of the library pages the tree maps, which lowers the
    # tree's PSS by tens of MiB while it runs; where one ran at the reference or at the end, the growth is judged on
    # the anonymous and shared-memory part, which only the tree's own use moves.
    alone = reference["foreign_webkit"] == 0 and all(s["foreign_webkit"] == 0 for s in last)
    key, what = ("pss_kib", "PSS") if alone else ("anon_pss_kib", "PSS of anonymous and shared memory")
    growth = min(s[key] for s in last) - reference[key]
    met = growth <= PSS_GROWTH_LIMIT_KIB
    ok &= met
    if not alone:
        lines.append("other WebKit processes ran on the machine at the reference or at the end: memory is judged on "
                     "the part of PSS they do not share")
    lines.append(f"{what} at hour {reference['hour']}: {reference[key] / 1024:.1f} MiB; lowest of the last "
                 f"{len(last)} hours: {min(s[key] for s in last) / 1024:.1f} MiB; growth {growth / 1024:+.1f} MiB "
                 f"(at most +8.0): {'met' if met else 'MISSED'}")
    lines.append(f"  PSS after the warm-up: highest {max(s['pss_kib'] for s in after) / 1024:.1f} MiB, lowest "
                 f"{min(s['pss_kib'] for s in after) / 1024:.1f} MiB; of anonymous and shared memory "
                 f"{min(s['anon_pss_kib'] for s in after) / 1024:.1f}..{max(s['anon_pss_kib'] for s in after) / 1024:.1f}"
                 f" MiB")
    for key in ("fds", "threads", "processes"):
        top, end = max(s[key] for s in band), min(s[key] for s in last)
        met = end <= top
        ok &= met
        lines.append(f"{key}: at most {top} in hours {band[0]['hour']}..{band[-1]['hour']}; lowest of the last "
                     f"{len(last)} hours {end}; after the warm-up {min(s[key] for s in after)}.."
                     f"{max(s[key] for s in after)} (no growth): {'met' if met else 'MISSED'}")
    return lines, ok


FIELDS = ("hour", "elapsed_s", "pss_kib", "anon_pss_kib", "fds", "threads", "processes", "foreign_webkit",
          *(f"{role}_{key}" for key in ("pss_kib", "fds", "threads") for role in ROLES))


def read_csv(path):
    with open(path, newline="") as source:
        return [{key: float(value) if key == "elapsed_s" else int(value) for key, value in row.items()}
                for row in csv.DictReader(source)]


def write_csv(samples, path):
    with open(path, "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=FIELDS)
        writer.writeheader()
        writer.writerows(samples)


def matplotlib_pyplot():
    """matplotlib's pyplot, drawing to files only; installed from Debian first where it is missing and we may."""
    try:
        import matplotlib
    except ImportError:
        if os.geteuid() != 0 or not shutil.which("apt-get"):
            return None
        print("installing python3-matplotlib for the plot", flush=True)
        result = subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "python3-matplotlib"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if result.returncode != 0:
            return None
        import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot
    return pyplot


def draw_plot(samples, warm_up_hours, day_hours, path):
    pyplot = matplotlib_pyplot()
    if pyplot is None:
        print(f"no plot: python3-matplotlib is missing (apt-get install python3-matplotlib)", flush=True)
        return False
    hours = [s["hour"] for s in samples]
    figure, (memory, counts) = pyplot.subplots(2, 1, figsize=(11, 6.4), sharex=True, dpi=80)
    for key, label in (("pss_kib", "tree"), ("anon_pss_kib", "tree, anonymous and shared memory"),
                       ("web_pss_kib", "web process"), ("program_pss_kib", "tidewick"),
                       ("network_pss_kib", "network process"), ("other_pss_kib", "sandbox helpers")):
        memory.plot(hours, [s[key] / 1024 for s in samples], label=label, linewidth=1.2)
    shared = [s for s in samples if s["foreign_webkit"]]
    if shared:  # the tree's PSS dips there: other programs shared its library pages
        memory.plot([s["hour"] for s in shared], [s["pss_kib"] / 1024 for s in shared], "x", color="0.3",
                    label="other WebKit programs ran")
    memory.set_ylabel("PSS, MiB")
    memory.set_ylim(bottom=0)
    memory.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize="small")
    memory.set_title(f"tidewick through {hours[-1]} simulated hours: the process tree at the end of each hour")
    for key, label in (("fds", "descriptors"), ("threads", "threads"), ("processes", "processes")):
        counts.plot(hours, [s[key] for s in samples], label=label, linewidth=1.2, drawstyle="steps-post")
    counts.set_ylabel("count")
    counts.set_ylim(bottom=0)
    counts.set_xlabel(f"simulated hour (a day is {day_hours} hours)")
    counts.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize="small")
    for axes in (memory, counts):
        axes.axvspan(0, warm_up_hours, color="0.9", zorder=0)
        axes.grid(True, color="0.85", linewidth=0.5)
    memory.text(warm_up_hours / 2, 2, "warm-up", ha="center", fontsize="small", color="0.4")
    figure.tight_layout()
    figure.savefig(path)
    pyplot.close(figure)
    return True


def main():
    parser = argparse.ArgumentParser(prog="python3 -m bench.week_soak", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--hours", type=int, default=168, help="simulated hours (default 168, a week)")
    parser.add_argument("--day-hours", type=int, default=24, help="hours of a simulated day (default 24)")
    parser.add_argument("--warm-up-hours", type=int, default=24,
                        help="hours before the reference sample (default 24)")
    parser.add_argument("--hour-seconds", type=float, default=20.0,
                        help="least wall time of a simulated hour; what its steps leave is idle (default 20)")
    parser.add_argument("--csv", type=Path, default=Path("week_soak.csv"), help="where the samples go")
    parser.add_argument("--plot", type=Path, help="where the PNG plot goes (default: none)")
    parser.add_argument("--from-csv", action="store_true",
                        help="run nothing: judge and plot the samples of an earlier run, read from --csv")
    args = parser.parse_args()
    if args.from_csv:
        samples = read_csv(args.csv)
        if args.plot and draw_plot(samples, args.warm_up_hours, args.day_hours, args.plot):
            print(f"plot in {args.plot}")
        lines, ok = judge(samples, args.warm_up_hours)
        print("\n".join(lines))
        return 0 if ok else 1
    check(args.day_hours >= 2, "a day needs at least two hours")
    check(args.hours > args.warm_up_hours, "run more hours than the warm-up")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        # A private session bus: the program is a single-instance application, and the stand-ins own desktop names.
        # The bus daemon's chatter goes nowhere; ours travels on other descriptors.
        ours = []
        for fd in (1, 2):
            ours.append(os.dup(fd))
            os.set_inheritable(ours[-1], True)
        quiet = os.open(os.devnull, os.O_WRONLY)
        os.dup2(quiet, 1)
        os.dup2(quiet, 2)
        os.environ[OUTPUT_VARIABLE] = ",".join(map(str, ours))
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m", __spec__.name,
                                       *sys.argv[1:]])
    if OUTPUT_VARIABLE in os.environ:
        for target, fd in zip((1, 2), map(int, os.environ.pop(OUTPUT_VARIABLE).split(","))):
            os.dup2(fd, target)
            os.close(fd)

    samples, steps, seconds = run_week(args)
    write_csv(samples, args.csv)
    print(f"\n{args.hours} simulated hours ({args.day_hours} to a day, {args.warm_up_hours} of warm-up) in "
          f"{seconds / 60:.1f} min; samples in {args.csv}")
    print("steps: " + ", ".join(f"{name} {count}" for name, count in steps.items() if name != "window menu x"))
    if args.plot and draw_plot(samples, args.warm_up_hours, args.day_hours, args.plot):
        print(f"plot in {args.plot}")
    lines, ok = judge(samples, args.warm_up_hours)
    print("\n".join(lines))
    print("GOALS MET" if ok else "GOALS MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
