#!/usr/bin/python3
"""A key chosen in Tidewick becomes GNOME's custom shortcut, and toggles the window.

desktop: gnome-wayland

    real-desktop gnome-wayland -- python3 tests/realdesk/gnome_wayland_custom_shortcut.py

GNOME 43 on Wayland has no GlobalShortcuts portal. The user has a custom shortcut of their own (Terminal,
Ctrl+Alt+T) before Tidewick starts. Checks: the notice offers to set the key up in GNOME's settings, and the
tray's title names no key; a key chosen in the chooser (Ctrl+Alt+K) becomes one custom shortcut named "Tidewick"
running the installed tidewick --toggle, named in the tray's title, and pressing it toggles the window; another key
chosen changes the shortcut, none removes it; the user's own shortcut stays as it was throughout; a second start
with the shortcut in place is quiet.
"""

import json
import os
import subprocess
import sys
import time

from gi.repository import GLib

from _common import APP_ID, APP_PATH, OUT, call, gsettings, owner_pid, shell, tray_title, wait_for

MEDIA = "org.gnome.settings-daemon.plugins.media-keys"
ENTRY = MEDIA + ".custom-keybinding"
BASE = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
USERS = BASE + "custom0/"
OURS = BASE + "tidewick/"
failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail else ""), flush=True)
    if not ok:
        failures.append(what)


def entry(path, key):
    return gsettings("get", f"{ENTRY}:{path}", key)


def custom_list():
    return gsettings("get", MEDIA, "custom-keybindings")


def window_shown():
    shown = shell("JSON.stringify(global.get_window_actors().map(a => a.meta_window)"
                  ".filter(w => w.get_wm_class() && w.get_wm_class().toLowerCase().includes('tidewick'))"
                  ".filter(w => !w.minimized && w.showing_on_its_workspace()).map(w => w.get_title()))")
    if isinstance(shown, str):
        try:
            shown = json.loads(shown)
        except ValueError:
            return False
    return any(title == "Tidewick" or title.startswith("Tidewick") and "Shortcut" not in title for title in shown)


def notices():
    return json.dumps(shell("JSON.stringify(Main.messageTray.getSources().flatMap(s => s.notifications.map("
                            "n => n.title + ' | ' + n.bannerBodyText)))"))


def atspi_tree():
    return subprocess.run(["desktop-atspi", "tidewick"], capture_output=True, text=True).stdout


def open_chooser():
    call(APP_ID, APP_PATH, "org.gtk.Actions", "Activate", GLib.Variant("(sava{sv})", ("choose-hot-key", [], {})))
    return wait_for("the chooser", lambda: "New hot key" in atspi_tree(), 10)


def press(chord):
    subprocess.run(["desktop-input", "sleep", "300", "chord", chord, "sleep", "900"], check=True)


def toggles(chord, what):
    before = window_shown()
    press(chord)
    after = wait_for("the window to toggle", lambda: window_shown() != before, 5)
    check(f"{what}: {chord} toggles the window", window_shown() != before, f"shown before: {before}")


def users_shortcut_intact(when):
    check(f"the user's shortcut stays listed ({when})", USERS in custom_list(), custom_list())
    check(f"the user's shortcut is as it was ({when})",
          (entry(USERS, "name"), entry(USERS, "command"), entry(USERS, "binding")) ==
          ("'Terminal'", "'gnome-terminal'", "'<Control><Alt>t'"))


