"""Scenario on GNOME, on Wayland and on X11.

desktop: gnome-wayland gnome-x11


GNOME Shell knows Tidewick's windows as the application of its desktop entry (by the Wayland app id or WM_CLASS,
and GTK's application id), and "Keyboard Shortcut" opens as a dialog of Tidewick's window: transient for it and
centred on it, also when asked for with the window hidden. GNOME Shell is read through its Eval (the session's unsafe mode). A picture of the chooser goes to
$TIDEWICK_DESKTOP_OUT. Exits 1 with the failures listed.
"""

import json
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

APP_ID = "app.tidewick.Tidewick"
OUT = os.environ["TIDEWICK_DESKTOP_OUT"]
failures = []

WINDOWS = """(() => global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == %d).map(w => {
  const r = w.get_frame_rect();
  const app = imports.gi.Shell.WindowTracker.get_default().get_window_app(w);
  const parent = w.get_transient_for();
  return {title: w.get_title(), wmClass: w.get_wm_class(), app: app ? app.get_id() : null,
          transientFor: parent ? parent.get_title() : null, geometry: [r.x, r.y, r.width, r.height]};
}))()"""


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def windows(pid):
    answer = subprocess.run(["gnome-shell-eval", WINDOWS % pid], capture_output=True, text=True)
    return json.loads(answer.stdout) if answer.returncode == 0 and answer.stdout.strip() else []


def wait_window(pid, title, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = next((w for w in windows(pid) if w["title"] == title), None)
        if found:
            return found
        time.sleep(0.5)
    return None


def activate(bus, action):
    """One of the application's actions, as the menu and the notice's button ask for it."""
    bus.call_sync(APP_ID, "/app/tidewick/Tidewick", "org.gtk.Actions", "Activate",
                  GLib.Variant("(sava{sv})", (action, [], {})), None, Gio.DBusCallFlags.NONE, 10000, None)


def main():
    app = subprocess.Popen(["tidewick"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main_window = wait_window(app.pid, "Tidewick")
    check(main_window is not None, "Tidewick's window is on screen")
    if main_window is None:
        return
    time.sleep(2)
    check(main_window["app"] == f"{APP_ID}.desktop", f"GNOME Shell's application for the window: {main_window}")
    check(main_window["wmClass"] == APP_ID, f"the window's app id or WM_CLASS: {main_window['wmClass']}")

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    activate(bus, "choose-hot-key")
    chooser = wait_window(app.pid, "Keyboard Shortcut")
    check(chooser is not None, "the chooser opened")
    if chooser:
        time.sleep(1)
        chooser = wait_window(app.pid, "Keyboard Shortcut")
        main_window = wait_window(app.pid, "Tidewick")
        subprocess.run(["desktop-screenshot", os.path.join(OUT, "chooser.png")], stdout=subprocess.DEVNULL)
        check(chooser["transientFor"] == "Tidewick", f"the chooser belongs to Tidewick's window: {chooser}")
        check(chooser["app"] == f"{APP_ID}.desktop", f"the chooser is Tidewick's too: {chooser['app']}")
        centre = lambda g: (g[0] + g[2] / 2, g[1] + g[3] / 2)  # noqa: E731
        (cx, cy), (mx, my) = centre(chooser["geometry"]), centre(main_window["geometry"])
        check(abs(cx - mx) <= 30 and abs(cy - my) <= 30,
              f"the chooser is centred on the window: {chooser['geometry']} on {main_window['geometry']}")

        # Asked for with the window hidden (the notice's "Choose a Key…"), the window comes back under it.
        subprocess.run(["desktop-input", "key", "esc"], check=True)
        time.sleep(1)
        activate(bus, "hide")
        time.sleep(2)
        check(not any(w["title"] == "Tidewick" for w in windows(app.pid)), "the window is hidden")
        activate(bus, "choose-hot-key")
        chooser = wait_window(app.pid, "Keyboard Shortcut")
        time.sleep(1)
        chooser = wait_window(app.pid, "Keyboard Shortcut")
        main_window = wait_window(app.pid, "Tidewick", timeout=5)
        check(chooser is not None and main_window is not None and chooser["transientFor"] == "Tidewick",
              f"with the window hidden, the chooser comes over it: {windows(app.pid)}")
        if chooser and main_window:
            (cx, cy), (mx, my) = centre(chooser["geometry"]), centre(main_window["geometry"])
            check(abs(cx - mx) <= 30 and abs(cy - my) <= 30,
                  f"and centred on it: {chooser['geometry']} on {main_window['geometry']}")
    app.terminate()


if __name__ == "__main__":
    main()
    sys.exit(1 if failures else 0)
