"""Hostile pages from outside: a frame of another host that floods window.open and sends an attachment, one that
tries to start other programs through their schemes, the service's own download, which must ask where to save, and
the service's address configured in another notation than the engine writes."""

import subprocess
import time

from harness import Session, check, run, wait_for
from harness.session import register_default_application

ATTACHMENT = "tidewick-demo-attachment.txt"


def saved_copies(session):
    """Every file of the attachment's name anywhere in the session's tree (home, Downloads, working folder), and
    the engine's unfinished downloads."""
    return sorted(str(path) for pattern in (ATTACHMENT + "*", "*.wkdownload") for path in session.root.rglob(pattern))


def other_windows(session, main):
    return [window for window in session.visible_windows() if window != main]


def frame_of_another_host_opens_and_saves_nothing():
    with Session(home_query="e2e=storm") as session:
        main = session.main_window()
        notes = wait_for("the frame's report", lambda: session.notes("storm-opened:"), timeout=60)
        check(notes == ["storm-opened:0"], f"window.open gave the frame windows: {notes}")
        wait_for("the frame to ask for its attachment", lambda: session.requests("GET", "/attachment?from=frame"))
        time.sleep(3)  # what a silent download or a late pop-up would need to show up
        check(session.opened() == [], f"the desktop was asked to open {session.opened()}")
        check(not session.requests("GET", "/popup"), "a pop-up of the frame was loaded")
        check(saved_copies(session) == [], f"the frame's attachment was written: {saved_copies(session)}")
        check(other_windows(session, main) == [], "a dialog or a second window appeared")


HANDLED_SCHEME = "x-tidewick-e2e"
# What the handler stand-in is the desktop's default for: its own scheme, other programs' schemes the pages try,
# those of scripts and documents a page makes, and local files (a text file and a folder).
HANDLED_TYPES = [f"x-scheme-handler/{scheme}" for scheme in (HANDLED_SCHEME, "steam", "ssh", "sftp", "apt", "vscode",
                                                              "javascript", "data", "blob", "file")]
HANDLED_TYPES += ["text/plain", "text/html", "inode/directory"]


def register_handler_stand_in(session):
    """A program that writes down every address the desktop starts it with, the default for HANDLED_TYPES."""
    session.handler_file = session.root / "handler.txt"
    register_default_application(session.env, "e2e-handler", f'printf "%s\\n" "$1" >> "{session.handler_file}"\n',
                                 HANDLED_TYPES)


def handler_started_with(session):
    path = session.handler_file
    return path.read_text().splitlines() if path.exists() else []


def pages_start_no_other_program():
    """A frame of another host, given the keys, asks for new windows and sends the top page to other programs'
    schemes (one with a handler registered), javascript:, data:, blob: and file: URLs; then the service's page sends
    itself to the same. Only the web link and the two mail links reach the desktop; the handler never starts, and
    the page stays."""
    with Session(home_query="e2e=schemes", prepare=register_handler_stand_in) as session:
        # The desktop itself starts the stand-in for the scheme: what a page handed over would reach it.
        control = f"{HANDLED_SCHEME}://control"
        subprocess.run(["gio", "open", control], env=session.env, timeout=30, check=True, capture_output=True)
        wait_for("the handler stand-in", lambda: handler_started_with(session) == [control])

        window = session.main_window()
        wait_for("the frame", lambda: "schemes-frame-ready" in session.notes(), timeout=60)
        session.click_page(window)  # the frame covers the page: it takes the click, then the keys
        for _ in range(30):
            tries = len(session.notes("schemes-frame-"))
            session.xdotool("key", "n")
            wait_for("the frame to take the key", lambda: len(session.notes("schemes-frame-")) > tries)
            if "schemes-frame-done" in session.notes():
                break
        check("schemes-frame-done" in session.notes(), f"the frame did not finish: {session.notes('schemes-')}")
        check(not session.notes("schemes-frame-threw"), f"a try failed in the frame: {session.notes('schemes-')}")
        web = f"https://localhost:{session.port}/outside?from=schemes"
        wait_for("the frame's mail link to reach the desktop", lambda: "mailto:frame@example.com" in session.opened())
        time.sleep(2)  # what a handler or a late window would need to show up
        started = handler_started_with(session)
        check(started == [control], f"the frame started the handler: {started}")
        check(session.opened() == [web, "mailto:frame@example.com"],
              f"the desktop was asked to open {session.opened()}")

        wait_for("the page's own tries", lambda: "schemes-page-done" in session.notes(), timeout=60)
        wait_for("the page's mail link to reach the desktop", lambda: "mailto:page@example.com" in session.opened())
        time.sleep(2)
        started = handler_started_with(session)
        check(started == [control], f"the page started the handler: {started}")
        check(session.opened() == [web, "mailto:frame@example.com", "mailto:page@example.com"],
              f"the desktop was asked to open {session.opened()}")
        check(len(session.page_loads()) == 1, f"the page was replaced: {session.page_loads()}")
        check(other_windows(session, window) == [], "a dialog or a second window appeared")