def media_keys_daemon():
    """GNOME's custom shortcuts are run by gnome-settings-daemon's media keys plugin, which gnome-session starts in a
    real session; this one has no gnome-session, so the test starts the plugin as it would."""
    if owner_pid("org.gnome.SettingsDaemon.MediaKeys"):
        return None
    daemon = subprocess.Popen(["/usr/libexec/gsd-media-keys"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    running = wait_for("the media keys plugin", lambda: owner_pid("org.gnome.SettingsDaemon.MediaKeys"), 15)
    check("GNOME's media keys plugin runs", running)
    return daemon


def main():
    daemon = media_keys_daemon()
    gsettings("set", MEDIA, "custom-keybindings", f"['{USERS}']")
    gsettings("set", f"{ENTRY}:{USERS}", "name", "Terminal")
    gsettings("set", f"{ENTRY}:{USERS}", "command", "gnome-terminal")
    gsettings("set", f"{ENTRY}:{USERS}", "binding", "<Control><Alt>t")
    log = open(os.path.join(OUT, "tidewick-custom-shortcut.log"), "w")
    program = subprocess.Popen(["tidewick"], stdout=log, stderr=subprocess.STDOUT)
    try:
        check("the tray item is up", wait_for("the tray item", tray_title, 30) is not None)
        time.sleep(3)
        check("the tray's title names no key without a shortcut", tray_title() == "Tidewick: today's tasks",
              repr(tray_title()))
        seen = notices()
        check("the notice offers GNOME's own shortcut", "it can run Tidewick with a shortcut" in seen, seen)
        check("nothing is written before the user's word", OURS not in custom_list(), custom_list())

        check("the chooser opens", open_chooser())
        subprocess.run(["desktop-screenshot", os.path.join(OUT, "chooser.png")])
        tree = atspi_tree()
        check("the chooser says GNOME runs Tidewick with the key", "Your desktop runs Tidewick with it" in tree)
        # GNOME keeps its own keys (Alt+Space, the user's Ctrl+Alt+T) from every window on Wayland: they never
        # reach the chooser, which refuses them only where they do (the stand-in scenarios show that).
        press("ctrl+alt+k")
        subprocess.run(["desktop-screenshot", os.path.join(OUT, "chooser-pressed.png")])
        closed = wait_for("the chooser to close", lambda: "New hot key" not in atspi_tree(), 5)
        check("the chooser closes on a free key", closed)
        time.sleep(1)
        check("the key becomes our custom shortcut", OURS in custom_list(), custom_list())
        check("named Tidewick", entry(OURS, "name") == "'Tidewick'", entry(OURS, "name"))
        check("running the installed tidewick --toggle", entry(OURS, "command") == "'/usr/bin/tidewick --toggle'",
              entry(OURS, "command"))
        check("with the key chosen", entry(OURS, "binding") == "'<Control><Alt>k'", entry(OURS, "binding"))
        users_shortcut_intact("after choosing")
        title = wait_for("the title", lambda: (lambda t: t if t and "Ctrl+Alt+K" in t else None)(tray_title()), 5)
        check("the tray's title names the key", title is not None, repr(tray_title()))
        toggles("ctrl+alt+k", "GNOME's shortcut")
        toggles("ctrl+alt+k", "GNOME's shortcut again")

        check("the chooser opens again", open_chooser())
        press("ctrl+alt+j")
        time.sleep(1)
        check("another key changes the shortcut", entry(OURS, "binding") == "'<Control><Alt>j'",
              entry(OURS, "binding"))
        check("still one shortcut of ours", custom_list().count("tidewick/") == 1, custom_list())
        users_shortcut_intact("after changing")
        toggles("ctrl+alt+j", "the changed shortcut")

        program.terminate()
        program.wait(10)
        before = notices()
        program = subprocess.Popen(["tidewick", "--background"], stdout=log, stderr=subprocess.STDOUT)
        title = wait_for("the title", lambda: (lambda t: t if t and "Ctrl+Alt+J" in t else None)(tray_title()), 30)
        time.sleep(3)
        check("a second start names the key in place", title is not None, repr(tray_title()))
        check("a second start tells nothing", notices() == before, notices())

        check("the chooser opens a third time", open_chooser())
        press("backspace")
        time.sleep(1)
        check("none removes our shortcut from the list", OURS not in custom_list(), custom_list())
        check("and its settings", entry(OURS, "binding") == "''", entry(OURS, "binding"))
        users_shortcut_intact("after clearing")
        title = wait_for("the title",
                         lambda: (lambda t: t if t == "Tidewick: today's tasks" else None)(tray_title()), 5)
        check("the tray's title names no key again", title is not None, repr(tray_title()))
    finally:
        program.terminate()
        program.wait(10)
        if daemon:
            daemon.terminate()
    print("tidewick's output:\n" + open(os.path.join(OUT, "tidewick-custom-shortcut.log")).read())
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
