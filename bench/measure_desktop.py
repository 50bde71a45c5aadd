#!/usr/bin/env python3
"""Start-up, memory and CPU of tidewick against a bare GTK + WebKit window (bench/bare_webview) and Chromium --app.

Every program runs on the same private desktop (Xvfb, openbox, session bus) against the same demo page, each
with fresh HOME and XDG directories, interleaved so that drift in the machine's load hits all alike:

  tidewick      the program as built
  bare          the bare window with WebKit's defaults
  floor         the bare window with tidewick's engine choices (bare_webview --tidewick-engine: its rendering
                choice and engine switches, made by tidewick's own start-up code, and the sandbox): what the engine
                itself costs, used as tidewick uses it
  bare-nocomp   the bare window with WEBKIT_DISABLE_COMPOSITING_MODE=1, a reference
  chromium      Chromium --app (only where `chromium` is installed)

  start-up   = (moment the page's load event reaches the demo service) - (moment the process was spawned)
  CPU        = user + system CPU summed over the program and all its descendants, in [load, load + 30 s]
               and, as idle CPU, in [load + 30 s, load + 60 s]
  memory     = Pss (and Rss, private dirty) and process count of the tree at load + 5 s
  wake-ups   = times the tree's threads were scheduled in (voluntary and involuntary context switches, counted
               thread by thread from /proc/<pid>/task/<tid>/status, threads that ended included) per second:
               shown, in [load + 30 s, load + 60 s]; hidden, over as long again after the window is hidden
               (tidewick's closed, which hides it; the others' minimised)

On the app's page first; then, as many times as --scroll-runs says, each program's CPU in the window after load on
a page that scrolls (/conversation: a long conversation, opened at its end, as a chat is); then tidewick alone on a
busy page (/busy: a 10 ms timer and an animation), --hidden-runs times: its CPU over one window shown, from load + 5 s,
and over one window after its window is closed (which hides it).

Start-up spreads by a few hundred ms from one launch to the next on a shared machine, more than the programs
differ, so besides the long runs each program is also launched --startups more times, ended as soon as its page
has loaded; its start-up figures are medians over all its launches. Each round starts with the next program in
turn, so none always follows the same one, and the machine is left to settle for a second after each run.

It prints medians per program and the ratios against the goals. This is a measurement tool, not a test: it is
not registered with CTest.

  python3 -m bench.measure_desktop [--runs N] [--startups N] [--warmup W] [--programs a,b] [--window S]
                                   [--build DIR] [--detail]

from the source tree's top folder: it takes the end-to-end tests' harness (tests/e2e/harness) as a package, for
the display and the demo service.

Without a session bus it re-runs itself under dbus-run-session; on a bus shared with a running tidewick, the
launch would be handed over to that one instead. Processes the bus starts for a program during its run
(portals, the accessibility bus) are not in its tree; they are listed per run, not added to its total.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

from tests.e2e import harness

POLL = 0.010
SAMPLE = 0.5
MEMORY_AFTER = 5.0
SETTLE = 1.0
LOAD_TIMEOUT = 60.0
LOAD_NOTE = 'NOTE "onload"'
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
CHROMIUM = shutil.which("chromium")
ALL_PROGRAMS = ("tidewick", "bare", "floor", "bare-nocomp", "chromium")
OUTPUT_VARIABLE = "TIDEWICK_BENCH_OUTPUT_FDS"


# The process tree

def parent_map():
    """pid -> ppid for every process visible in /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue  # gone meanwhile
        # The command name is in parentheses and may itself hold spaces or parentheses.
        fields = stat.rpartition(")")[2].split()
        parents[int(entry)] = int(fields[1])
    return parents


