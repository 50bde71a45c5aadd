#!/usr/bin/env python3
"""Startup time and memory of tidewick against a bare GTK + WebKit window (bench/bare_webview).

Both programs run on the same private desktop (Xvfb, openbox, session bus) against the same demo service, each
with fresh HOME and XDG directories, alternating so that drift in the machine hits both alike.

  startup  = (moment the snapshot file appears) - 3.0 s - (moment the process was spawned)
  request  = (moment the page's request reaches the demo service) - (moment the process was spawned)
  memory   = Pss (and Rss, private dirty) summed over the program and all its descendants, 2 s after the
             snapshot appears

This is a measurement tool, not a test: it has no pass mark and is not registered with CTest.

  python3 bench/measure_desktop.py [--runs N] [--warmup W] [--build DIR] [--detail] [--bus-log FILE]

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

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
import harness  # noqa: E402  (the end-to-end tests' desktop session, reused for the display and demo service)

SNAPSHOT_DELAY = 3.0
POLL = 0.010
SETTLE = 2.0
SNAPSHOT_TIMEOUT = 60.0
PROGRAMS = ("tidewick", "bare_webview")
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


def memory_row(pid):
    """{pid, name, pss, rss, dirty} in MiB from smaps_rollup; None for a process that has gone or is a zombie.

    Private dirty pages (heap, JavaScript, buffers) are kept beside Pss because Pss, and even the private share
    of clean library pages, move with whatever else on the machine maps the same libraries: another WebKit
    program above all. Private dirty pages do not."""
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    kib = {}
    for line in text.splitlines():
        key, _, rest = line.partition(":")
        if key in ("Pss", "Rss", "Private_Dirty"):
            kib[key] = int(rest.split()[0])
    if "Pss" not in kib:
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


def page_requested(demo_log, offset):
    """Whether the home page's request has reached the demo service since `offset` of its log."""
    try:
        with open(demo_log, "rb") as log:
            log.seek(offset)
            text = log.read().decode(errors="replace")
    except OSError:
        return False
    return any(line.startswith(("REQ GET / ", "REQ GET /?")) for line in text.splitlines())


# One run

class Bench:
    def __init__(self, session, build):
        self.session = session
        self.build = build
        self.count = 0
        # tidewick reads its service address beside its own binary: one private prefix for all runs.
        prefix = session.root / "prefix"
        (prefix / "bin").mkdir(parents=True)
        (prefix / "share" / "tidewick").mkdir(parents=True)
        self.tidewick = prefix / "bin" / "tidewick"
        shutil.copy2(build / "bin" / "tidewick", self.tidewick)
        (prefix / "share" / "tidewick" / "info.json").write_text('{"TidewickURL": "%s"}\n' % session.base)
        self.bare = build / "bench" / "bare_webview"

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

    def run(self, program):
        self.count += 1
        run_dir = self.session.root / f"run{self.count:02d}-{program}"
        run_dir.mkdir()
        env = self.fresh_environment(run_dir)
        snapshot = run_dir / "shot.png"
        if program == "tidewick":
            argv = [str(self.tidewick), "--snapshot", str(snapshot)]
        else:
            argv = [str(self.bare), self.session.base, str(snapshot)]
        log_path = run_dir / "program.log"
        before = set(parent_map())
        demo_log = self.session.root / "demo.log"
        offset = demo_log.stat().st_size if demo_log.exists() else 0
        requested = None
        with open(log_path, "wb") as log:
            started = time.monotonic()
            process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       env=env, cwd=run_dir)
        try:
            deadline = started + SNAPSHOT_TIMEOUT
            while not snapshot.exists():
                if requested is None and page_requested(demo_log, offset):
                    requested = time.monotonic()
                if process.poll() is not None:
                    raise harness.Failure(f"{program} exited with {process.returncode} before its snapshot")
                if time.monotonic() > deadline:
                    raise harness.Failure(f"{program} wrote no snapshot in {SNAPSHOT_TIMEOUT:.0f} s")
                time.sleep(POLL)
            appeared = time.monotonic()
            if requested is None and page_requested(demo_log, offset):
                requested = appeared  # within the last poll; only a very slow first load gets here
            time.sleep(SETTLE)
            rows = tree_memory(process.pid)
            tree = {row["pid"] for row in rows}
            outside = bus_started(before, tree, self.session.env["DBUS_SESSION_BUS_ADDRESS"])
            others = foreign_webkit(tree)
            width, height, colours = harness.png_facts(snapshot)
        except BaseException:
            tail = log_path.read_text(errors="replace").splitlines()[-20:]
            print(f"--- {program} log ---\n" + "\n".join(tail), file=sys.stderr)
            raise
        finally:
            terminate_tree(process)
        harness.check(colours > 1, f"{program}: blank snapshot")
        return {
            "program": program,
            "startup_ms": (appeared - SNAPSHOT_DELAY - started) * 1000.0,
            "request_ms": ((requested or appeared) - started) * 1000.0,
            "pss_mib": sum(row["pss"] for row in rows),
            "rss_mib": sum(row["rss"] for row in rows),
            "dirty_mib": sum(row["dirty"] for row in rows),
            "processes": len(rows),
            "rows": rows,
            "outside": outside,
            "foreign_webkit": others,
            "size": f"{width}x{height}",
        }


