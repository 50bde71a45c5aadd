"""Whether the program's web processes run in WebKit's sandbox, read from /proc: their mount and PID namespaces and
their seccomp mode against the program's."""

import os
from pathlib import Path

from .checks import check, wait_for


def namespaces(pid):
    return {kind: os.readlink(f"/proc/{pid}/ns/{kind}") for kind in ("mnt", "pid")}


def seccomp_mode(pid):
    fields = dict(line.split(":", 1) for line in Path(f"/proc/{pid}/status").read_text().splitlines() if ":" in line)
    return fields["Seccomp"].strip()


def web_processes(session):
    return wait_for("the web process", session.web_processes, timeout=60)


def check_confined(session):
    """Every web process of the program has mount and PID namespaces other than the program's, and a seccomp
    filter."""
    own = namespaces(session.app.pid)
    for pid in web_processes(session):
        theirs = namespaces(pid)
        check(all(theirs[kind] != own[kind] for kind in own), f"web process {pid} shares {theirs} with the program")
        check(seccomp_mode(pid) == "2", f"web process {pid} runs without a seccomp filter")


def check_unconfined(session):
    """Every web process of the program shares the program's mount and PID namespaces."""
    own = namespaces(session.app.pid)
    for pid in web_processes(session):
        check(namespaces(pid) == own, f"web process {pid} runs in namespaces of its own")