def descendants(root):
    """The root and every process below it, root first."""
    parents = parent_map()
    children = {}
    for pid, ppid in parents.items():
        children.setdefault(ppid, []).append(pid)
    tree, queue = [], [root]
    while queue:
        pid = queue.pop(0)
        if pid in parents or pid == root:
            tree.append(pid)
        queue.extend(sorted(children.get(pid, [])))
    return tree


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def smaps_rollup(pid):
    """Every figure of /proc/<pid>/smaps_rollup in KiB, by its name ("Pss", "Private_Dirty", ...); None for a
    process that has gone or is a zombie (which has no Pss)."""
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    kib = {}
    for line in text.splitlines():
        key, _, rest = line.partition(":")
        fields = rest.split()
        if len(fields) == 2 and fields[1] == "kB":
            kib[key] = int(fields[0])
    return kib if "Pss" in kib else None


def memory_row(pid):
    """{pid, name, pss, rss, dirty} in MiB from smaps_rollup; None for a process that has gone or is a zombie.

    Private dirty pages (heap, JavaScript, buffers) are kept beside Pss because Pss, and even the private share
    of clean library pages, move with whatever else on the machine maps the same libraries: another WebKit
    program above all. Private dirty pages do not."""
    kib = smaps_rollup(pid)
    if kib is None:
        return None
    return {"pid": pid, "name": process_name(pid), "pss": kib["Pss"] / 1024, "rss": kib["Rss"] / 1024,
            "dirty": kib.get("Private_Dirty", 0) / 1024}


def tree_memory(root):
    """Memory rows of the live processes of the tree, root first."""
    return [row for row in map(memory_row, descendants(root)) if row]


def foreign_webkit(tree):
    """How many WebKit processes outside `tree` are running: each one shares library pages, lowering Pss."""
    return sum(1 for pid in parent_map() if pid not in tree and process_name(pid).startswith("WebKit"))


def bus_started(before, tree, bus_address):
    """Memory rows of processes that appeared since `before`, outside `tree`, on our session bus.

    Services the bus starts on a program's behalf (portals, the accessibility bus) are not its descendants,
    but they are what it cost; they are listed, not added to the tree's total."""
    rows = []
    needle = b"DBUS_SESSION_BUS_ADDRESS=" + bus_address.encode() + b"\0"
    for pid in parent_map():
        if pid in before or pid in tree:
            continue
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes()
        except OSError:
            continue
        row = memory_row(pid)
        if row and needle in environ:
            rows.append(row)
    return rows


def terminate_tree(process):
    """SIGTERM to the program, then SIGKILL to whatever of its tree is still there."""
    tree = descendants(process.pid)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    # WebKit's helpers leave when their parent's connection closes; anything slower is ended by its own id.
    deadline = time.monotonic() + 5
    for pid in tree[1:]:
        while Path(f"/proc/{pid}").exists() and time.monotonic() < deadline:
            time.sleep(0.02)
        if Path(f"/proc/{pid}").exists():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def cpu_ticks(pid):
    """User plus system CPU of one process in clock ticks; None for a process that has gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = stat.rpartition(")")[2].split()
    return int(fields[11]) + int(fields[12])


def thread_switches(pid):
    """tid -> voluntary plus involuntary context switches of each thread of one process: how many times each was
    scheduled in. Threads that have gone are left out."""
    switches = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return switches
    for tid in tids:
        try:
            status = Path(f"/proc/{pid}/task/{tid}/status").read_text()
        except OSError:
            continue
        switches[int(tid)] = sum(int(line.split()[1]) for line in status.splitlines()
                                 if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")))
    return switches


class CpuTracker:
    """CPU and wake-ups of a process tree, including processes and threads that joined it late: the last reading
    of every pid (and thread) ever seen in the tree. Sampled often, so a helper or thread that exits between two
    samples loses at most one interval."""

    def __init__(self, root):
        self.root = root
        self.last = {}
        self.switches = {}

    def sample(self):
        for pid in descendants(self.root):
            ticks = cpu_ticks(pid)
            if ticks is not None:
                self.last[pid] = max(ticks, self.last.get(pid, 0))
            for tid, count in thread_switches(pid).items():
                self.switches[tid] = max(count, self.switches.get(tid, 0))
        return self.total_ms()

    def total_ms(self):
        return sum(self.last.values()) * 1000.0 / CLOCK_TICKS

    def wakeups(self):
        """The tree's threads' context switches so far, all threads ever seen."""
        return sum(self.switches.values())


def loaded(demo_log, offset):
    """Whether the page's load event has been reported to the demo service since `offset` of its log."""
    try:
        with open(demo_log, "rb") as log:
            log.seek(offset)
            text = log.read().decode(errors="replace")
    except OSError:
        return False
    return any(line.startswith(LOAD_NOTE) for line in text.splitlines())


