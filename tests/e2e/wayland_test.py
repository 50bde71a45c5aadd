"""The whole program under a Wayland compositor with no X display: the page and snapshot, the hot key through the
desktop's GlobalShortcuts portal, --toggle, reopening, the tray's "Go" and "Mark done", and a join link from a second
launch; an image pasted from what wl-copy put on the clipboard.

Nothing here can look at windows from outside, so the page reports its visibility to the demo service (the
"visibility" mode), and the program is driven through the session bus: the portal stand-in, the tray's menu and
second launches.
"""

import os
import subprocess
import time
from pathlib import Path

from gi.repository import Gio, GLib

from harness import Failure, Session, check, run, wait_for
from harness.accessibility import AccessibilityBus, with_accessibility
from harness.bus import owner_pid
from harness.confinement import check_confined, check_unconfined
from harness.find_bar import find_bar, find_bar_showing, find_status
from harness.png import png_complete, png_facts
from harness.portal import Portal
from harness.sni_watcher import Watcher
from harness.tray import DUE_TASKS, go_then_mark_done, signed_in


def visibility(session):
    """The page's visibility reports, oldest first ("visible", "hidden")."""
    return [note[len("visibility:"):] for note in session.notes("visibility:")]


def wait_visibility(session, state, count):
    """Waits for the `count`th report and checks it is `state`; reports are sent at load and at every change."""
    seen = wait_for(f"the page to report {state}", lambda: len(visibility(session)) >= count and visibility(session))
    check(seen[count - 1] == state, f"visibility reports {seen}, expected {state} as number {count}")


def snapshot_facts(path):
    """png_facts of a whole PNG, or nothing while there is none: each load's snapshot is written over the last one
    in place, so a read may meet half a file."""
    try:
        return png_facts(path) if png_complete(path) else None
    except Failure:
        return None


def program_binding(portal, session):
    """The shortcut the program bound through the portal: (session path, id, properties)."""
    def mine():
        for path, owner, shortcut_id, props in portal.bindings():
            if owner is not None and owner_pid(owner) == session.app.pid:
                return path, shortcut_id, props
        return None
    return wait_for("the program to bind its shortcut", mine, timeout=30)


