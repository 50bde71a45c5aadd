#!/usr/bin/python3
"""Alt+Space stays GNOME's window menu, the user is told so, and the texts name no key.

desktop: gnome-x11

    real-desktop gnome-x11 -- python3 tests/realdesk/gnome_x11_window_menu.py

Starts the installed tidewick with the default hot key. Mutter binds Alt+Space per window for its window menu
(org.gnome.desktop.wm.keybindings activate-window-menu), so a root-window grab would take it from the desktop.
Checks: Alt+Space on Tidewick's window opens the window menu and leaves the window shown; the notice names what
GNOME does with the key; the tray item's title names no key. Then a key GNOME leaves free (Ctrl+Alt+K) is had:
the title names it and the key toggles the window.
"""

import json
import os
import subprocess
import sys
import time

from _common import OUT, shell, tray_title, wait_for

failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail else ""), flush=True)
    if not ok:
        failures.append(what)


def window_shown():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tidewick"], capture_output=True,
                         text=True)
    return out.stdout.strip() != ""


def window_menu_open():
    return shell("!!(Main.wm._windowMenuManager._manager.activeMenu)") is True


def notices():
    return shell("JSON.stringify(Main.messageTray.getSources().flatMap(s => s.notifications.map("
                 "n => n.title + ' | ' + n.bannerBodyText)))")


def main():
    log = open(os.path.join(OUT, "tidewick-window-menu.log"), "w")
    program = subprocess.Popen(["tidewick"], stdout=log, stderr=subprocess.STDOUT)
    try:
        title = wait_for("tray item", tray_title, 30)
        check("the tray item is up", title is not None, repr(title))
        wait_for("window", window_shown, 20)
        time.sleep(3)  # the hot key is asked for after the first page
        title = tray_title()
        check("the tray's title names no key while GNOME keeps Alt+Space", title == "Tidewick: today's tasks",
              repr(title))
        seen = notices()
        print("notices:", seen)
        check("the notice says what GNOME does with Alt+Space",
              isinstance(seen, (list, str)) and "window menu" in json.dumps(seen), json.dumps(seen))
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tidewick", "windowactivate", "--sync"],
                       capture_output=True)
        time.sleep(0.5)
        subprocess.run(["desktop-input", "chord", "alt+space", "sleep", "700"], check=True)
        subprocess.run(["desktop-screenshot", os.path.join(OUT, "alt-space.png")])
        check("Alt+Space opens GNOME's window menu", window_menu_open())
        check("Alt+Space leaves Tidewick's window shown", window_shown())
        subprocess.run(["desktop-input", "key", "esc", "sleep", "300"])

        subprocess.run(["gsettings", "set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>k"], check=True)
        title = wait_for("title", lambda: (lambda t: t if t and "Ctrl+Alt+K" in t else None)(tray_title()), 10)
        check("a key GNOME leaves free is had, and named", title is not None, repr(tray_title()))
        subprocess.run(["desktop-input", "chord", "ctrl+alt+k", "sleep", "800"], check=True)
        check("Ctrl+Alt+K hides the window", not window_shown())
        subprocess.run(["desktop-input", "chord", "ctrl+alt+k", "sleep", "800"], check=True)
        check("Ctrl+Alt+K shows it again", window_shown())
    finally:
        program.terminate()
        program.wait(10)
    print("tidewick's output:\n" + open(os.path.join(OUT, "tidewick-window-menu.log")).read())
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
