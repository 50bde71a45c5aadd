"""KDE Plasma: the hot key reaches kglobalaccel through the portal and toggles the window, with no settings window.

desktop: kde-wayland

A key KDE leaves free (Ctrl+Alt+K) is chosen; Tidewick starts; kglobalaccel must list the portal's component for
Tidewick with that key active; its invokeShortcut hides the window, the real key (through KWin's fake input) shows
it again; no Shortcuts settings window opens on the way, and no notice says the key cannot be had."""

import subprocess
import time

from _common import (Notifications, Tidewick, check, component_infos, finish, gsettings, invoke_shortcut, screenshot,
                     settings_windows, wait_for, window_showing)

gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>k")
notifications = Notifications()
tidewick = Tidewick("tidewick-toggles.log")
check(wait_for("the window", window_showing), "the window shows at start")
infos = wait_for("kglobalaccel's component", lambda: component_infos("Tidewick"))
print(f"kglobalaccel component Tidewick: {infos}")
ours = [info for info in infos or [] if info[0] == "toggle-window"]
check(bool(ours) and any(ours[0][2]), f"toggle-window has an active key: {ours}")
time.sleep(4)  # a settings window would be up by now
check(not settings_windows(), f"no settings window: {settings_windows()}")

check(invoke_shortcut("Tidewick", "toggle-window"), "kglobalaccel runs Tidewick's shortcut")
check(wait_for("the window to hide", lambda: not window_showing(), timeout=10), "invokeShortcut hides the window")
subprocess.run(["desktop-input", "chord", "ctrl+alt+k"], check=True)
check(wait_for("the window to show", window_showing, timeout=10), "Ctrl+Alt+K shows it again")
screenshot("kde-hot-key-toggles.png")
check(not settings_windows(), f"still no settings window: {settings_windows()}")
check(notifications.sent("Ctrl+Alt+K") == 0, "no notice about the key")
check("Ctrl+Alt+K" not in tidewick.output(), f"no line about the key: {tidewick.output()[-400:]!r}")
tidewick.quit()
notifications.close()
finish()