# One run

class Bench:
    def __init__(self, session, build, window, page):
        self.session = session
        self.build = build
        self.window = window
        self.count = 0
        # tidewick reads its service address beside its own binary: one private prefix for all runs.
        prefix = session.root / "prefix"
        (prefix / "bin").mkdir(parents=True)
        (prefix / "share" / "tidewick").mkdir(parents=True)
        self.tidewick = prefix / "bin" / "tidewick"
        shutil.copy2(build / "bin" / "tidewick", self.tidewick)
        self.info = prefix / "share" / "tidewick" / "info.json"
        self.bare = build / "bench" / "bare_webview"
        self.show(page)

    def show(self, page):
        """Makes `page` the one every program shows from the next launch on. The page reports its load event to
        the service (the demo page's "onload" scenario)."""
        self.page = page
        self.url = self.session.base + page + "?e2e=onload"
        self.info.write_text('{"TidewickURL": "%s"}\n' % self.url)

    def fresh_environment(self, run_dir):
        home = run_dir / "home"
        env = dict(self.session.env)
        env.update({
            "HOME": str(home),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_STATE_HOME": str(home / ".local/state"),
        })
        for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            Path(env[key]).mkdir(parents=True, exist_ok=True)
        return env

    def command(self, program, run_dir, env):
        if program == "tidewick":
            return [str(self.tidewick)]
        if program == "bare":
            return [str(self.bare), self.url]
        if program == "floor":
            return [str(self.bare), "--tidewick-engine", self.url]
        if program == "bare-nocomp":
            env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
            return [str(self.bare), self.url]
        # Chromium as root needs --no-sandbox; the rest keeps it from working on things other than the page.
        return [CHROMIUM, "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-default-browser-check",
                f"--user-data-dir={run_dir / 'chromium'}", "--window-size=1360,900", f"--app={self.url}"]

    def run(self, program, full=True, hide=False):
        """One launch of `program`: start-up, then (when `full`) its memory and CPU windows. With `hide` (tidewick
        only) the window is closed, which hides it, at the end of the first CPU window: the second one is then the
        hidden window's."""
        self.count += 1
        run_dir = self.session.root / f"run{self.count:02d}-{program}"
        run_dir.mkdir()
        env = self.fresh_environment(run_dir)
        argv = self.command(program, run_dir, env)
        log_path = run_dir / "program.log"
        before = set(parent_map())
        demo_log = self.session.root / "demo.log"
        offset = demo_log.stat().st_size if demo_log.exists() else 0
        with open(log_path, "wb") as log:
            started = time.monotonic()
            process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       env=env, cwd=run_dir)
        cpu = CpuTracker(process.pid)
        try:
            deadline = started + LOAD_TIMEOUT
            next_sample = started
            while not loaded(demo_log, offset):
                if process.poll() is not None:
                    raise harness.Failure(f"{program} exited with {process.returncode} before the page loaded")
                if time.monotonic() > deadline:
                    raise harness.Failure(f"{program}: the page did not load in {LOAD_TIMEOUT:.0f} s")
                if time.monotonic() >= next_sample:
                    cpu.sample()
                    next_sample += SAMPLE
                time.sleep(POLL)
            load = time.monotonic()
            at_load = cpu.sample()
            if not full:
                return {"program": program, "startup_ms": (load - started) * 1000.0, "startup_cpu_ms": at_load}
            rows = outside = None
            marks = {}
            wakes = {}

            def wait_until(moment):
                while time.monotonic() < moment:
                    time.sleep(min(SAMPLE, max(0.0, moment - time.monotonic())))
                    cpu.sample()
                if process.poll() is not None:
                    raise harness.Failure(f"{program} exited with {process.returncode} after the page loaded")
                return cpu.sample()

            if hide:
                # Shown for one window from load + 5 s, then hidden for as long.
                marks["shown_from"] = wait_until(load + MEMORY_AFTER)
                marks["shown_to"] = wait_until(load + MEMORY_AFTER + self.window)
                self.hide_window()
                hidden = time.monotonic()
                marks["hidden_from"] = cpu.sample()
                marks["hidden_to"] = wait_until(hidden + self.window)
            else:
                for mark, offset_s in (("memory", MEMORY_AFTER), ("after", self.window), ("idle", 2 * self.window)):
                    if mark == "memory":
                        wait_until(load + offset_s)
                        rows = tree_memory(process.pid)
                        tree = {row["pid"] for row in rows}
                        outside = bus_started(before, tree, self.session.env["DBUS_SESSION_BUS_ADDRESS"])
                        others = foreign_webkit(tree)
                    marks[mark] = wait_until(load + offset_s)
                    wakes[mark] = cpu.wakeups()
                # Then hidden for as long as the idle window.
                self.hide_program(program, process)
                hidden = time.monotonic()
                marks["hidden_from"] = cpu.sample()
                wakes["hidden_from"] = cpu.wakeups()
                marks["hidden_to"] = wait_until(hidden + self.window)
                wakes["hidden_to"] = cpu.wakeups()
        except BaseException:
            tail = log_path.read_text(errors="replace").splitlines()[-20:]
            print(f"--- {program} log ---\n" + "\n".join(tail), file=sys.stderr)
            raise
        finally:
            terminate_tree(process)
            # What the ended tree left to the system (its files written back, its bus names dropped) is not
            # charged to the next launch.
            time.sleep(SETTLE)
        if hide:
            return {"program": program, "startup_ms": (load - started) * 1000.0, "startup_cpu_ms": at_load,
                    "cpu_shown_ms": marks["shown_to"] - marks["shown_from"],
                    "cpu_hidden_ms": marks["hidden_to"] - marks["hidden_from"]}
        return {
            "program": program,
            "startup_ms": (load - started) * 1000.0,
            "startup_cpu_ms": at_load,
            "cpu_after_ms": marks["after"] - at_load,
            "cpu_idle_ms": marks["idle"] - marks["after"],
            "cpu_hidden_ms": marks["hidden_to"] - marks["hidden_from"],
            "wakeups_shown": (wakes["idle"] - wakes["after"]) / self.window,
            "wakeups_hidden": (wakes["hidden_to"] - wakes["hidden_from"]) / self.window,
            "pss_mib": sum(row["pss"] for row in rows),
            "rss_mib": sum(row["rss"] for row in rows),
            "dirty_mib": sum(row["dirty"] for row in rows),
            "processes": len(rows),
            "rows": rows,
            "outside": outside,
            "foreign_webkit": others,
        }


    def hide_program(self, program, process):
        """Hides the program's window as its user would: tidewick's is closed, which hides it; another program's
        is minimised."""
        if program == "tidewick":
            return self.hide_window()

        def shown():
            return self.session.xdotool("search", "--onlyvisible", "--pid", str(process.pid), check_result=False)
        windows = shown()
        if not windows:
            raise harness.Failure(f"{program}'s window is not on screen")
        for window in windows:
            self.session.xdotool("windowminimize", "--sync", window, check_result=False)
        harness.wait_for(f"{program}'s window to be minimised", lambda: not shown())

    def hide_window(self):
        """Closes tidewick's window with Ctrl+W, which hides it, and waits until it is unmapped."""
        def xdotool(*args):
            return self.session.xdotool(*args, check_result=False)
        windows = xdotool("search", "--onlyvisible", "--name", "^Tidewick$")
        if not windows:
            raise harness.Failure("tidewick's window is not on screen")
        xdotool("windowactivate", "--sync", windows[0])
        xdotool("key", "--clearmodifiers", "ctrl+w")
        harness.wait_for("the window to hide",
                         lambda: windows[0] not in xdotool("search", "--onlyvisible", "--name", "^Tidewick$"))


