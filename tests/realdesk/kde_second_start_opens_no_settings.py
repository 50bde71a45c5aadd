"""KDE Plasma: a second start with the key unchanged opens no Shortcuts settings window, and the key still works.

desktop: kde-wayland

Tidewick starts with Ctrl+Alt+K, quits, and starts again; at neither start may a settings program (kcmshell5,
systemsettings, plasma-open-settings) run, and after the second the key still toggles the window. Then the key is
changed while Tidewick runs (Ctrl+Alt+J): kglobalaccel must hold the new key at once, the real key must toggle the
window, and still no settings window may open."""

import subprocess
import time

from _common import (Tidewick, check, component_infos, finish, gsettings, invoke_shortcut, screenshot,
                     settings_windows, wait_for, window_showing)


def invoke():
    check(invoke_shortcut("Tidewick", "toggle-window"), "kglobalaccel runs Tidewick's shortcut")


gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>k")
first = Tidewick("tidewick-first.log")
wait_for("the window", window_showing)
time.sleep(5)
check(not settings_windows(), f"no settings window at the first start: {settings_windows()}")
first.quit()

second = Tidewick("tidewick-second.log")
check(wait_for("the window", window_showing), "the window shows at the second start")
time.sleep(5)
check(not settings_windows(), f"no settings window at the second start: {settings_windows()}")
print(f"kglobalaccel component Tidewick: {component_infos('Tidewick')}")
invoke()
check(wait_for("the window to hide", lambda: not window_showing(), timeout=10), "the key still toggles")
invoke()
wait_for("the window to show", window_showing, timeout=10)

# The key changed while Tidewick runs: Plasma takes the new one at once, and no settings window is needed.
gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>j")
CTRL_ALT_J = 0x04000000 | 0x08000000 | ord("J")  # Qt's modifiers and key, as kglobalaccel reports keys
changed = wait_for("kglobalaccel to take Ctrl+Alt+J", lambda: [
    info for info in component_infos("Tidewick") or [] if info[0] == "toggle-window" and CTRL_ALT_J in info[2]])
print(f"after the key changed to Ctrl+Alt+J: kglobalaccel {component_infos('Tidewick')}")
check(bool(changed), "kglobalaccel holds Ctrl+Alt+J for Tidewick")
time.sleep(4)
check(not settings_windows(), f"no settings window after the change: {settings_windows()}")
invoke()
check(wait_for("the window to hide", lambda: not window_showing(), timeout=10), "the changed key's shortcut hides")
subprocess.run(["desktop-input", "chord", "ctrl+alt+j"], check=True)
check(wait_for("the window to show", window_showing, timeout=10), "Ctrl+Alt+J shows it again")
screenshot("kde-key-changed.png")
second.quit()
finish()