def address_in_another_notation_is_the_service():
    """The address configured as http://2130706433:<port>/ (127.0.0.1 as one number): the engine reports the
    service's pages as 127.0.0.1's, and they are the service's, shown in the window rather than sent to the
    browser, and the task list is asked for with the session's cookie."""
    def configure(session):
        session._write_home(f"http://2130706433:{session.port}/?e2e=visibility")

    with Session(prepare=configure) as session:
        wait_for("the page in the window", lambda: "visibility:visible" in session.notes(), timeout=60)
        wait_for("a refresh with the session", lambda: [
            line for line in session.program_refreshes() if "Cookie" in line.split(" headers=", 1)[1].split(",")],
            timeout=60)
        check(session.opened() == [], f"the desktop was asked to open {session.opened()}")


def service_download_asks_where_to_save():
    with Session(home_query="e2e=download") as session:
        main = session.main_window()
        # Cancelled: the dialog goes and nothing is written.
        dialog = wait_for("the save dialog", lambda: next(iter(other_windows(session, main)), None), timeout=60)
        session.activate(dialog)
        session.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the dialog to close", lambda: dialog not in session.visible_windows())
        time.sleep(2)
        check(saved_copies(session) == [], f"a cancelled download was written: {saved_copies(session)}")

        # Accepted as proposed: the file lands under the suggested name in the dialog's folder, with its content.
        requests_before = len(session.requests("GET", "/attachment?from=service"))
        session.activate(main)
        session.xdotool("key", "--clearmodifiers", "ctrl+r")
        wait_for("the page to start its download again",
                 lambda: len(session.requests("GET", "/attachment?from=service")) > requests_before, timeout=60)
        dialog = wait_for("the save dialog again", lambda: next(iter(other_windows(session, main)), None),
                          timeout=60)
        session.activate(dialog)
        session.xdotool("key", "--clearmodifiers", "Return")
        wait_for("the dialog to close", lambda: dialog not in session.visible_windows())
        saved = wait_for("the saved file", lambda: [p for p in session.root.rglob(ATTACHMENT)
                                                    if p.read_text() == "attachment from service\n"], timeout=30)
        check(len(saved) == 1, f"saved copies {saved_copies(session)}")
        check(not list(session.root.rglob("*.wkdownload")), "an unfinished download was left behind")


def permissions_are_answered_no():
    """Even the service's own page, after a click, gets no pointer lock or location; notifications it may show."""
    with Session(home_query="e2e=permissions") as session:
        window = session.main_window()
        wait_for("the page's button", lambda: "permissions-ready" in session.log_entries("NOTE"), timeout=60)
        session.click_page(window)
        kinds = ("pointer-lock:", "geolocation:", "notification:")
        answers = wait_for("an answer to each request", lambda: (lambda notes: notes if all(
            any(n.startswith(k) for n in notes) for k in kinds) else None)(session.log_entries("NOTE")), timeout=60)
        time.sleep(1)  # a late grant would follow a refusal
        answers = sorted(session.notes(kinds))
        check(answers == ["geolocation:denied", "notification:granted", "pointer-lock:refused"], f"answers {answers}")


if __name__ == "__main__":
    run([frame_of_another_host_opens_and_saves_nothing, pages_start_no_other_program,
         address_in_another_notation_is_the_service, service_download_asks_where_to_save, permissions_are_answered_no])
