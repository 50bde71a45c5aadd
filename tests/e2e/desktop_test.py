"""The desktop program from outside: window, first load, snapshot, leaving links, pop-ups, dialogs, join links."""

import json
import os
import re
import socket
import stat
import subprocess
import time
from pathlib import Path

from harness import Session, check, run, wait_for
from harness.png import png_facts


APPLICATION_NAME_FOR_USER_AGENT = "Version/18.0 Safari/605.1.15 TidewickMac/1.0"
MEMORY_MONITOR_SWITCH = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"
DMABUF_SWITCH = "WEBKIT_DISABLE_DMABUF_RENDERER"


def check_engine_switches(session, user_set):
    """The engine's switches are set for the web process, and only the user's own reach the browser. Without a
    render node (a machine with no GPU, as here) the DMA-BUF renderer is off as well."""
    expected = {MEMORY_MONITOR_SWITCH: "1"}
    if not list(Path("/dev/dri").glob("renderD*")):
        expected[DMABUF_SWITCH] = "1"
    expected.update(user_set)
    web = session.process_environment(session.web_processes()[0])
    check({name: web.get(name) for name in expected} == expected, f"web process switches {web}")
    browser = session.browser_environment()
    passed = {name: browser[name] for name in (MEMORY_MONITOR_SWITCH, DMABUF_SWITCH) if name in browser}
    check(passed == user_set, f"the browser was started with {passed}")


