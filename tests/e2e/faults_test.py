"""One program session against a misbehaving service: every fault of the task API in turn, each followed by a look
at the tray, the process and what reached the service. The last good list stays until a valid answer replaces it;
the program stays responsive, bounded in memory and threads, and its requests go nowhere but the service."""

import json
import re
import time

from harness import TODAY, Failure, Session, check, run, settle, wait_for
from harness.sni_watcher import Watcher
from harness.tray import choose, choose_task_action, entry_labelled, tray_item

FAULT_TITLE = "Must not show: a faulty answer was taken"  # tools/demo-service/faults.h
BIG_NUMBER_TITLE = "Numbers beyond any double"


def document(titles):
    return json.dumps({"today": TODAY, "tasks": [
        {"id": f"good-{i}", "title": title, "date": TODAY} for i, title in enumerate(titles)]})


FIRST = ["Water the plants", "Book the dentist", "File the receipts"]
LATER = ["Call the plumber", "Renew the passport"]

# Answers that must all be failures: the list published before them stays.
QUICK_FAULTS = ["500", "401", "malformed", "short-length", "short-chunked", "large", "large-chunked", "gzip-bomb"]
REDIRECTS = ["redirect-301", "redirect-302", "redirect-303", "redirect-307", "redirect-308"]

# Bounds for the whole walk (the faults' documents are 50 MB and 1 GiB inflated; none of it may stay).
RSS_GROWTH_KIB = 40 * 1024
EXTRA_THREADS = 6


def fault_answers(session, mode, kind="tasks"):
    return sum(1 for line in session.demo_log() if line.startswith(f"FAULT {mode} ") and line.endswith(kind))


