"""The run command on a machine without a display, as a newcomer runs it on a built tree: the snapshot shows the
signed-in app on its chat view, the report lists the tray item with the demo's due tasks in the program's order,
and nothing it started is left running. Each run works in a folder of its own under build/run/, two at once
included."""

import os
import re
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from harness import BUILD, SOURCE, Failure, check, run, wait_for
from harness.png import png_colour_count
from harness.tray import DUE_TASKS, TASK_ACTIONS, menu_title

RUN_DIR = SOURCE / "build" / "run"
# Colours the demo page draws nowhere else: the signed-in app's band across the top, and the chat view's edge.
APP_BAND = (0x0E, 0x7C, 0x66)
CHAT_EDGE = (0x5B, 0x3C, 0xC4)
COMMANDS = ["----", "Open Tidewick  (Alt+Space)", "Refresh tasks", "[ ] Open at login", "----", "Quit Tidewick"]


def expected_listing():
    """The tray item as the report must print it: label, then the menu with each task's submenu under it."""
    lines = [f"  ✦ {len(DUE_TASKS)}", f"    Today: {len(DUE_TASKS)} tasks"]
    for number, (_, title, late) in enumerate(DUE_TASKS, 1):
        lines += [f"    {number}. {menu_title(title)}" + ("  (late)" if late else "")]
        lines += ["        " + a for a in TASK_ACTIONS]
    return lines + ["    " + entry for entry in COMMANDS]


def leftovers():
    """Processes whose command line names the run command's folder: the program, the demo, the panel stand-in."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:  # gone meanwhile
            continue
        if str(RUN_DIR) in command:
            found.append(f"{entry.name}: {command.strip()}")
    return found


def fresh_user(home):
    """A user with no display, no session bus, no earlier cookies or autostart entry."""
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS") and not key.startswith("XDG_")}
    env.update(HOME=home, LANG="C.UTF-8", NO_AT_BRIDGE="1")
    return env


def headless_run(home):
    return subprocess.Popen(["bash", str(SOURCE / "scripts" / "run.sh")], env=fresh_user(home),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def check_headless_report(command):
    """The headless run's report, checked: the run folder it worked in, which holds the snapshot."""
    out, err = command.communicate(timeout=300)
    check(command.returncode == 0, f"exit {command.returncode}: {err[-2000:]}")
    out = out.splitlines()
    shot_line = next((line for line in out if line.startswith("Snapshot written: ")), None)
    check(shot_line is not None, f"no snapshot line in {out}")
    shot = Path(shot_line.removeprefix("Snapshot written: "))
    check(shot.is_file(), f"{shot} is missing")
    folder = shot.parent
    check(folder.parent == RUN_DIR, f"the snapshot {shot} is not in a run folder of {RUN_DIR}")
    band = png_colour_count(shot, APP_BAND)
    edge = png_colour_count(shot, CHAT_EDGE)
    check(band >= 1000, f"the signed-in app's band is not in the snapshot ({band} pixels)")
    check(edge >= 300, f"the chat view is not in the snapshot ({edge} pixels)")

    # The program names the icons beside its bin/ to the panel; the run folder has them, as an install does.
    icon = folder / "share" / "icons" / "hicolor" / "scalable" / "apps" / "app.tidewick.Tidewick.svg"
    check(icon.is_file(), f"{icon} is missing")

    check("The tray item, as a panel shows it:" in out, f"no tray listing in {out}")
    listing = out[out.index("The tray item, as a panel shows it:") + 1:]
    check(listing == expected_listing(), "the listing differs:\n" + "\n".join(listing))
    return folder


def check_nothing_left_running():
    try:
        wait_for("everything the run command started to stop", lambda: not leftovers(), timeout=15)
    except Failure:
        raise Failure(f"still running after the run command: {leftovers()}") from None


def headless_run_shows_the_signed_in_app_and_the_tray():
    with tempfile.TemporaryDirectory(prefix="tidewick-run-") as home:
        started = time.monotonic()
        command = headless_run(home)
        check_headless_report(command)
        print(f"the run command took {time.monotonic() - started:.1f} s", flush=True)
        check_nothing_left_running()


def two_runs_at_once_keep_their_own_folders():
    """A second run started while the first one runs: each reports its own snapshot from its own folder, and
    neither removes the other's; the folders of runs that had ended before go."""
    RUN_DIR.mkdir(parents=True, exist_ok=True)
    ended = set(RUN_DIR.iterdir())
    with tempfile.TemporaryDirectory(prefix="tidewick-run-") as first_home, \
            tempfile.TemporaryDirectory(prefix="tidewick-run-") as second_home:
        first = headless_run(first_home)
        try:
            # The second starts once the first has its folder and is under way.
            wait_for("the first run's folder", lambda: set(RUN_DIR.iterdir()) - ended, timeout=120)
            second = headless_run(second_home)
        except BaseException:
            first.kill()
            raise
        second_folder = check_headless_report(second)
        first_folder = check_headless_report(first)
        check(first_folder != second_folder, f"both runs worked in {first_folder}")
        check(first_folder.is_dir() and second_folder.is_dir(), "a run's folder was removed")
    check(not ended & set(RUN_DIR.iterdir()), f"ended runs' folders are left: {ended & set(RUN_DIR.iterdir())}")
    check_nothing_left_running()


def run_with_a_display_keeps_the_sign_in_page():
    """With a display the user signs in: the demo shows its form and the program opens the plain address."""
    with tempfile.TemporaryDirectory(prefix="tidewick-run-") as home:
        # Its own X server and bus; the run command keeps the program in the foreground until it is stopped.
        command = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                                    "bash", str(SOURCE / "scripts" / "run.sh")], env=fresh_user(home),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, start_new_session=True)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(command.stdout), daemon=True)
        reader.start()
        try:
            # "Demo service: http://127.0.0.1:PORT/ (request log: PATH)" names the run's folder.
            def named():
                return next((m.group(1) for m in map(re.compile(r"\(request log: (.+)\)$").search, list(lines)) if m),
                            None)
            wait_for("the run command to name the demo's log", named, timeout=300)
            log = Path(named())
            check(log.parent.parent == RUN_DIR, f"the demo's log {log} is not in a run folder of {RUN_DIR}")
            wait_for("the program to load the demo's page",
                     lambda: log.exists() and any(line.startswith("REQ GET / ") for line in log.read_text().splitlines()),
                     timeout=120)
            time.sleep(1)  # a sign-in would be logged by the same request
            check("SIGNIN" not in log.read_text().splitlines(), "the demo signed the visit in")
            info = (log.parent / "share" / "tidewick" / "info.json").read_text()
            check(re.fullmatch(r'\{"TidewickURL": "http://127\.0\.0\.1:\d+/"\}\n', info), f"the program got {info!r}")
        finally:
            os.killpg(command.pid, signal.SIGTERM)
            command.wait(timeout=60)
            reader.join(timeout=10)
        output = "".join(lines)
        check("The tray item" not in output and "Snapshot written" not in output, f"a headless report: {output}")
        try:
            wait_for("everything the run command started to stop", lambda: not leftovers(), timeout=15)
        except Failure:
            raise Failure(f"still running after the run command: {leftovers()}") from None


def not_the_run_commands_tree():
    if BUILD.resolve() != (SOURCE / "build").resolve():
        return f"the run command builds in {SOURCE / 'build'}, not in the tree under test ({BUILD})"
    return None


if __name__ == "__main__":
    run([headless_run_shows_the_signed_in_app_and_the_tray, run_with_a_display_keeps_the_sign_in_page,
         two_runs_at_once_keep_their_own_folders],
        skip=not_the_run_commands_tree)
