"""Web content in WebKit's bubblewrap sandbox: every web process of the program in mount and PID namespaces of its
own under a seccomp filter, on X11 and Wayland, after a crash too, with file upload through the native chooser and
the camera and microphone request still working; and where no namespace can be made (as in a container whose
seccomp profile refuses them) or the user switched it off, the page still shows, outside the sandbox, with one line
on stderr that says why."""

import os
import sys
import time
from pathlib import Path

from harness import Session, check, run, wait_for
from harness.confinement import check_confined, check_unconfined, web_processes
from harness.mock_bus import notification_server
from harness.png import png_complete, png_facts
from harness.sni_watcher import Watcher

NO_NAMESPACES = [sys.executable, str(Path(__file__).resolve().parent / "harness" / "no_namespaces.py")]
NOTICE = "tidewick: web content runs without its sandbox: "


def notices(session):
    """The program's own lines about the sandbox, from its output."""
    lines = (session.root / "app.log").read_text(errors="replace").splitlines()
    return [line for line in lines if line.startswith("tidewick:")]


def wait_snapshot(session):
    """The snapshot's (width, height, colours) once one is written whole."""
    shot = session.root / "shot.png"
    return wait_for("the snapshot", lambda: png_complete(shot) and png_facts(shot), timeout=60)


# Scenarios


def web_content_runs_confined_and_comes_back_confined(watcher):
    with Session(home_query="e2e=signin", snapshot="shot.png") as session:
        _, _, colours = wait_snapshot(session)
        check(colours > 1, "the snapshot is blank")
        check_confined(session)
        check(notices(session) == [], f"the program said {notices(session)}")

        # A crashed web process is replaced by a confined one, and the page comes back.
        crashed = web_processes(session)
        loads = len(session.page_loads())
        for pid in crashed:
            os.kill(pid, 9)
        wait_for("the page to load again", lambda: len(session.page_loads()) > loads, timeout=60)
        wait_for("a new web process", lambda: set(session.web_processes()) - set(crashed), timeout=60)
        check_confined(session)


def confined_on_wayland(watcher):
    # Without a GlobalShortcuts portal the hot key's notice goes to the notification server, not to stderr.
    with notification_server(), Session(display="wayland", home_query="e2e=signin", snapshot="shot.png") as session:
        _, _, colours = wait_snapshot(session)
        check(colours > 1, "the snapshot is blank")
        check_confined(session)
        check(notices(session) == [], f"the program said {notices(session)}")


def upload_through_the_native_chooser(watcher):
    """The page gets the file the user picked in the chooser, reads it and sends it, from inside the sandbox."""
    content = "picked in the chooser \u2713 7f3a"

    def prepare(session):
        (session.root / "picked.txt").write_text(content)

    with Session(home_query="e2e=upload", prepare=prepare) as session:
        window = session.main_window()
        wait_for("the page's button", lambda: "upload-ready" in session.log_entries("NOTE"), timeout=60)
        check_confined(session)
        session.click_page(window)
        chooser = wait_for("the file chooser", lambda: next(
            (w for w in session.visible_windows() if w != window), None), timeout=30)
        session.activate(chooser)
        # Ctrl+L opens the chooser's location field; the field completes as it goes, so Return comes once the
        # typing has settled.
        time.sleep(1)
        session.xdotool("key", "--clearmodifiers", "ctrl+l")
        time.sleep(1)
        session.xdotool("type", "--delay", "30", str(session.root / "picked.txt"))
        time.sleep(1)
        session.xdotool("key", "--clearmodifiers", "Return")
        wait_for("the chooser to close", lambda: chooser not in session.visible_windows())
        size = len(content.encode())
        wait_for("the page to read the file", lambda: f"upload-read:picked.txt:{size}:{content}" in
                 session.log_entries("NOTE"), timeout=30)
        wait_for("the page to send the file", lambda: content in session.log_entries("NOTE"), timeout=30)
        failures = [note for note in session.log_entries("NOTE") if "failed" in note]
        check(failures == [], f"the page could not use the file: {failures}")


def camera_and_microphone_are_asked_for(watcher):
    """The service's page asks for the microphone and records from inside the sandbox: a sound server with a silent
    input stands in for the machine's sound card (it has no camera, so a request for one cannot be met here)."""
    def prepare(session):
        session.spawn(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                       "--load=module-native-protocol-unix", "--load=module-null-source"], "pulseaudio")
        socket = Path(session.env["XDG_RUNTIME_DIR"]) / "pulse" / "native"
        wait_for("the sound server", socket.exists, timeout=30)

    with Session(home_query="e2e=media&devices=audio", prepare=prepare) as session:
        answer = wait_for("the page's answer", lambda: session.notes("media:"), timeout=60)
        check(answer == ["media:granted"], f"the page got {answer}")
        check_confined(session)


def unconfined_where_namespaces_are_forbidden(watcher):
    with Session(home_query="e2e=signin", snapshot="shot.png", launcher=NO_NAMESPACES) as session:
        _, _, colours = wait_snapshot(session)
        check(colours > 1, "the snapshot is blank")
        check_unconfined(session)
        said = notices(session)
        check(len(said) == 1 and said[0].startswith(NOTICE + "bubblewrap cannot create its namespaces (bwrap: "),
              f"the program said {said}")
        check("allow unprivileged user namespaces" in said[0], f"no way to allow it in {said}")


def the_users_switch_leaves_it_unconfined(watcher):
    with Session(home_query="e2e=signin", snapshot="shot.png",
                 extra_env={"TIDEWICK_DISABLE_SANDBOX": "1"}) as session:
        _, _, colours = wait_snapshot(session)
        check(colours > 1, "the snapshot is blank")
        check_unconfined(session)
        check(notices(session) == [NOTICE + "TIDEWICK_DISABLE_SANDBOX is set; unset it to confine it again"],
              f"the program said {notices(session)}")


if __name__ == "__main__":
    run([web_content_runs_confined_and_comes_back_confined, confined_on_wayland, upload_through_the_native_chooser,
         camera_and_microphone_are_asked_for, unconfined_where_namespaces_are_forbidden,
         the_users_switch_leaves_it_unconfined], Watcher())
