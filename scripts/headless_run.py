#!/usr/bin/python3
"""The run command's part on a machine without a display, started inside its own X server and session bus:
runs Tidewick with a stand-in panel (the end-to-end tests' StatusNotifierWatcher), waits for the snapshot of the
page, prints where it is and the tray item as a panel would show it, and stops the program.

The report and the errors go to standard output and error, or to the descriptors given: the run command sends
this process's own output to the log, with what the bus and the services it starts print.

Run it as a module from the source tree's top folder, as the run command does (it takes the end-to-end tests'
harness as a package):

    python3 -m scripts.headless_run [--report-fd N] [--error-fd N] PROGRAM SHOT LOG
"""

import argparse
import contextlib
import os
import re
import signal
import subprocess
import sys
from pathlib import Path

from tests.e2e.harness import Failure, wait_for
from tests.e2e.harness.png import png_complete
from tests.e2e.harness.sni_watcher import Item, Watcher, panel_listing


def stop(program):
    # The web engine's processes share the program's process group.
    try:
        os.killpg(program.pid, signal.SIGTERM)
        program.wait(timeout=5)
    except ProcessLookupError:
        return
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(program.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    program.wait()


def main():
    parser = argparse.ArgumentParser(prog="python3 -m scripts.headless_run", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--report-fd", type=int, help="descriptor for the report")
    parser.add_argument("--error-fd", type=int, help="descriptor for errors")
    parser.add_argument("program", help="the tidewick program to run")
    parser.add_argument("shot", type=Path, help="where the snapshot goes")
    parser.add_argument("log_path", help="the program's log")
    args = parser.parse_args()
    report = os.fdopen(args.report_fd, "w", encoding="utf-8") if args.report_fd is not None else sys.stdout
    errors = os.fdopen(args.error_fd, "w", encoding="utf-8") if args.error_fd is not None else sys.stderr
    program_path, shot, log_path = args.program, args.shot, args.log_path
    # The watcher owns its name before the program starts: the program looks for a tray host only then.
    with Watcher() as watcher, open(log_path, "ab") as log:
        program = subprocess.Popen([program_path, "--snapshot", str(shot)], stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            try:
                wait_for("the snapshot", lambda: png_complete(shot), timeout=60, process=program)
            except Failure:
                ended = program.poll()
                why = "No snapshot after 60 s" if ended is None else f"Tidewick ended (status {ended}) without a snapshot"
                print(f"{why}; see {log_path}", file=errors, flush=True)
                return 1
            print(f"Snapshot written: {shot}", file=report, flush=True)
            try:
                registered = wait_for("the tray item", watcher.items, timeout=10, process=program)
            except Failure:
                print(f"The tray item did not appear; see {log_path}", file=errors, flush=True)
                return 1
            item = Item(*registered[0])
            # The task count follows the first page's load; a service that has not signed in shows none, and the
            # item is listed as it is.
            with contextlib.suppress(Failure):
                wait_for("the task count", lambda: re.fullmatch(r"✦ \d+", item.label()), timeout=5, process=program)
            lines = ["The tray item, as a panel shows it:"] + ["  " + line for line in panel_listing(item)]
            print("\n".join(lines), file=report, flush=True)
            return 0
        finally:
            stop(program)


if __name__ == "__main__":
    sys.exit(main())