# Report

KEYS = ("startup_ms", "startup_cpu_ms", "cpu_after_ms", "cpu_idle_ms", "cpu_hidden_ms", "wakeups_shown",
        "wakeups_hidden", "pss_mib", "rss_mib", "dirty_mib", "processes")


STARTUP_KEYS = ("startup_ms", "startup_cpu_ms")


def summary(runs, short):
    """Medians of the long runs; start-up's over every launch, long and `short` (ended at load)."""
    values = {key: statistics.median(r[key] for r in runs) for key in KEYS}
    values.update({key: statistics.median(r[key] for r in runs + short) for key in STARTUP_KEYS})
    values["startup_long_ms"] = statistics.median(r["startup_ms"] for r in runs)
    values["startup_short_ms"] = statistics.median(r["startup_ms"] for r in short) if short else None
    return values


COLUMNS = (  # heading, summary key, format
    ("start-up ms", "startup_ms", "{:.0f}"),
    ("CPU to load", "startup_cpu_ms", "{:.0f}"),
    ("CPU +30 s", "cpu_after_ms", "{:.0f}"),
    ("idle CPU", "cpu_idle_ms", "{:.0f}"),
    ("hidden CPU", "cpu_hidden_ms", "{:.0f}"),
    ("wake/s", "wakeups_shown", "{:.1f}"),
    ("hidden w/s", "wakeups_hidden", "{:.1f}"),
    ("PSS MiB", "pss_mib", "{:.1f}"),
    ("RSS MiB", "rss_mib", "{:.1f}"),
    ("PrivDirty", "dirty_mib", "{:.1f}"),
    ("procs", "processes", "{:.0f}"),
)


