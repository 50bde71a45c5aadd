"""KDE Plasma: a second start with the key unchanged opens no Shortcuts settings window, and the key still works.

desktop: kde-wayland

Tidewick starts with Ctrl+Alt+K, quits, and starts again; at neither start may a settings program (kcmshell5,
systemsettings, plasma-open-settings) run, and after the second the key still toggles the window. Then the key is
changed while Tidewick runs, the one moment the desktop's dialog may open: what opened, and the key kglobalaccel
then holds, are printed."""

import time

from gi.repository import GLib

from _common import (Tidewick, call, check, component_infos, finish, gsettings, screenshot, settings_windows,
                     wait_for, window_showing)


def invoke():
    call("org.kde.kglobalaccel", "/component/Tidewick", "org.kde.kglobalaccel.Component", "invokeShortcut",
         GLib.Variant("(s)", ("toggle-window",)))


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

gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>j")
opened = wait_for("a settings window after the change", settings_windows, timeout=10)
print(f"after the key changed to Ctrl+Alt+J: settings programs {opened or 'none'}; "
      f"kglobalaccel: {component_infos('Tidewick')}")
screenshot("kde-key-changed.png")
second.quit()
finish()
