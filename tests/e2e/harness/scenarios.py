"""Running a test file's scenarios from its command line: all of them, or the ones named."""

import argparse
import contextlib
import sys
import time

SKIPPED = 77  # what CTest is told to count as skipped (SKIP_RETURN_CODE)


class Skip(Exception):
    """Raised by a scenario that cannot run on this machine, with the reason: it is neither passed nor failed."""


def run(scenarios, *services, skip=None):
    """Runs the scenario functions named on the command line, in that order (all of them, in the order given here,
    when none is named; --list prints their names), prints one line each and a closing count, and exits non-zero
    on failure.

    `services` are context managers (the stand-ins on the session bus) entered once before the first scenario and
    handed to each scenario as its arguments. `skip()` may give a reason why nothing can run on this machine: the
    file then exits with SKIPPED."""
    by_name = {scenario.__name__: scenario for scenario in scenarios}
    parser = argparse.ArgumentParser(description=sys.modules["__main__"].__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("names", nargs="*", metavar="scenario", help="a scenario to run (default: all of them)")
    parser.add_argument("--list", action="store_true", help="print the scenarios' names, one a line, and exit")
    args = parser.parse_args()
    if args.list:
        print("\n".join(by_name))
        sys.exit(0)
    unknown = [name for name in args.names if name not in by_name]
    if unknown:
        parser.error(f"no scenario named {', '.join(unknown)} (--list prints the names)")
    reason = skip() if skip else None
    if reason:
        print(f"SKIP: {reason}")
        sys.exit(SKIPPED)

    passed = failed = skipped = 0
    with contextlib.ExitStack() as stack:
        entered = [stack.enter_context(service) for service in services]
        for scenario in [by_name[name] for name in args.names] or scenarios:
            started = time.monotonic()
            try:
                scenario(*entered)
                passed += 1
                print(f"PASS {scenario.__name__} ({time.monotonic() - started:.1f}s)", flush=True)
            except Skip as reason:
                skipped += 1
                print(f"SKIP {scenario.__name__}: {reason}", flush=True)
            except Exception as error:  # a scenario's failure must not stop the others
                failed += 1
                print(f"FAIL {scenario.__name__}: {error}", flush=True)
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    sys.exit(1 if failed else SKIPPED if skipped and not passed else 0)