def machine_facts():
    model = "?"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.partition(":")[2].strip()
            break
    return f"{os.cpu_count()} CPUs, {model}"


def load_average():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def print_table(results, short, args, loads, scrolling_runs=None, hidden=None):
    print()
    print(f"Machine: {machine_facts()}; load average (1, 5, 15 min) at start {loads[0]}, at end {loads[-1]}, "
          f"highest 1-min {max(float(l.split()[0]) for l in loads):.2f}.")
    print(f"{args.runs} runs each, interleaved, after {args.warmup} uncounted warm-up run(s) each. Medians.")
    print(f"start-up: exec to the page's load event. CPU to load: the tree's CPU until then; both over all "
          f"{args.runs + args.startups} launches of each program ({args.runs} long, {args.startups} ended at load).")
    print(f"CPU +{args.window:.0f} s:"
          f" the tree's CPU in [load, load + {args.window:.0f} s]; idle CPU: in [load + {args.window:.0f} s, "
          f"load + {2 * args.window:.0f} s]; hidden CPU: over {args.window:.0f} s after that, the window hidden.")
    print(f"wake/s: the tree's threads scheduled in per second in the idle window (shown); hidden w/s: in the hidden "
          f"one.")
    print(f"PSS, RSS, private dirty pages and processes of the tree at load + {MEMORY_AFTER:.0f} s. CPU in ms.")
    widths = [max(9, len(heading) + 2) for heading, *_ in COLUMNS]
    header = f"{'':<14}" + "".join(f"{heading:>{w}}" for (heading, *_), w in zip(COLUMNS, widths))
    print(header)
    print("-" * len(header))
    sums = {name: summary(runs, short[name]) for name, runs in results.items() if runs}
    for name, values in sums.items():
        print(f"{name:<14}" + "".join(f"{fmt.format(values[key]):>{w}}" for (_, key, fmt), w in zip(COLUMNS, widths)))
    scrolling = None
    if scrolling_runs:
        print()
        print(f"The page that scrolls (/conversation): CPU in the {args.window:.0f} s after load, medians")
        scrolling = {}
        for name, runs in scrolling_runs.items():
            if runs:
                scrolling[name] = statistics.median(r["cpu_after_ms"] for r in runs)
                print(f"{name:<14}{scrolling[name]:>9.0f} ms  (" + ", ".join(f"{r['cpu_after_ms']:.0f}" for r in runs)
                      + ")")
    if hidden:
        print()
        print(f"The busy page (/busy: a 10 ms timer and an animation), tidewick: CPU over {args.window:.0f} s shown, "
              f"then {args.window:.0f} s hidden")
        for r in hidden:
            print(f"  shown {r['cpu_shown_ms']:6.0f} ms  hidden {r['cpu_hidden_ms']:6.0f} ms")
    print_goals(sums, results, scrolling, hidden)


