#!/usr/bin/python3
"""Kill rounds: the real program started, set to do something (a refresh, a "Mark done", a resize ending in a hidden
window, an "Open at login" toggle, a snapshot), and killed with SIGKILL part way, again and again. After each kill:
no helper process of the killed program (web, network, sandbox) still running after a few seconds, the state file,
the autostart entry and the snapshot each absent or whole; at each next start, still signed in.

    python3 -m bench.kill_rounds [--rounds 100] [--seed N]

from the source tree's top folder: it drives the program with the end-to-end tests' harness (tests/e2e/harness),
taken as a package, on a session bus of its own (it starts one when none is given). Needs the default build
(build/, or TIDEWICK_BUILD_DIR). Prints one line per round and a summary; exits non-zero at the first round whose
leftovers are wrong."""

import argparse
import os
import random
import sys
import time

from tests.e2e.harness import Failure, Session
from tests.e2e.harness.kill_rounds import KillRounds, task_document
from tests.e2e.harness.session import hide_installed_launcher
from tests.e2e.harness.sni_watcher import Watcher


def main():
    parser = argparse.ArgumentParser(prog="python3 -m bench.kill_rounds", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None, help="for the moments and delays (default: random)")
    parser.add_argument("--on-own-bus", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.on_own_bus:
        # A bus of its own, so that the program's tray item and names meet nothing of the desktop this runs on.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m", "bench.kill_rounds",
                                       "--on-own-bus"] + sys.argv[1:])
    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    print(f"seed {seed}", flush=True)

    started = time.monotonic()
    with Watcher() as watcher, Session(home_query="e2e=signin", tasks=task_document(), snapshot="shot.png",
                                           prepare=hide_installed_launcher) as session:
        rounds = KillRounds(session, watcher, seed, say=lambda line: print(line, flush=True))
        try:
            for moment in rounds.moments(args.rounds):
                rounds.run(moment)
            # The start after the last kill is still signed in too.
            session.start_again()
            rounds.signed_in()
        except Failure as failure:
            print(f"FAILED in round {rounds.rounds + 1}: {failure}\n{rounds.summary()}", flush=True)
            return 1
        summary = rounds.summary()  # while the session's folders are still there
    print(f"{summary}; {time.monotonic() - started:.0f}s")
    print("ALL ROUNDS HELD")
    return 0


if __name__ == "__main__":
    sys.exit(main())