def refused_port():
    """A port on this machine where nothing listens."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def window_lifecycle():
    def prepare(session):
        # Whatever sits at the snapshot's path is replaced, never written through: here a link to another file.
        (session.root / "kept.txt").write_text("not a picture")
        os.symlink(session.root / "kept.txt", session.root / "shot.png")

    with Session(snapshot="shot.png", prepare=prepare) as session:
        # The snapshot path is relative: it lands in the program's working directory, renamed into place whole.
        shot = session.root / "shot.png"
        wait_for("the snapshot", lambda: not shot.is_symlink() and shot.exists(), timeout=30)
        check((session.root / "kept.txt").read_text() == "not a picture", "the snapshot wrote through a link")
        width, height, colours = png_facts(shot)
        check((width, height) == (1360, 900), f"page {width}x{height}, expected 85 % x 90 % of 1600x1000; the "
                                               "menu bar adds to the window")
        check(colours > 1, "the snapshot is blank")
        check(len(session.page_loads()) == 1, f"one first load expected, saw {session.page_loads()}")
        for variable in ("XDG_DATA_HOME", "XDG_CACHE_HOME"):
            folder = Path(session.env[variable]) / "tidewick"
            mode = stat.S_IMODE(folder.stat().st_mode)
            check(mode == 0o700, f"{folder} has mode {mode:o}")
        agents = session.log_entries_raw("AGENT")
        check(agents and all(agent.endswith(" " + APPLICATION_NAME_FOR_USER_AGENT) for agent in agents),
              f"user agents {agents}")

        # A join link given to a second launch is loaded by the first, which shows its window.
        check(session.run_second_instance("tidewick://join/ABCDEFGHIJ12?x=1") == 0, "second instance failed")
        wait_for("the join page", lambda: session.requests("GET", "/join/ABCDEFGHIJ12 "))
        invalid = session.run_second_instance("tidewick://join/short")
        check(invalid == 0, "second instance with a bad link failed")

        # Ctrl+W hides the window; launching again brings the same page back without loading it again.
        loads_before = len(session.page_loads()) + len(session.requests("GET", "/join/"))
        window = session.main_window()
        session.hide_with_ctrl_w(window)
        check(session.run_second_instance() == 0, "reopening failed")
        wait_for("the window to come back", lambda: window in session.visible_windows())
        time.sleep(1)
        loads_after = len(session.page_loads()) + len(session.requests("GET", "/join/"))
        check(loads_after == loads_before, "showing the window again reloaded the page")
        check(not session.requests("GET", "/join/short"), "an invalid join code was loaded")


def leaving_link_goes_to_the_browser():
    # The window manager holds Alt+Space here: the program goes without its hot key and, with no notification
    # server, says so in one line on standard error and nothing else (the session checks the program's output when
    # it ends; tests/e2e/hot_key_test.py checks the line).
    # The user's own engine switch is theirs: it reaches the browser as well.
    own = {MEMORY_MONITOR_SWITCH: "1"}
    with Session(home_query="e2e=links", window_manager="openbox-holds-alt-space.xml", extra_env=own) as session:
        outside = f"http://localhost:{session.port}/outside?from=links"
        wait_for("the browser stand-in to get the link", lambda: outside in session.opened())
        time.sleep(2)
        check("outside-shown" not in " ".join(session.log_entries("NOTE")), "the other site was shown in the window")
        check(session.opened() == [outside], f"opened {session.opened()}")
        check_engine_switches(session, user_set=own)


def keys_and_leaving_links():
    """Keys reach the page before the menus; every way of leaving the service ends in the browser with the page
    still there, while a frame of another site stays in the page."""
    refused = refused_port()

    def prepare(session):
        # A size kept from a run on a larger screen.
        state = Path(session.env["XDG_STATE_HOME"]) / "tidewick"
        state.mkdir(parents=True)
        (state / "window.ini").write_text("[TidewickMain]\nwidth=5000\nheight=4000\n")

    with Session(home_query=f"e2e=keys&refused={refused}", prepare=prepare) as session:
        window = session.main_window()
        ready = lambda count: wait_for(f"the page to be ready ({count})",
                                       lambda: session.notes().count("keys-ready") >= count)
        ready(1)
        geometry = session.xdotool("getwindowgeometry", "--shell", window)
        size = dict(item.split("=") for item in geometry)
        check(int(size["WIDTH"]) <= 1600 and int(size["HEIGHT"]) <= 1000, f"the window is {size}, the screen 1600x1000")
        session.xdotool("windowactivate", "--sync", window)

        session.xdotool("key", "--clearmodifiers", "ctrl+z")
        wait_for("the page to see Ctrl+Z", lambda: "keydown:ctrl+z" in session.notes())
        session.xdotool("key", "--clearmodifiers", "ctrl+r")
        ready(2)  # the page let Ctrl+R pass, so the menu's Reload acted
        check("keydown:ctrl+r" in session.notes(), "the page did not see Ctrl+R first")
        check(len(session.page_loads()) == 2, f"loads {session.page_loads()}")

        other = f"http://localhost:{session.port}"
        service = f"http://127.0.0.1:{session.port}"
        # A port the engine will not use is dropped inside the engine without a word to the program: the page
        # must stay, and nothing else can be asked of it.
        session.xdotool("key", "2")
        wait_for("way 2 to reach the page", lambda: "way:2" in session.notes())
        ways = [
            ("1", f"http://localhost:{refused}/refused"),                       # nothing listens
            ("3", f"{other}/bounce?to=" + "http%3A%2F%2F127.0.0.1%3A" + f"{session.port}%2F%3Fe2e%3Dlanded"),
            ("5", f"{other}/outside?from=blank"),                               # target=_blank, another site
            ("6", f"{service}/outside?from=blank-service"),                     # target=_blank, the service
        ]
        for key, url in ways:
            session.xdotool("key", key)
            # The page is still there to take the key, and hands the address to the browser once.
            wait_for(f"way {key} to reach the page", lambda: f"way:{key}" in session.notes())
            wait_for(f"{url} to reach the browser", lambda: url in session.opened())
        session.xdotool("key", "4")
        wait_for("the frame of another site to load", lambda: "outside-shown:/outside?from=frame" in session.notes())

        check(session.opened() == [url for _, url in ways], f"opened {session.opened()}")
        check_engine_switches(session, user_set={})
        shown = [note for note in session.notes() if note.startswith("outside-shown") or note == "landed"]
        check(shown == ["outside-shown:/outside?from=frame"], f"pages shown in the window: {shown}")
        check(session.notes().count("keys-ready") == 2 and len(session.page_loads()) == 2, "the page was replaced")
        # Still the same page, still taking keys.
        session.xdotool("key", "--clearmodifiers", "ctrl+z")
        wait_for("the page to see Ctrl+Z again", lambda: session.notes().count("keydown:ctrl+z") == 2)


def signed_in_across_restarts():
    """Cookies outlive the program; a join link that starts it is its first and only load; a load that fails
    starts no task refresh and no snapshot, and the next good one does."""
    refused = refused_port()
    with Session(home_query=f"e2e=failing&refused={refused}", snapshot="shot.png") as session:
        shot = session.root / "shot.png"
        wait_for("signing in", lambda: session.demo_log().count("SIGNIN") == 1)
        wait_for("a refresh with the session", session.program_refreshes, timeout=30)

        session.restart("tidewick://join/ABCDEFGHIJ")
        mark = len(session.demo_log())
        wait_for("the join page", lambda: session.requests("GET", "/join/ABCDEFGHIJ "))
        # Only signed-in programs ask for tasks; nobody signed in again.
        wait_for("a refresh after the restart", lambda: any(
            line in session.program_refreshes() for line in session.demo_log()[mark:]), timeout=30)
        wait_for("the snapshot of the join page", shot.exists, timeout=30)
        later = session.demo_log()[mark:]
        loads = [line for line in later if re.match(r"REQ GET /(\?\S*)? |REQ GET /join/", line)]
        check(len(loads) == 1 and "/join/ABCDEFGHIJ " in loads[0], f"loads after the restart: {loads}")
        check("SIGNIN" not in later, "signed in again after the restart")

        shot.unlink()
        before = len(session.program_refreshes())
        session.restart()
        wait_for("the signed-in page", lambda: "failing-ready" in session.notes())
        check(session.demo_log().count("SIGNIN") == 1, "signed in again after the second restart")
        wait_for("the home page's refresh", lambda: len(session.program_refreshes()) > before, timeout=30)
        wait_for("the home page's snapshot", shot.exists, timeout=30)
        shot.unlink()
        refreshes = len(session.program_refreshes())
        window = session.main_window()
        session.xdotool("windowactivate", "--sync", window)
        session.xdotool("key", "f")
        time.sleep(5)  # longer than the snapshot's delay: nothing may come of the failed load
        check(not shot.exists(), "a failed load wrote a snapshot")
        check(len(session.program_refreshes()) == refreshes, "a failed load started a refresh")

        check(session.run_second_instance("tidewick://join/KLMNOPQRST") == 0, "second instance failed")
        wait_for("the snapshot of the next good load", shot.exists, timeout=30)
        wait_for("the refresh of the next good load", lambda: len(session.program_refreshes()) > refreshes, timeout=30)


def new_window_goes_to_the_browser():
    with Session(home_query="e2e=popup") as session:
        popup = f"http://localhost:{session.port}/popup?from=popup"
        window = session.main_window()
        wait_for("the page's button", lambda: "popup-ready" in session.log_entries("NOTE"), timeout=60)
        # Scripts open windows only from a click.
        session.click_page(window)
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

        # The alert stands alone, attached to no window, and it is the application's window in use: Alt+Space
        # hides it with the main window and brings both back.
        alert = wait_for("the alert", lambda: next((w for w in session.visible_windows() if w != main), None))
        check(session.transient_for(alert) is None, f"the alert is attached to {session.transient_for(alert)}")
        # The hot key is taken once the first page is in, or three seconds after launch: this one waits on the alert.
        session.background_work_done()
        session.xdotool("windowactivate", "--sync", alert)
        session.xdotool("key", "alt+space")
        wait_for("Alt+Space to hide every window", lambda: not session.visible_windows())
        session.xdotool("key", "alt+space")
        wait_for("Alt+Space to bring both back", lambda: set(session.visible_windows()) == {main, alert})

        answer("Return")                        # alert: OK
        answer("Escape")                        # confirm: cancel answers false
        answer("ctrl+a", "type:Kim", "Return")  # prompt: the edited text
        notes = wait_for("the answers", lambda: session.log_entries("NOTE"))
        check([json.loads(note) for note in notes] == [{"confirm": False, "prompt": "Kim"}], f"answers: {notes}")


def zoom_survives_a_restart():
    """The page zoom is kept with the window's size: zoomed in, quit and started again, the page comes back at the
    same zoom."""
    with Session(home_query="e2e=zoom") as session:
        widths = lambda: [int(note.split(":")[1]) for note in session.notes("zoom-width:")]
        plain = wait_for("the page's width", widths)[0]
        window = session.main_window()
        session.xdotool("windowactivate", "--sync", window)
        for _ in range(3):
            session.xdotool("key", "--clearmodifiers", "ctrl+equal")
        # Three steps of 0.1: the page is 1.3 times as large, so its width in CSS pixels a 1.3th.
        zoomed = wait_for("the page to zoom in", lambda: abs(widths()[-1] - plain / 1.3) <= 1 and widths()[-1])

        seen = len(widths())
        session.restart()
        restarted = wait_for("the page after the restart", lambda: widths()[seen:])[0]
        check(restarted == zoomed, f"the page is {restarted} CSS pixels wide after the restart, {zoomed} before it "
                                   f"({plain} at the engine's own zoom)")


class EventWatch:
    """xev on a window of the session, its event lines kept in a file: what X itself reported, counted afterwards."""

    def __init__(self, session, name, *args):
        self.output = session.root / f"{name}.xev"
        with open(self.output, "wb") as sink:
            self.process = subprocess.Popen(["xev", *args], env=session.env, stdout=sink,
                                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    def count(self, kind):
        text = self.output.read_text(errors="replace") if self.output.exists() else ""
        return len(re.findall(rf"^{kind} event,", text, re.MULTILINE))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def hold(session, keys, seconds):
    session.xdotool("keydown", keys)
    time.sleep(seconds)
    session.xdotool("keyup", keys)


def held_hot_key_toggles_once():
    """Holding Alt+Space well past the key-repeat delay toggles the window once, though the grab gets every repeat;
    the next hold, after the release, toggles it once again."""
    with Session() as session:
        window = session.main_window()  # shown at the end of launch, which also grabbed the key
        subprocess.run(["xset", "r", "on"], env=session.env, check=True, timeout=30)
        subprocess.run(["xset", "r", "rate", "250", "30"], env=session.env, check=True, timeout=30)

        # A held key does repeat on this server: a window of its own (which grabs nothing) sees the presses.
        witness = EventWatch(session, "witness", "-geometry", "200x200+0+0", "-event", "keyboard")
        try:
            found = wait_for("the witness window", lambda: session.xdotool(
                "search", "--onlyvisible", "--name", "^Event Tester$", check_result=False))
            session.activate(found[0])
            hold(session, "space", 1.5)
            wait_for("the witness to see the key's release", lambda: witness.count("KeyRelease") >= 1)
        finally:
            witness.stop()
        check(witness.count("KeyPress") >= 5, f"a key held 1.5 s was pressed {witness.count('KeyPress')} times: "
                                              "the server does not repeat it")

        session.activate(window)
        maps = EventWatch(session, "window", "-id", window, "-event", "structure")
        try:
            time.sleep(0.5)  # xev selects the window's events as it starts
            hold(session, "alt+space", 2.5)
            wait_for("the held key to hide the window", lambda: maps.count("UnmapNotify") >= 1)
            time.sleep(1)  # a toggle of a late repeat would show by now
            check((maps.count("UnmapNotify"), maps.count("MapNotify")) == (1, 0),
                  f"held from shown: {maps.count('UnmapNotify')} hidings, {maps.count('MapNotify')} showings")
            check(window not in session.visible_windows(), "the window is on screen after the hold")

            hold(session, "alt+space", 2.5)
            wait_for("the second hold to show the window", lambda: maps.count("MapNotify") >= 1)
            time.sleep(1)
            check((maps.count("UnmapNotify"), maps.count("MapNotify")) == (1, 1),
                  f"held from hidden: {maps.count('UnmapNotify')} hidings, {maps.count('MapNotify')} showings")
            check(window in session.visible_windows(), "the window is hidden after the second hold")
        finally:
            maps.stop()


if __name__ == "__main__":
    run([window_lifecycle, leaving_link_goes_to_the_browser, new_window_goes_to_the_browser,
         script_dialogs_answer_the_page, keys_and_leaving_links, signed_in_across_restarts, held_hot_key_toggles_once,
         zoom_survives_a_restart])