def holds(what, read, expected, seconds=3.0):
    """Checks that `read()` stays `expected` for a while: the answer has arrived, nothing may change."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen = read()
        check(seen == expected, f"{what}: expected {expected!r}, saw {seen!r}")
        time.sleep(0.2)


def refresh_meets(session, item, mode):
    """Refreshes through the tray and waits until the service has answered the request with `mode`."""
    before = fault_answers(session, mode)
    choose(item, "Refresh tasks")
    # One refresh is out at a time: one that meets a stall first ends by its 60 s deadline.
    wait_for(f"the {mode} answer", lambda: fault_answers(session, mode) > before, timeout=90)


def toggle_until(session, window, shown):
    """Presses Alt+Space until the window is hidden (or shown). A press the program takes for "bring forward" (it
    had not yet seen the window become active) needs a second one; a program whose main loop is stuck answers none
    of them."""
    session.xdotool("windowactivate", "--sync", window) if not shown else None
    for attempt in range(3):
        session.xdotool("key", "alt+space")
        try:
            wait_for("Alt+Space", lambda: (window in session.visible_windows()) == shown, timeout=10)
            return
        except Failure:
            continue
    raise Failure(f"Alt+Space did not {'show' if shown else 'hide'} the window during a stall")


def check_alive(session, what):
    check(session.app.poll() is None, f"the program ended after {what}")


def check_bounded(session, baseline, what):
    rss, threads, fds = session.process_stats()
    check(rss - baseline[0] < RSS_GROWTH_KIB, f"after {what} the program grew by {(rss - baseline[0]) // 1024} MB")
    check(threads <= baseline[1] + EXTRA_THREADS, f"after {what} {threads} threads, {baseline[1]} before")
    print(f"  {what}: RSS {rss // 1024} MB (start {baseline[0] // 1024} MB), threads {threads} "
          f"(start {baseline[1]}), fds {fds} (start {baseline[2]})", flush=True)


def faults_keep_the_last_good_list(watcher):
    with Session(home_query="e2e=signin", tasks=document(FIRST), faults=True) as session:
        item = tray_item(watcher, session)
        good = f"✦ {len(FIRST)}"
        settle("the first list", item.label, good)
        baseline = session.process_stats()

        for mode in QUICK_FAULTS + REDIRECTS:
            session.set_fault(mode)
            refresh_meets(session, item, mode)
            holds(f"the label after {mode}", item.label, good)
            check_alive(session, mode)
        check_bounded(session, baseline, "the quick faults")

        # "Mark done" meets the redirects too: nothing is marked, nothing follows them, its refresh fails as well.
        for mode in REDIRECTS:
            session.set_fault(mode)
            before = fault_answers(session, mode)
            choose_task_action(item, FIRST[0], "Mark done")
            wait_for(f"{mode} on Mark done", lambda: fault_answers(session, mode, "done") > 0, timeout=60)
            wait_for(f"the refresh after Mark done meeting {mode}",
                     lambda: fault_answers(session, mode) > before, timeout=60)
            holds(f"the label after Mark done met {mode}", item.label, good)
        check(not session.log_entries("DONE"), f"a task was marked done: {session.log_entries('DONE')}")
        elsewhere = [line for line in session.demo_log() if line.startswith("ELSEWHERE")]
        check(not elsewhere, f"a redirect was followed: {elsewhere}")

        # A valid document is taken, whatever numbers its ignored members hold.
        session.set_fault("big-number")
        choose(item, "Refresh tasks")
        settle("the big-number list", item.label, "✦ 1")
        entry_labelled(item.layout(), f"1. {BIG_NUMBER_TITLE}")

        # Service down: refused connections change nothing.
        session.set_fault("none")
        choose(item, "Refresh tasks")
        settle("the first list again", item.label, good)
        session.set_fault("refuse")
        choose(item, "Refresh tasks")
        holds("the label while the service is down", item.label, good)
        check_alive(session, "refused connections")

        # Stall and drip together, plus a "Mark done" whose answer drips: each ends by its deadline, and meanwhile
        # the window and the menu answer at once.
        session.set_fault("stall")
        refresh_meets(session, item, "stall")
        session.set_fault("drip")
        refresh_meets(session, item, "drip")
        choose_task_action(item, FIRST[1], "Mark done")
        wait_for("drip on Mark done", lambda: fault_answers(session, "drip", "done") > 0, timeout=60)

        window = session.main_window()
        toggle_until(session, window, shown=False)
        toggle_until(session, window, shown=True)
        menu = item.layout()
        check(f"Today: {len(FIRST)} tasks" in menu.describe(),
              f"the menu did not open during a stall: {menu.describe()!r}")

        # The later good answer: a changed document, published once the faults are gone.
        session.tasks_file.write_text(document(LATER))
        session.set_fault("none")
        choose(item, "Refresh tasks")
        # Every stalled or dripping answer (the timer's refreshes may have met them too) is given up by the client.
        closed = lambda mode: [line for line in session.demo_log() if re.match(f"CLOSED {mode} by the client", line)]
        for mode in ("stall", "drip"):
            served = fault_answers(session, mode) + fault_answers(session, mode, "done")
            wait_for(f"the client to give up every {mode} answer", lambda: len(closed(mode)) >= served, timeout=150)
        print(f"  closed by the client: {closed('stall') + closed('drip')}", flush=True)
        settle("the later list", item.label, f"✦ {len(LATER)}", timeout=120)
        check_alive(session, "the stall and the drip")
        check_bounded(session, baseline, "every fault")

        # https with a certificate nobody trusts: the same user (the session cookie is on disk) against a TLS
        # listener. The handshake fails and nothing of the request, cookie included, is sent.
        requests_before = len([line for line in session.demo_log() if line.startswith("REQ ")])
        session.restart_program(f"https://127.0.0.1:{session.tls_port}/")
        item = tray_item(watcher, session)
        tls_attempts = lambda: sum(1 for line in session.demo_log() if line.startswith("TLS REFUSED"))
        wait_for("the first refused handshake", tls_attempts, timeout=60)
        time.sleep(2)  # the web view's own attempts settle; the next one is the refresh's
        before = tls_attempts()
        choose(item, "Refresh tasks")
        wait_for("the refresh's refused handshake", lambda: tls_attempts() > before, timeout=60)
        check(not any(line.startswith("TLS ACCEPTED") for line in session.demo_log()), "a handshake succeeded")
        sent = [line for line in session.demo_log() if line.startswith("REQ ")][requests_before:]
        check(not sent, f"requests reached the service over untrusted TLS: {sent}")
        holds("the label with an untrusted certificate", item.label, "✦")
        check_alive(session, "an untrusted certificate")


if __name__ == "__main__":
    run([faults_keep_the_last_good_list], Watcher())
