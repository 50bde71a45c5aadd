"""The desktop program from outside: window, first load, snapshot, leaving links, pop-ups, dialogs, join links."""

import json
import re
import time

from harness import Failure, Session, check, png_facts, run, wait_for


def page_loads(session):
    """Main page loads of the web application (the home page, with or without its query)."""
    return [line for line in session.demo_log() if re.match(r"REQ GET /(\?\S*)? ", line)]


def window_lifecycle():
    with Session(snapshot="shot.png") as session:
        # The snapshot path is relative: it lands in the program's working directory.
        wait_for("the snapshot", lambda: (session.root / "shot.png").exists(), timeout=30)
        time.sleep(0.5)  # the file is written in one go, but let it finish
        width, height, colours = png_facts(session.root / "shot.png")
        check(width == 1360, f"snapshot width {width}, expected 85 % of 1600")
        check(800 < height <= 900, f"snapshot height {height}, expected 90 % of 1000 less the menu bar")
        check(colours > 1, "the snapshot is blank")
        check(len(page_loads(session)) == 1, f"one first load expected, saw {page_loads(session)}")

        # A join link given to a second launch is loaded by the first, which shows its window.
        check(session.run_second_instance("tidewick://join/ABCDEFGHIJ12?x=1") == 0, "second instance failed")
        wait_for("the join page", lambda: session.requests("GET", "/join/ABCDEFGHIJ12 "))
        invalid = session.run_second_instance("tidewick://join/short")
        check(invalid == 0, "second instance with a bad link failed")

        # Ctrl+W hides the window; launching again brings the same page back without loading it again.
        loads_before = len(page_loads(session)) + len(session.requests("GET", "/join/"))
        window = session.main_window()
        session.xdotool("windowactivate", "--sync", window)
        session.xdotool("key", "--clearmodifiers", "ctrl+w")
        wait_for("the window to hide", lambda: window not in session.visible_windows())
        check(session.run_second_instance() == 0, "reopening failed")
        wait_for("the window to come back", lambda: window in session.visible_windows())
        time.sleep(1)
        loads_after = len(page_loads(session)) + len(session.requests("GET", "/join/"))
        check(loads_after == loads_before, "showing the window again reloaded the page")
        check(not session.requests("GET", "/join/short"), "an invalid join code was loaded")


def leaving_link_goes_to_the_browser():
    with Session(home_query="e2e=links") as session:
        outside = f"http://localhost:{session.port}/outside?from=links"
        wait_for("the browser stand-in to get the link", lambda: outside in session.opened())
        time.sleep(2)
        check("outside-shown" not in " ".join(session.log_entries("NOTE")), "the other site was shown in the window")
        check(session.opened() == [outside], f"opened {session.opened()}")


def new_window_goes_to_the_browser():
    with Session(home_query="e2e=popup") as session:
        popup = f"http://localhost:{session.port}/popup?from=popup"
        window = session.main_window()
        wait_for("the page's button", lambda: "popup-ready" in session.log_entries("NOTE"), timeout=60)
        # Scripts open windows only from a click: the button covers the page, so the window's middle hits it.
        session.activate(window)
        session.xdotool("mousemove", "--window", window, "400", "300", "click", "1")
        wait_for("the browser stand-in to get the pop-up", lambda: popup in session.opened())
        notes = wait_for("the page's note", lambda: [n for n in session.log_entries("NOTE") if "popup-returned" in n])
        check(notes == ["popup-returned:true"], f"window.open did not return null: {notes}")
        check(len(session.visible_windows()) == 1, "a second window appeared")


def script_dialogs_answer_the_page():
    with Session(home_query="e2e=dialogs") as session:
        main = session.main_window()

        def answer(*keys):
            dialog = wait_for("a dialog", lambda: next((w for w in session.visible_windows() if w != main), None))
            session.activate(dialog)
            for key in keys:
                if key.startswith("type:"):
                    session.xdotool("type", "--delay", "20", key[5:])
                else:
                    session.xdotool("key", "--clearmodifiers", key)
            wait_for("the dialog to close", lambda: dialog not in session.visible_windows())

        answer("Return")                        # alert: OK
        answer("Escape")                        # confirm: cancel answers false
        answer("ctrl+a", "type:Kim", "Return")  # prompt: the edited text
        notes = wait_for("the answers", lambda: session.log_entries("NOTE"))
        check([json.loads(note) for note in notes] == [{"confirm": False, "prompt": "Kim"}], f"answers: {notes}")


if __name__ == "__main__":
    run([window_lifecycle, leaving_link_goes_to_the_browser, new_window_goes_to_the_browser,
         script_dialogs_answer_the_page])
