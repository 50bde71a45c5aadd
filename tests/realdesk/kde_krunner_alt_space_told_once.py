"""KDE Plasma: KRunner holds Alt+Space; Tidewick asks for it, is told it cannot have it, and says so once.

desktop: kde-wayland

With the default key (Alt+Space), the portal answers with the trigger "Alt+Space" while kglobalaccel gives the
shortcut no active key (KRunner has it). Tidewick must send one notice "Alt+Space is taken", open no settings
window, and say nothing at its next start with the same key."""

import time

from _common import (Notifications, Tidewick, check, component_infos, finish, gsettings, screenshot,
                     settings_windows, wait_for)

gsettings("reset", "app.tidewick.Tidewick", "hot-key")
krunner = component_infos("org.kde.krunner.desktop")
print(f"KRunner's shortcuts: {krunner}")
notifications = Notifications()
first = Tidewick("tidewick-first.log")
told = wait_for("the notice", lambda: notifications.sent("Alt+Space is taken"), timeout=30)
check(told == 1, f"one notice \"Alt+Space is taken\" (sent {told})")
time.sleep(1)
screenshot("kde-alt-space-taken.png")
infos = component_infos("Tidewick")
print(f"kglobalaccel component Tidewick: {infos}")
ours = [info for info in infos or [] if info[0] == "toggle-window"]
check(bool(ours) and not any(ours[0][2]), f"kglobalaccel gives the shortcut no active key: {ours}")
check(not settings_windows(), f"no settings window: {settings_windows()}")
first.quit()

second = Tidewick("tidewick-second.log")
time.sleep(8)
check(notifications.sent("Alt+Space is taken") == 1, "no second notice at the next start")
check(not settings_windows(), f"no settings window at the next start: {settings_windows()}")
check("Alt+Space" not in second.output(), f"no line on standard error: {second.output()[-400:]!r}")
second.quit()
notifications.close()
finish()
