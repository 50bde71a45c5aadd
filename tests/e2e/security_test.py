"""Hostile pages from outside: a frame of another host that floods window.open and sends an attachment, and the
service's own download, which must ask where to save."""

import time

from harness import Session, check, run, wait_for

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
    run([frame_of_another_host_opens_and_saves_nothing, service_download_asks_where_to_save,
         permissions_are_answered_no])