def alone_pss(runs):
    """Median tree PSS of the runs during which no other WebKit program ran; None with fewer than three."""
    alone = [r["pss_mib"] for r in runs if r["foreign_webkit"] == 0]
    return statistics.median(alone) if len(alone) >= 3 else None


def print_goals(sums, results, scrolling=None, hidden=None):
    """The goals with their ratios. `scrolling`: program -> median CPU in the window after load on the page that
    scrolls; `hidden`: tidewick's runs on the busy page, shown then hidden."""
    if "tidewick" not in sums or "bare" not in sums:
        return
    ours, bare, chromium = sums["tidewick"], sums["bare"], sums.get("chromium")
    goals = [  # what, ours, reference, reference's name, highest ratio
        ("tree PSS at load + 5 s", ours["pss_mib"], bare["pss_mib"], "bare default", 0.6),
        ("  private dirty", ours["dirty_mib"], bare["dirty_mib"], "bare default", 0.45),
        ("CPU in the 30 s after load", ours["cpu_after_ms"], bare["cpu_after_ms"], "bare default", 0.1),
    ]
    if chromium:
        goals.append(("CPU in the 30 s after load", ours["cpu_after_ms"], chromium["cpu_after_ms"], "chromium", 1.0))
    if scrolling and "tidewick" in scrolling and "bare" in scrolling:
        goals.append(("  on the page that scrolls", scrolling["tidewick"], scrolling["bare"], "bare default", 0.1))
        if "chromium" in scrolling:
            goals.append(("  on the page that scrolls", scrolling["tidewick"], scrolling["chromium"], "chromium", 1.0))
    goals += [
        ("start-up (exec to load event)", ours["startup_ms"], bare["startup_ms"], "bare default", 0.85),
        ("  long runs only (not a goal)", ours["startup_long_ms"], bare["startup_long_ms"], "bare default", None),
    ]
    if ours["startup_short_ms"] and bare["startup_short_ms"]:
        goals.append(("  ended at load only (not a goal)", ours["startup_short_ms"], bare["startup_short_ms"],
                      "bare default", None))
    goals.append(("idle CPU, a later 30 s", ours["cpu_idle_ms"], bare["cpu_idle_ms"], "bare default", 1.0))
    if hidden:
        goals.append(("busy page: CPU hidden / shown", statistics.median(r["cpu_hidden_ms"] for r in hidden),
                      statistics.median(r["cpu_shown_ms"] for r in hidden), "tidewick shown", 0.05))
    if "floor" in sums:
        floor = sums["floor"]
        floor_scrolling = scrolling.get("floor") if scrolling else None
        goals += [("against the floor (not goals):", 0, 0, "", None)] + [
            (f"  {what}", ours[key], floor[key], "floor", None) for what, key in (
                ("tree PSS at load + 5 s", "pss_mib"), ("private dirty", "dirty_mib"),
                ("start-up", "startup_ms"), ("CPU in the 30 s after load", "cpu_after_ms"),
                ("idle CPU", "cpu_idle_ms"), ("hidden CPU", "cpu_hidden_ms"),
                ("wake-ups/s, shown", "wakeups_shown"), ("wake-ups/s, hidden", "wakeups_hidden"))]
        if floor_scrolling is not None and "tidewick" in scrolling:
            goals.append(("  on the page that scrolls", scrolling["tidewick"], floor_scrolling, "floor", None))
    # PSS shrinks while other programs map the same libraries: the same ratio over the runs that ran alone.
    ours_alone, bare_alone = alone_pss(results["tidewick"]), alone_pss(results["bare"])
    if ours_alone and bare_alone:
        goals.insert(1, ("  same, runs with no other WebKit", ours_alone, bare_alone, "bare default", 0.6))
    print()
    print(f"{'goal':<36}{'against':<16}{'ratio':>8}{'target':>10}  met")
    for what, value, reference, name, limit in goals:
        if not name:
            print(what)
            continue
        if reference > 0:
            ratio = value / reference
            shown = f"{ratio:.2f}x"
        else:
            ratio = 0.0 if value == 0 else float("inf")
            shown = "0 / 0" if value == 0 else "n/a"
        if limit is None:
            print(f"{what:<36}{name:<16}{shown:>8}")
            continue
        print(f"{what:<36}{name:<16}{shown:>8}{'<= ' + format(limit, '.2f') + 'x':>10}  "
              f"{'yes' if ratio <= limit else 'NO'}")