# Report

def summary(runs):
    startup = [r["startup_ms"] for r in runs]
    return {
        "startup": statistics.median(startup),
        "startup_min": min(startup),
        "startup_max": max(startup),
        "request": statistics.median(r["request_ms"] for r in runs),
        "pss": statistics.median(r["pss_mib"] for r in runs),
        "rss": statistics.median(r["rss_mib"] for r in runs),
        "dirty": statistics.median(r["dirty_mib"] for r in runs),
        "processes": statistics.median(r["processes"] for r in runs),
    }


COLUMNS = (  # heading, summary key, format, shown as a difference
    ("startup ms", "startup", "{:.0f}", True),
    ("min", "startup_min", "{:.0f}", False),
    ("max", "startup_max", "{:.0f}", False),
    ("request ms", "request", "{:.0f}", True),
    ("PSS MiB", "pss", "{:.1f}", True),
    ("RSS MiB", "rss", "{:.1f}", True),
    ("PrivDirty", "dirty", "{:.1f}", True),
    ("procs", "processes", "{:.0f}", True),
)


def print_table(results, runs, warmup):
    print()
    print(f"{runs} runs each, alternating, after {warmup} warm-up run(s) each that are not counted.")
    print("Medians; min and max are of startup. request ms: from spawn until the page's request reached the service;")
    print("PrivDirty: private dirty pages, which unlike PSS do not shrink when other programs map the same libraries.")
    widths = [max(9, len(heading) + 2) for heading, *_ in COLUMNS]
    header = f"{'':<14}" + "".join(f"{heading:>{w}}" for (heading, *_), w in zip(COLUMNS, widths))
    print(header)
    print("-" * len(header))
    sums = {name: summary(results[name]) for name in PROGRAMS}
    for name in PROGRAMS:
        print(f"{name:<14}" + "".join(f"{fmt.format(sums[name][key]):>{w}}"
                                      for (_, key, fmt, _), w in zip(COLUMNS, widths)))
    a, b = sums["tidewick"], sums["bare_webview"]
    signed = [fmt.replace("{:", "{:+").format(a[key] - b[key]) if diff else "" for _, key, fmt, diff in COLUMNS]
    print(f"{'difference':<14}" + "".join(f"{text:>{w}}" for text, w in zip(signed, widths)))


def print_run(result, detail, note=""):
    outside = result["outside"]
    extras = ""
    if outside:
        extras += f"  +{len(outside)} started on the bus ({sum(r['pss'] for r in outside):.1f} MiB PSS)"
    if result["foreign_webkit"]:
        extras += f"  [{result['foreign_webkit']} other WebKit processes running]"
    print(f"{result['program']:<14}startup {result['startup_ms']:5.0f} ms  request {result['request_ms']:5.0f} ms  "
          f"PSS {result['pss_mib']:6.1f}  RSS {result['rss_mib']:6.1f}  PrivDirty {result['dirty_mib']:6.1f} MiB  "
          f"{result['processes']} procs  {result['size']}{extras}{note}", flush=True)
    if detail:
        for row, tag in [(row, "") for row in result["rows"]] + [(row, "  (started on the bus)") for row in outside]:
            print(f"    {row['pid']:>8} {row['name']:<16} PSS {row['pss']:6.1f}  RSS {row['rss']:6.1f}  "
                  f"PrivDirty {row['dirty']:6.1f} MiB{tag}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each program (default 5)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="unmeasured runs of each program first, so neither pays for a cold page cache")
    parser.add_argument("--build", type=Path, default=harness.BUILD, help="build directory (default build/)")
    parser.add_argument("--detail", action="store_true", help="list every process of each run")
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
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, str(Path(__file__).resolve()),
                                       *sys.argv[1:]])
    if OUTPUT_VARIABLE in os.environ:
        for target, fd in zip((1, 2), map(int, os.environ.pop(OUTPUT_VARIABLE).split(","))):
            os.dup2(fd, target)
            os.close(fd)

    for path in (args.build / "bin" / "tidewick", args.build / "bench" / "bare_webview"):
        if not path.exists():
            sys.exit(f"{path} is missing: build with cmake --build --preset default -j2")
    harness.DEMO = args.build / "tools" / "demo-service" / "tidewick-demo-service"

    session = harness.Session()
    results = {name: [] for name in PROGRAMS}
    try:
        session._start_display()
        session._start_demo_service()
        bench = Bench(session, args.build)
        for _ in range(args.warmup):
            for name in PROGRAMS:
                print_run(bench.run(name), args.detail, "  (warm-up, not counted)")
        for _ in range(args.runs):
            for name in PROGRAMS:
                result = bench.run(name)
                results[name].append(result)
                print_run(result, args.detail)
    finally:
        session.__exit__(None, None, None)
    print_table(results, args.runs, args.warmup)


if __name__ == "__main__":
    main()