def whole_program_on_wayland(watcher, portal, _accessibility):
    # "--toggle" with no instance running starts the program as usual.
    with Session(display="wayland", home_query="e2e=visibility", snapshot="shot.png",
                 extra_args=["--toggle"]) as session:
        check("DISPLAY" not in session.env and "GDK_BACKEND" not in session.env, "the program could reach X11")

        # The page loads (signed in, in place) and reports itself on screen; the snapshot shows it.
        wait_visibility(session, "visible", 1)
        width, height, colours = wait_for("the snapshot", lambda: snapshot_facts(session.root / "shot.png"),
                                          timeout=60)
        # The window is sized from the compositor's 1600x1000 output as on X11.
        check(width == 1360, f"snapshot width {width}, expected 85 % of 1600")
        check(800 < height <= 900, f"snapshot height {height}, expected 90 % of 1000 less the menu bar")
        check(colours > 1, "the snapshot is blank")

        # The hot key: Alt+Space, asked for through the portal's Request/Response calls.
        path, shortcut_id, props = program_binding(portal, session)
        check(props.get("preferred_trigger") == "ALT+space", f"preferred trigger {props!r}")
        check(props.get("description"), f"no description: {props!r}")
        created = [options for method, sender, options in portal.call_log()
                   if method == "CreateSession" and owner_pid(sender) == session.app.pid]
        check(len(created) == 1, f"{len(created)} sessions created")
        check(created[0].get("handle_token") and created[0].get("session_handle_token"),
              f"CreateSession without its tokens: {created[0]!r}")
        # Each activation toggles: the window in use hides, then comes back.
        portal.activate(path, shortcut_id, token="portal-token-1")
        wait_visibility(session, "hidden", 2)
        portal.activate(path, shortcut_id, token="portal-token-2")
        wait_visibility(session, "visible", 3)
        portal.activate(path, "some-other-shortcut")
        time.sleep(1)
        check(len(visibility(session)) == 3, "a shortcut of another id toggled the window")
        # Activated again while the key is held, before its Deactivated: one press, one toggle. (A second toggle
        # would bring the window straight back.)
        portal.activate(path, shortcut_id, token="portal-token-3", repeats=1)
        wait_visibility(session, "hidden", 4)
        time.sleep(1)
        check(len(visibility(session)) == 4, f"a held key toggled the window more than once: {visibility(session)}")
        portal.activate(path, shortcut_id, token="portal-token-4")
        wait_visibility(session, "visible", 5)

        # "tidewick --toggle" from a second launch does the same and exits.
        check(session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_visibility(session, "hidden", 6)
        check(session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_visibility(session, "visible", 7)
        # Launching again (as from the desktop's launcher, with its activation token) brings a hidden window back.
        check(session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_visibility(session, "hidden", 8)
        check(session.run_second_instance(extra_env={"XDG_ACTIVATION_TOKEN": "launcher-token"}) == 0,
              "reopening failed")
        wait_visibility(session, "visible", 9)

        # The tray item works without X: "Go" types the request into the chat.
        item = signed_in(watcher, session)
        go_then_mark_done(session, item, DUE_TASKS[2])

        # A join link handed to a second launch reaches the running program.
        check(session.run_second_instance("tidewick://join/ABCDEFGHIJ12") == 0, "second instance failed")
        wait_for("the join page", lambda: session.requests("GET", "/join/ABCDEFGHIJ12 "))
        check(session.app.poll() is None, "the program ended")


def absolute_wayland_display(watcher, portal, _accessibility):
    """WAYLAND_DISPLAY names the compositor's socket by absolute path, outside the runtime folder (as where the
    compositor runs under another user): the sandbox looks for the socket in the runtime folder only, yet the page
    loads, its web process confined (or, where this machine cannot confine it, with the one line that says why);
    the browser the program starts gets the user's own WAYLAND_DISPLAY."""
    socket = None

    def prepare(session):
        nonlocal socket
        folder = session.root / "compositor"
        folder.mkdir()
        socket = folder / "wayland-0"
        os.link(Path(session.env["XDG_RUNTIME_DIR"]) / session.env["WAYLAND_DISPLAY"], socket)
        session.extra_env["WAYLAND_DISPLAY"] = str(socket)

    with Session(display="wayland", home_query="e2e=links", snapshot="shot.png", prepare=prepare) as session:
        _, _, colours = wait_for("the snapshot", lambda: snapshot_facts(session.root / "shot.png"), timeout=60)
        check(colours > 1, "the snapshot is blank")
        lines = (session.root / "app.log").read_text(errors="replace").splitlines()
        said = [line for line in lines if line.startswith("tidewick: web content runs without its sandbox: ")]
        if said:
            check(len(said) == 1, f"the program said {said}")
            check_unconfined(session)
        else:
            check_confined(session)
        # The page's link to another site goes to the browser, started with the display as the user named it.
        wait_for("the browser stand-in to get the link", session.opened)
        browser = session.browser_environment()
        check(browser.get("WAYLAND_DISPLAY") == str(socket), f"the browser got WAYLAND_DISPLAY "
              f"{browser.get('WAYLAND_DISPLAY')!r}")
        check(session.app.poll() is None, "the program ended")


def image_paste_with_wl_copy(_watcher, _portal, _accessibility):
    """Under weston, an image that wl-copy put on the clipboard, pasted with Ctrl+V (sent to the X server that
    weston reads its input from), reaches the text field as a PNG file."""
    from gi.repository import GdkPixbuf

    def copy_first(session):
        # Before the program's window: a Wayland client is offered the clipboard as its window takes the focus, and
        # weston moves the focus to each new window (wl-copy's own, then the program's).
        image = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 41, 29)
        image.fill(0xcc3366ff)
        image.savev(str(session.root / "copied.png"), "png", [], [])
        session.spawn(["sh", "-c", 'exec wl-copy --foreground --type image/png < "$0"',
                       str(session.root / "copied.png")], "wl-copy")
        wait_for("wl-copy to hold the clipboard", lambda: "image/png" in subprocess.run(
            ["wl-paste", "--list-types"], env=session.env, capture_output=True, text=True, timeout=30).stdout)

    with Session(display="wayland", home_path="compose", prepare=copy_first) as session:
        wait_for("the compose page", lambda: session.notes("compose-ready"), timeout=60)
        before = len(session.notes())
        weston_input = {**session.env, "DISPLAY": session.weston_input_display}
        for keys in (["mousemove", "800", "500"], ["key", "ctrl+v"]):
            subprocess.run(["xdotool", *keys], env=weston_input, check=True, timeout=30)
        pasted = wait_for("the page's report of the paste",
                          lambda: [note for note in session.notes()[before:] if note.startswith("paste:")], timeout=30)
        check(pasted == ["paste:compose-text:types=Files:items=file:image/png:files=1:image.png:image/png:41x29"
                         ":item-file=true"], f"the text field got {pasted}")


def menu_action(name):
    """Chooses the window's menu entry whose action is `name`, as the menu does: the application's action on the
    session bus. (A screen reader's click on a menu entry under weston makes GTK 3 complain.)"""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("app.tidewick.Tidewick", "/app/tidewick/Tidewick", "org.gtk.Actions", "Activate",
                  GLib.Variant("(sava{sv})", (name, [], {})), None, Gio.DBusCallFlags.NONE, 10000, None)


def find_in_the_page_on_wayland(_watcher, _portal, _accessibility):
    """The find bar under weston, where no keys can be sent from outside: the Edit menu's Find… opens it, text put
    in its field through the accessibility bus counts the page's matches, Find Next and Find Previous step and wrap
    around, a word nowhere in the page says "No matches"."""
    with Session(display="wayland", home_path="page-tools", prepare=with_accessibility) as session:
        wait_for("the page", lambda: session.notes("page-tools-ready:"), timeout=60)
        menu_action("find")
        wait_for("the find bar", lambda: find_bar_showing(session.app.pid), timeout=20)
        find_bar(session.app.pid)[0].queryEditableText().setTextContents("harbour")
        steps = [(None, "1 of 3"), ("find-next", "2 of 3"), ("find-previous", "1 of 3"),
                 ("find-previous", "3 of 3")]
        for action, expected in steps:
            if action:
                menu_action(action)
            wait_for(f"the find bar to say {expected!r} ({action or 'typed'})",
                     lambda: find_status(session.app.pid) == expected, timeout=20)
        find_bar(session.app.pid)[0].queryEditableText().setTextContents("zebra")
        wait_for("no matches", lambda: find_status(session.app.pid) == "No matches", timeout=20)


if __name__ == "__main__":
    # The accessibility bus before the first program, which would otherwise have the session bus start one of its
    # own.
    run([whole_program_on_wayland, absolute_wayland_display, image_paste_with_wl_copy,
         find_in_the_page_on_wayland], Watcher(), Portal(),
        AccessibilityBus())
