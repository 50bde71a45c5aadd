"""Stopping the program from outside: SIGTERM (the session at logout), SIGINT and SIGHUP (a terminal, to the whole
process group) quit it as "Quit Tidewick" does, with a request in flight and even with a page's alert open; and a few
rounds of SIGKILL at random moments lose nothing (bench/kill_rounds.py runs many)."""

import os
import random
import re
import signal
import subprocess
import time
from pathlib import Path

from gi.repository import GLib

from harness import Failure, Session, check, run, wait_for
from harness.kill_rounds import MOMENTS, KillRounds, descendants, process_state, task_document
from harness.session import hide_installed_launcher
from harness.sni_watcher import Watcher
from harness.tray import choose, signed_in

QUIT_SECONDS = 5


def gone(pid):
    return process_state(pid) in (None, "Z")


def helpers(session):
    """Every process the program has started (engine, sandbox, D-Bus proxy), wherever it is in the tree."""
    return descendants(session.app.pid)


def stop_and_check(session, number, to_group):
    """Sends the signal and checks the quit: exit status 0 within a few seconds, and every helper process gone."""
    started = helpers(session)
    check(session.web_processes(), "no web process before the signal")
    begun = time.monotonic()
    if to_group:
        os.killpg(session.app.pid, number)
    else:
        os.kill(session.app.pid, number)
    try:
        status = session.app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure(f"still running 30 s after {signal.Signals(number).name}") from None
    took = time.monotonic() - begun
    check(status == 0, f"exit status {status} after {signal.Signals(number).name}")
    check(took < QUIT_SECONDS, f"quitting took {took:.1f}s")
    wait_for("the program's helper processes to end", lambda: all(gone(pid) for pid in started),
             timeout=QUIT_SECONDS)


def quits_like_the_menu(watcher, number, to_group):
    """Signed in, the window resized, a refresh stalled at the service: the signal quits, the request goes with it
    and the window's size is kept."""
    with Session(home_query="e2e=signin", faults=True) as session:
        item = signed_in(watcher, session)
        window = session.main_window()
        session.xdotool("windowsize", window, "1111", "777")
        size = lambda: dict(entry.split("=") for entry in session.xdotool("getwindowgeometry", "--shell", window))
        wait_for("the new size", lambda: (size()["WIDTH"], size()["HEIGHT"]) == ("1111", "777"))

        session.set_fault("stall")
        stalled = lambda: [line for line in session.demo_log() if line.startswith("FAULT stall ")]
        choose(item, "Refresh tasks")
        wait_for("the stalled request", stalled, timeout=30)
        stop_and_check(session, number, to_group)
        wait_for("the stalled request to end with the program",
                 lambda: any(re.match("CLOSED stall by the client", line) for line in session.demo_log()),
                 timeout=QUIT_SECONDS)

        frame = GLib.KeyFile()
        frame.load_from_file(str(Path(session.env["XDG_STATE_HOME"]) / "tidewick" / "window.ini"),
                             GLib.KeyFileFlags.NONE)
        kept = (frame.get_integer("TidewickMain", "width"), frame.get_integer("TidewickMain", "height"))
        check(kept == (1111, 777), f"the window's size kept as {kept}")


def sigterm_quits_like_the_menu(watcher):
    quits_like_the_menu(watcher, signal.SIGTERM, to_group=False)  # the session ends the program itself


def sigint_quits_like_the_menu(watcher):
    quits_like_the_menu(watcher, signal.SIGINT, to_group=True)  # Ctrl+C reaches the terminal's foreground group


def sighup_quits_like_the_menu(watcher):
    quits_like_the_menu(watcher, signal.SIGHUP, to_group=True)  # a closed terminal hangs up the whole group


def sigterm_quits_with_an_alert_open(watcher):
    """A page's alert holds a main loop of its own until it is answered; the signal still quits at once."""
    with Session(home_query="e2e=dialogs") as session:
        main = session.main_window()
        wait_for("the alert", lambda: next((w for w in session.visible_windows() if w != main), None), timeout=60)
        stop_and_check(session, signal.SIGTERM, to_group=False)


def killed_at_random_moments(watcher):
    """One round of each moment, in a random order."""
    seed = random.randrange(1 << 32)
    print(f"  kill rounds' seed {seed}", flush=True)
    with Session(home_query="e2e=signin", tasks=task_document(), snapshot="shot.png",
                 prepare=hide_installed_launcher) as session:
        rounds = KillRounds(session, watcher, seed, say=lambda line: print("  " + line, flush=True))
        for moment in rounds.moments(len(MOMENTS)):
            rounds.run(moment)
        session.start_again()
        rounds.signed_in()
        print("  " + rounds.summary(), flush=True)


if __name__ == "__main__":
    run([sigterm_quits_like_the_menu, sigint_quits_like_the_menu, sighup_quits_like_the_menu,
         sigterm_quits_with_an_alert_open, killed_at_random_moments], Watcher())