def print_run(result, detail, note=""):
    if "rows" not in result:
        print(f"{result['program']:<12}start-up {result['startup_ms']:5.0f} ms  CPU to load "
              f"{result['startup_cpu_ms']:5.0f}  load {load_average()}{note}", flush=True)
        return
    outside = result["outside"]
    extras = ""
    if outside:
        extras += f"  +{len(outside)} started on the bus ({sum(r['pss'] for r in outside):.1f} MiB PSS)"
    if result["foreign_webkit"]:
        extras += f"  [{result['foreign_webkit']} other WebKit processes running]"
    print(f"{result['program']:<12}start-up {result['startup_ms']:5.0f} ms  CPU to load {result['startup_cpu_ms']:5.0f}"
          f"  +30 s {result['cpu_after_ms']:6.0f}  idle {result['cpu_idle_ms']:5.0f} ms  PSS {result['pss_mib']:6.1f}"
          f"  PrivDirty {result['dirty_mib']:6.1f} MiB  {result['processes']} procs  hidden "
          f"{result['cpu_hidden_ms']:5.0f} ms  wake-ups {result['wakeups_shown']:5.1f}/s shown, "
          f"{result['wakeups_hidden']:5.1f}/s hidden  load {load_average()}"
          f"{extras}{note}", flush=True)
    if detail:
        for row, tag in [(row, "") for row in result["rows"]] + [(row, "  (started on the bus)") for row in outside]:
            print(f"    {row['pid']:>8} {row['name']:<16} PSS {row['pss']:6.1f}  RSS {row['rss']:6.1f}  "
                  f"PrivDirty {row['dirty']:6.1f} MiB{tag}", flush=True)


