#!/usr/bin/python3
"""Soak: the real program against the demo service for many refreshes, driven through the tray's menu on the
session bus, while the task document changes and faults come and go. Samples the program's resident memory,
threads and open descriptors, and checks the goals at the end.

    dbus-run-session -- python3 -m bench.soak [--refreshes 10000] [--menus 1000]

from the source tree's top folder: it drives the program with the end-to-end tests' harness (tests/e2e/harness),
taken as a package.

Needs the default build (build/, or TIDEWICK_BUILD_DIR). Prints one line per sample and a summary; exits non-zero
when a goal is missed: RSS growth after warm-up under 2 MB, threads and descriptors flat, no critical warning
(the program runs with G_DEBUG=fatal-criticals, so one would end it), final tray count equal to the demo's.

A last step publishes a valid task list of 15 MiB (just under what the program reads), then a small one, a few
times: the program's RSS must come back to within 2 MB of where it was before the first large list.
`--refreshes 0` runs that step alone."""

import argparse
import json
import sys
import time

from gi.repository import GLib

from tests.e2e.harness import TODAY, Session, check, settle, wait_for
from tests.e2e.harness.sni_watcher import Watcher
from tests.e2e.harness.tray import choose, entry_labelled, tray_item

# Faults that answer at once, in turn; the stall and the drip are met less often (each holds a request 60 s).
QUICK_FAULTS = ["500", "malformed", "redirect-302", "short-length", "large", "401", "short-chunked", "big-number",
                "redirect-307", "large-chunked", "gzip-bomb"]
SLOW_FAULTS = ["stall", "drip"]


def document(generation):
    """A task list that differs from one generation to the next: 1 to 30 tasks due, some later ones."""
    due = 1 + generation % 30
    tasks = [{"id": f"g{generation}-{i}", "title": f"Task {i} of generation {generation} \u2014 caf\u00e9",
              "date": TODAY, "priority": ["High", "must", None][i % 3]} for i in range(due)]
    tasks += [{"id": f"g{generation}-later-{i}", "title": "Later", "date": "2099-01-01"} for i in range(5)]
    return json.dumps({"today": TODAY, "tasks": tasks}), due


LARGE_LIST_BYTES = 15 << 20
LARGE_LIST_ROUNDS = 3


def large_document(generation):
    """A valid task list of 15 MiB (UTF-8): long mixed-script titles, four in five due, some ignored members."""
    tasks, size, i = [], 0, 0
    while size < LARGE_LIST_BYTES - 200:
        task = {"id": f"big{generation}-{i:07d}",
                "title": f"Task {i} of a very long list \u2014 caf\u00e9, \u4f1a\u8bae\u7eaa\u8981, {'x' * (i % 90)}",
                "date": TODAY if i % 5 else "2099-01-01", "priority": ["High", "must", None, "Low"][i % 4],
                "db": "work", "status": "Open"}
        tasks.append(task)
        size += len(json.dumps(task, ensure_ascii=False).encode()) + 2
        i += 1
    text = json.dumps({"today": TODAY, "tasks": tasks}, ensure_ascii=False)
    check(len(text.encode()) < 16 << 20, "the large list is over the 16 MiB the program reads")
    return text, sum(1 for task in tasks if task["date"] == TODAY)


def publish(session, item, text, due):
    """Serves `text` from now on, asks for a refresh and waits for the tray to count its `due` tasks."""
    session.tasks_file.write_text(text, encoding="utf-8")
    choose(item, "Refresh tasks")
    settle(f"the tray to count {due}", item.label, f"✦ {due}", timeout=180)


def large_list_step(session, item, generation):
    """Publishes a 15 MiB list and then a small one, LARGE_LIST_ROUNDS times. Returns the RSS (KiB) before the
    first large list and, per round, with the large list published and after the small one."""
    def settled_rss():
        time.sleep(3)  # the worker's job and the main loop's publication have long ended
        return session.process_stats()[0]

    text, due = document(generation)
    publish(session, item, text, due)
    before = settled_rss()
    rounds = []
    for round_number in range(1, LARGE_LIST_ROUNDS + 1):
        large, large_due = large_document(round_number)
        publish(session, item, large, large_due)
        with_large = settled_rss()
        text, due = document(generation + round_number)
        publish(session, item, text, due)
        after = settled_rss()
        rounds.append((with_large, after))
        print(f"large list {round_number}: {len(large.encode()) / (1 << 20):.1f} MiB, {large_due} due; RSS "
              f"{before / 1024:.1f} MB before the first, {with_large / 1024:.1f} MB with it, "
              f"{after / 1024:.1f} MB after a small one", flush=True)
    return before, rounds


class LogTail:
    """Counts the demo's task-list requests, reading only what was appended since the last look."""

    def __init__(self, path):
        self.path, self.offset, self.requests, self.partial = path, 0, 0, ""

    def task_requests(self):
        if self.path.exists():
            with open(self.path, errors="replace") as log:
                log.seek(self.offset)
                text = self.partial + log.read()
                self.offset = log.tell()
            lines = text.split("\n")
            self.partial = lines.pop()
            self.requests += sum(1 for line in lines if line.startswith("REQ GET /api/tasks"))
        return self.requests


