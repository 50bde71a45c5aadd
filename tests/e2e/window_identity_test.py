"""The desktop knows the program's windows by the application's id: WM_CLASS on X11 and the app id on Wayland
(what compositors look the desktop entry and its icon up by), for the main window and for "Keyboard Shortcut", which
opens as a dialog of the main window (transient for it, modal, centred on it).

On X11 the properties are read with xprop. On Wayland nothing outside the compositor can read a window's app id, so
the program's own requests are read instead, as libwayland prints them (WAYLAND_DEBUG=client).
"""

import re
import subprocess
import time

from gi.repository import Gio, GLib

from harness import Session, check, run, wait_for

APP_ID = "app.tidewick.Tidewick"
CHOOSER_TITLE = "Keyboard Shortcut"


def choose_hot_key():
    """"Keyboard Shortcut…" as the menu and the notice's button ask for it: the application's action."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(APP_ID, "/app/tidewick/Tidewick", "org.gtk.Actions", "Activate",
                  GLib.Variant("(sava{sv})", ("choose-hot-key", [], {})), None, Gio.DBusCallFlags.NONE, 10000, None)


def xprop(session, window, name):
    result = subprocess.run(["xprop", "-id", window, name], env=session.env, capture_output=True, text=True,
                            timeout=30)
    check(result.returncode == 0, f"xprop -id {window} {name} failed: {result.stderr.strip()}")
    return result.stdout.strip()


def geometry(session, window):
    """The window's frame on screen, (x, y, width, height)."""
    values = dict(line.split("=", 1) for line in session.xdotool("getwindowgeometry", "--shell", window))
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def x11_windows_carry_the_application_id():
    with Session() as session:
        window = session.main_window()
        check(xprop(session, window, "WM_CLASS") == f'WM_CLASS(STRING) = "{APP_ID}", "{APP_ID}"',
              f"the main window: {xprop(session, window, 'WM_CLASS')}")

        choose_hot_key()
        chooser = wait_for("the chooser", lambda: next(iter(session.xdotool(
            "search", "--onlyvisible", "--name", f"^{CHOOSER_TITLE}$", check_result=False)), None), timeout=10)
        check(xprop(session, chooser, "WM_CLASS") == f'WM_CLASS(STRING) = "{APP_ID}", "{APP_ID}"',
              f"the chooser: {xprop(session, chooser, 'WM_CLASS')}")
        owner = session.transient_for(chooser)
        check(owner is not None and int(owner.split()[-1], 16) == int(window),
              f"the chooser belongs to {owner}, not to the main window {int(window):#x}")
        # Modal: GNOME Shell places a transient window over its parent only then (the corner of the screen else).
        check("_NET_WM_STATE_MODAL" in xprop(session, chooser, "_NET_WM_STATE"),
              f"the chooser is not modal: {xprop(session, chooser, '_NET_WM_STATE')}")
        x, y, width, height = geometry(session, window)
        cx, cy, cwidth, cheight = geometry(session, chooser)
        # Centred, give or take the window manager's frame.
        offset = (abs((cx + cwidth / 2) - (x + width / 2)), abs((cy + cheight / 2) - (y + height / 2)))
        check(max(offset) <= 30, f"the chooser is {offset} off the main window's centre")

        # Asked for with the window hidden (as the notice's button may), the window comes back under the chooser.
        session.xdotool("key", "Escape")
        wait_for("the chooser to close", lambda: chooser not in session.visible_windows())
        session.hide_with_ctrl_w(window)
        choose_hot_key()
        chooser = wait_for("the chooser", lambda: next(iter(session.xdotool(
            "search", "--onlyvisible", "--name", f"^{CHOOSER_TITLE}$", check_result=False)), None), timeout=10)
        check(window in session.visible_windows(), "the main window stayed hidden under the chooser")
        owner = session.transient_for(chooser)
        check(owner is not None and int(owner.split()[-1], 16) == int(window),
              f"with the window hidden, the chooser belongs to {owner}")


def toplevels(log):
    """What the program asked of each of its top-level windows, by object id, from libwayland's print-out:
    {id: {"app_id": [...], "parent": [...]}} in the order asked."""
    found = {}
    for line in log.splitlines():
        asked = re.search(r"-> xdg_toplevel@(\d+)\.(set_app_id|set_parent)\((.*)\)$", line)
        if asked:
            entry = found.setdefault(asked.group(1), {"app_id": [], "parent": []})
            entry["app_id" if asked.group(2) == "set_app_id" else "parent"].append(asked.group(3))
    return found


def wayland_windows_carry_the_application_id():
    with Session(display="wayland", extra_env={"WAYLAND_DEBUG": "client"}) as session:
        log = lambda: (session.root / "app.log").read_text(errors="replace")  # noqa: E731
        wait_for("the main window", lambda: toplevels(log()), timeout=30)
        session.background_work_done()
        choose_hot_key()
        windows = wait_for("the chooser's window", lambda: len(toplevels(log())) >= 2 and toplevels(log()),
                           timeout=15)
        time.sleep(1)
        windows = toplevels(log())
        main_id, chooser_id = list(windows)[:2]
        for name, id_ in (("main window", main_id), ("chooser", chooser_id)):
            check(windows[id_]["app_id"] and windows[id_]["app_id"][-1] == f'"{APP_ID}"',
                  f"the {name}'s app id: {windows[id_]['app_id']}")
        check(windows[main_id]["parent"][-1:] in ([], ["nil"]), f"the main window's parent: {windows[main_id]}")
        check(windows[chooser_id]["parent"][-1:] == [f"xdg_toplevel@{main_id}"],
              f"the chooser's parent: {windows[chooser_id]['parent']}, not the main window (xdg_toplevel@{main_id})")


if __name__ == "__main__":
    run([x11_windows_carry_the_application_id, wayland_windows_carry_the_application_id])
