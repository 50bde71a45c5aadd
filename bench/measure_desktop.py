#!/usr/bin/env python3
"""Startup time and memory of tidewick against a bare GTK + WebKit window (bench/bare_webview).

Both programs run on the same private desktop (Xvfb, openbox, session bus) against the same demo service, each
with fresh HOME and XDG directories, alternating so that drift in the machine hits both alike.

  startup  = (moment the snapshot file appears) - 3.0 s - (moment the process was spawned)
  memory   = Pss (and Rss) summed over the program and all its descendants, 2 s after the snapshot appears

This is a measurement tool, not a test: it has no pass mark and is not registered with CTest.

  dbus-run-session -- python3 bench/measure_desktop.py [--runs N] [--warmup W] [--build DIR] [--detail]

Without a session bus it re-runs itself under dbus-run-session.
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


def rollup_kib(pid):
    """(Pss, Rss) in KiB from smaps_rollup; None for a process that has gone or is a zombie."""
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    values = {}
    for line in text.splitlines():
        key, _, rest = line.partition(":")
        if key in ("Pss", "Rss"):
            values[key] = int(rest.split()[0])
    if "Pss" not in values:
        return None
    return values["Pss"], values["Rss"]


def tree_memory(root):
    """(Pss KiB, Rss KiB, [(pid, name, pss, rss)]) over the live processes of the tree."""
    rows = []
    for pid in descendants(root):
        memory = rollup_kib(pid)
        if memory:
            rows.append((pid, process_name(pid), *memory))
    return sum(r[2] for r in rows), sum(r[3] for r in rows), rows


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
        with open(log_path, "wb") as log:
            started = time.monotonic()
            process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       env=env, cwd=run_dir)
        try:
            deadline = started + SNAPSHOT_TIMEOUT
            while not snapshot.exists():
                if process.poll() is not None:
                    raise harness.Failure(f"{program} exited with {process.returncode} before its snapshot")
                if time.monotonic() > deadline:
                    raise harness.Failure(f"{program} wrote no snapshot in {SNAPSHOT_TIMEOUT:.0f} s")
                time.sleep(POLL)
            appeared = time.monotonic()
            time.sleep(SETTLE)
            pss, rss, rows = tree_memory(process.pid)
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
            "pss_mib": pss / 1024.0,
            "rss_mib": rss / 1024.0,
            "processes": len(rows),
            "rows": rows,
            "size": f"{width}x{height}",
        }


# Report

def summary(runs):
    startup = [r["startup_ms"] for r in runs]
    return {
        "startup": statistics.median(startup),
        "startup_min": min(startup),
        "startup_max": max(startup),
        "pss": statistics.median(r["pss_mib"] for r in runs),
        "rss": statistics.median(r["rss_mib"] for r in runs),
        "processes": statistics.median(r["processes"] for r in runs),
    }


def print_table(results, runs, warmup):
    print()
    print(f"{runs} runs each, alternating, after {warmup} discarded warm-up run(s) each; medians, startup min-max")
    header = f"{'':<14}{'startup ms':>11}{'min':>8}{'max':>8}{'PSS MiB':>10}{'RSS MiB':>10}{'procs':>7}"
    print(header)
    print("-" * len(header))
    sums = {name: summary(results[name]) for name in PROGRAMS}
    for name in PROGRAMS:
        s = sums[name]
        print(f"{name:<14}{s['startup']:>11.0f}{s['startup_min']:>8.0f}{s['startup_max']:>8.0f}"
              f"{s['pss']:>10.1f}{s['rss']:>10.1f}{s['processes']:>7.0f}")
    a, b = sums["tidewick"], sums["bare_webview"]
    print(f"{'difference':<14}{a['startup'] - b['startup']:>+11.0f}{'':>8}{'':>8}"
          f"{a['pss'] - b['pss']:>+10.1f}{a['rss'] - b['rss']:>+10.1f}{a['processes'] - b['processes']:>+7.0f}")


def print_run(result, detail):
    print(f"{result['program']:<14}startup {result['startup_ms']:7.0f} ms  PSS {result['pss_mib']:7.1f} MiB  "
          f"RSS {result['rss_mib']:7.1f} MiB  {result['processes']} processes  snapshot {result['size']}",
          flush=True)
    if detail:
        for pid, name, pss, rss in result["rows"]:
            print(f"    {pid:>8} {name:<24} PSS {pss / 1024:7.1f} MiB  RSS {rss / 1024:7.1f} MiB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each program (default 5)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="unmeasured runs of each program first, so neither pays for a cold page cache")
    parser.add_argument("--build", type=Path, default=harness.BUILD, help="build directory (default build/)")
    parser.add_argument("--detail", action="store_true", help="list every process of each run")
    args = parser.parse_args()

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        # Each run needs a session bus, and not the user's: tidewick is a single-instance GApplication.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, str(Path(__file__).resolve()),
                                       *sys.argv[1:]])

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
                bench.run(name)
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