def click_refresh(item, opening):
    """Clicks "Refresh tasks"; a publication may renumber the entries between reading the menu and the click."""
    for attempt in range(5):
        try:
            return item.click(entry_labelled(item.layout(about_to_show=opening), "Refresh tasks").id)
        except GLib.Error:
            if attempt == 4:
                raise


def main():
    parser = argparse.ArgumentParser(prog="python3 -m bench.soak", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--refreshes", type=int, default=10000)
    parser.add_argument("--menus", type=int, default=1000)
    parser.add_argument("--sample-every", type=int, default=500)
    parser.add_argument("--warm-up", type=int, default=1000, help="refreshes before the RSS reference sample")
    args = parser.parse_args()

    generation = 0
    text, _ = document(generation)
    samples = []
    started = time.monotonic()
    with Watcher() as watcher, Session(home_query="e2e=signin", tasks=text, faults=True,
                                       extra_env={"G_DEBUG": "fatal-criticals"}) as session:
        item = tray_item(watcher, session)
        settle("the first list", item.label, "✦ 1", timeout=60)
        tail = LogTail(session.root / "demo.log")
        menus_every = max(1, args.refreshes // max(1, args.menus))
        menus = 0
        fault = "none"
        for i in range(1, args.refreshes + 1):
            # Faults come and go: every 100 refreshes one fault for 10 of them; a slow one every 2,500.
            wanted = "none"
            if i % 100 < 10 and i > args.warm_up // 2:
                wanted = QUICK_FAULTS[(i // 100) % len(QUICK_FAULTS)]
            if i % 2500 == 5:
                wanted = SLOW_FAULTS[(i // 2500) % len(SLOW_FAULTS)]
            if wanted != fault:
                session.set_fault(wanted)
                fault = wanted
            if i % 10 == 0:
                generation += 1
                text, _ = document(generation)
                session.tasks_file.write_text(text)
            # Every publication rebuilds the menu and renumbers its entries, so the id is read at each click; every
            # so often as a panel opening the menu does (AboutToShow, which rebuilds it too).
            opening = i % menus_every == 0
            menus += opening
            before = tail.task_requests()
            click_refresh(item, opening)
            # One refresh at a time: wait until the request has reached the service.
            wait_for(f"refresh {i} to reach the service", lambda: tail.task_requests() > before, timeout=120,
                     interval=0.002)
            if i % args.sample_every == 0:
                check(session.app.poll() is None, f"the program ended at refresh {i}")
                rss, threads, fds = session.process_stats()
                samples.append((i, rss, threads, fds))
                print(f"refresh {i:6d}  RSS {rss / 1024:7.1f} MB  threads {threads:3d}  fds {fds:4d}  "
                      f"{time.monotonic() - started:6.0f}s", flush=True)

        session.set_fault("none")
        large_before, large_rounds = large_list_step(session, item, generation + 1)
        generation += 1 + LARGE_LIST_ROUNDS + 1
        text, due = document(generation)
        session.tasks_file.write_text(text)
        choose(item, "Refresh tasks")
        settle("the final count", item.label, f"✦ {due}", timeout=120)
        check(session.app.poll() is None, "the program ended")
        log = (session.root / "app.log").read_text(errors="replace")
        criticals = [line for line in log.splitlines() if "CRITICAL" in line]
        rss, threads, fds = session.process_stats()
        samples.append((args.refreshes, rss, threads, fds))

    reference = next((s for s in samples if s[0] >= args.warm_up), samples[0])
    after = [s for s in samples if s[0] >= reference[0]]
    growth = max(s[1] for s in after) - reference[1]
    print(f"\n{args.refreshes} refreshes, {menus} menu openings, {time.monotonic() - started:.0f}s")
    print(f"RSS at refresh {reference[0]}: {reference[1] / 1024:.1f} MB; at the end: {samples[-1][1] / 1024:.1f} MB; "
          f"highest after: {max(s[1] for s in after) / 1024:.1f} MB; growth {growth / 1024:.2f} MB (goal < 2 MB)")
    print(f"threads {min(s[2] for s in samples)}..{max(s[2] for s in samples)}, "
          f"fds {min(s[3] for s in samples)}..{max(s[3] for s in samples)} (after warm-up: threads "
          f"{min(s[2] for s in after)}..{max(s[2] for s in after)}, fds {min(s[3] for s in after)}..{max(s[3] for s in after)})")
    kept = max(after for _, after in large_rounds) - large_before
    print(f"after a 15 MiB list and a small one: RSS at most {kept / 1024:+.2f} MB from before the first large list "
          f"(goal < 2 MB)")
    print(f"final tray count {due}, criticals {len(criticals)}")
    # Flat: threads and descriptors come and go with requests in flight, but the last third of the run never needs
    # more than the rest of it did after warm-up.
    split = len(after) * 2 // 3
    early, late = after[:max(split, 1)], after[max(split, 1):] or after[-1:]
    flat = all(max(s[k] for s in late) <= max(s[k] for s in early) for k in (2, 3))
    print(f"threads and fds flat (last third within the earlier highs): {flat}")
    ok = growth < 2048 and kept < 2048 and not criticals and flat  # a wrong final count has raised already
    print("GOALS MET" if ok else "GOALS MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
