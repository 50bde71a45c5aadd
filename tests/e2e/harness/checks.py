"""Waiting for what the program does, and saying what went wrong."""

import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=20.0, interval=0.1, process=None):
    """Polls until `predicate` returns something true, and returns it. Gives up after `timeout` seconds, or as soon
    as `process` (a Popen, when given) has ended: nothing it was to do can come any more."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"the program ended (status {process.returncode}) while waiting for {what}")
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


def settle(what, read, expected, timeout=30.0):
    """Waits until `read()` equals `expected`; a timeout reports the last value seen."""
    seen = []

    def matches():
        seen[:] = [read()]
        return seen[0] == expected

    try:
        wait_for(what, matches, timeout=timeout)
    except Failure:
        raise Failure(f"timed out waiting for {what}: expected {expected!r}, last saw {seen[0]!r}") from None