def main():
    parser = argparse.ArgumentParser(prog="python3 -m bench.measure_desktop", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7, help="measured runs of each program (default 7)")
    parser.add_argument("--startups", type=int, default=15,
                        help="launches of each program, ended at load, added to its start-up figures (default 15)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="unmeasured runs of each program first, so neither pays for a cold page cache")
    parser.add_argument("--build", type=Path, default=harness.BUILD, help="build directory (default build/)")
    parser.add_argument("--detail", action="store_true", help="list every process of each run")
    parser.add_argument("--programs", default=",".join(ALL_PROGRAMS),
                        help="which of " + ", ".join(ALL_PROGRAMS) + " to run (chromium only where installed)")
    parser.add_argument("--page", default="", help="the demo service's page to show (default: the app's page;"
                        " \"rendering\": transforms, a video and a scrolled list)")
    parser.add_argument("--window", type=float, default=30.0, help="length of each CPU window in s (default 30)")
    parser.add_argument("--scroll-runs", type=int, default=3,
                        help="runs of each program on the page that scrolls, /conversation (default 3)")
    parser.add_argument("--hidden-runs", type=int, default=2,
                        help="runs of tidewick on the busy page, /busy, shown and then hidden (default 2)")
    parser.add_argument("--bus-log", help="where the private session bus and its services write (default: nowhere)")
    args = parser.parse_args()
    # A plain kill still takes the desktop, the service and the program tree down with us.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        # Each run needs a session bus, and not the user's: tidewick is a single-instance GApplication. The bus
        # daemon and the services it starts chatter on the output they inherit, so they get --bus-log instead
        # and ours travels on other descriptors.
        ours = []
        for fd in (1, 2):
            ours.append(os.dup(fd))
            os.set_inheritable(ours[-1], True)
        bus_log = os.open(args.bus_log or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        os.dup2(bus_log, 1)
        os.dup2(bus_log, 2)
        os.environ[OUTPUT_VARIABLE] = ",".join(map(str, ours))
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m", __spec__.name,
                                       *sys.argv[1:]])
    if OUTPUT_VARIABLE in os.environ:
        for target, fd in zip((1, 2), map(int, os.environ.pop(OUTPUT_VARIABLE).split(","))):
            os.dup2(fd, target)
            os.close(fd)

    programs = [name for name in args.programs.split(",") if name in ALL_PROGRAMS and (name != "chromium" or CHROMIUM)]
    for path in (args.build / "bin" / "tidewick", args.build / "bench" / "bare_webview"):
        if not path.exists():
            sys.exit(f"{path} is missing: build with cmake --build --preset default -j2")
    session = harness.Session(demo=args.build / "tools" / "demo-service" / "tidewick-demo-service")
    results = {name: [] for name in programs}
    short = {name: [] for name in programs}
    scrolling = {name: [] for name in programs}
    hidden = []

    def in_turn(round_number):
        first = round_number % len(programs)
        return programs[first:] + programs[:first]
    loads = [load_average()]
    print(f"Machine: {machine_facts()}; load average {loads[0]}", flush=True)
    try:
        session.start_desktop()
        bench = Bench(session, args.build, args.window, args.page)
        for _ in range(args.warmup):
            for name in programs:
                print_run(bench.run(name), args.detail, "  (warm-up, not counted)")
        for round_number in range(args.runs):
            for name in in_turn(round_number):
                result = bench.run(name)
                results[name].append(result)
                loads.append(load_average())
                print_run(result, args.detail)
        for round_number in range(args.startups):
            for name in in_turn(round_number):
                result = bench.run(name, full=False)
                short[name].append(result)
                print_run(result, args.detail, "  (ended at load)")
        if args.page == "":
            bench.show("conversation")
            for round_number in range(args.scroll_runs):
                for name in in_turn(round_number):
                    result = bench.run(name)
                    scrolling[name].append(result)
                    print_run(result, args.detail, "  (the page that scrolls)")
            if "tidewick" in programs:
                bench.show("busy")
                for _ in range(args.hidden_runs):
                    result = bench.run("tidewick", hide=True)
                    hidden.append(result)
                    print(f"tidewick    busy page: shown {result['cpu_shown_ms']:6.0f} ms, hidden "
                          f"{result['cpu_hidden_ms']:6.0f} ms  load {load_average()}", flush=True)
    finally:
        session.close()
    print_table(results, short, args, loads, scrolling, hidden)


if __name__ == "__main__":
    main()
