"""What the real-desktop scenarios share: the session bus, starting and quitting the installed tidewick, whether
its window shows, the tray item's title, the desktop's settings windows, the notifications sent, KDE's kglobalaccel
and GNOME Shell's own JavaScript.

Scenarios run inside a real-desktop session (scripts/realdesk.sh), as its user, from /src/checkout; each prints
what it saw and exits 0 when every check held."""

import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

APP_ID = "app.tidewick.Tidewick"
APP_PATH = "/app/tidewick/Tidewick"
OUT = os.environ.get("TIDEWICK_DESKTOP_OUT", "/tmp")
BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message, flush=True)
    if not condition:
        failures.append(message)
    return condition


def finish():
    """Exits with the scenario's status."""
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        sys.exit(1)
    print("all checks held", flush=True)
    sys.exit(0)


def wait_for(what, probe, timeout=30, every=0.3):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > end:
            if not value:
                print(f"(waited {timeout} s for {what})", flush=True)
            return value
        time.sleep(every)


def call(name, path, interface, method, args=None, reply=None, timeout_ms=5000):
    result = BUS.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                           Gio.DBusCallFlags.NO_AUTO_START, timeout_ms, None)
    return result.unpack() if result else ()


def owner_pid(name):
    try:
        return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
    except GLib.Error:
        return None


def tray_title():
    """The title of Tidewick's tray item, as the panel's StatusNotifierWatcher lists it; None without one."""
    watcher = "org.kde.StatusNotifierWatcher"
    me = owner_pid(APP_ID)
    items = call(watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (watcher, "RegisteredStatusNotifierItems")), "(v)")[0]
    for item in items:
        sender, _, path = item.partition("/")
        sender = sender.rstrip("@")
        if me and owner_pid(sender) == me:
            return call(sender, "/" + path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Title")), "(v)")[0]
    return None


def gsettings(*args):
    return subprocess.run(["gsettings", *args], capture_output=True, text=True, check=True).stdout.strip()


class Tidewick:
    """The installed tidewick started as from a terminal; its standard error goes to OUT/<log>."""

    def __init__(self, log, *args):
        self.log = os.path.join(OUT, log)
        with open(self.log, "w") as output:
            self.process = subprocess.Popen(["tidewick", *args], stdout=output, stderr=subprocess.STDOUT)
        if not wait_for("tidewick on the bus", lambda: owner_pid(APP_ID) == self.process.pid):
            raise SystemExit("FAIL: tidewick did not come up")

    def action(self, name):
        call(APP_ID, APP_PATH, "org.gtk.Actions", "Activate", GLib.Variant("(sava{sv})", (name, [], {})))

    def quit(self):
        self.action("quit")
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        # The portal closes the session once the program's bus connection has gone.
        wait_for("tidewick to leave the bus", lambda: owner_pid(APP_ID) is None, timeout=10)

    def output(self):
        with open(self.log, errors="replace") as log:
            return log.read()


def window_showing():
    """Whether Tidewick's main window is on screen, as AT-SPI reports it."""
    result = subprocess.run(["desktop-atspi", "tidewick", "--find", "Tidewick", "--role", "frame"],
                            capture_output=True, text=True)
    for line in result.stdout.splitlines():
        try:
            node = json.loads(line)
        except ValueError:
            continue
        if "showing" in node.get("states", []):
            return True
    return False


SETTINGS_PROGRAMS = ("kcmshell5", "systemsettings", "systemsettings5", "plasma-open-settings")


def settings_windows():
    """The desktop's settings programs running now, as "pid command line"."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                argv = cmdline.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0].decode(errors="replace")) in SETTINGS_PROGRAMS:
            found.append(f"{entry} {b' '.join(argv).decode(errors='replace').strip()}")
    return found


class Notifications:
    """Every notification sent on the session bus while this lives (through the bus's monitor interface): the
    freedesktop server's Notify and GLib's org.gtk.Notifications both."""

    def __init__(self):
        self.path = os.path.join(OUT, "notifications.monitor")
        self.output = open(self.path, "w")
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
             "type='method_call',interface='org.gtk.Notifications',member='AddNotification'"],
            stdout=self.output, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def sent(self, text):
        """How many notifications carried `text`."""
        with open(self.path, errors="replace") as monitored:
            calls = monitored.read().split("method call ")
        return sum(1 for c in calls if text in c)

    def close(self):
        self.monitor.terminate()
        self.monitor.wait()
        self.output.close()


def component_infos(component):
    """kglobalaccel's (shortcut, friendly name, active keys, default keys) of a component, or None without it."""
    path = "/component/" + "".join(c if c.isascii() and c.isalnum() else "_" for c in component)
    try:
        infos = call("org.kde.kglobalaccel", path, "org.kde.kglobalaccel.Component", "allShortcutInfos",
                     None, "(a(ssssssaiai))")[0]
    except GLib.Error:
        return None
    return [(i[0], i[1], list(i[6]), list(i[7])) for i in infos]


def invoke_shortcut(component, shortcut):
    """kglobalaccel's invokeShortcut, as Plasma runs a shortcut; False where the component is not there."""
    path = "/component/" + "".join(c if c.isascii() and c.isalnum() else "_" for c in component)
    try:
        call("org.kde.kglobalaccel", path, "org.kde.kglobalaccel.Component", "invokeShortcut",
             GLib.Variant("(s)", (shortcut,)))
        return True
    except GLib.Error as error:
        print(f"invokeShortcut {component}/{shortcut}: {error.message}", flush=True)
        return False


def shell(js):
    """What GNOME Shell makes of the JavaScript `js` (gnome-shell-eval): its JSON read, else its text."""
    out = subprocess.run(["gnome-shell-eval", js], capture_output=True, text=True)
    try:
        return json.loads(out.stdout)
    except ValueError:
        return out.stdout.strip()


def screenshot(name):
    path = os.path.join(OUT, name)
    subprocess.run(["desktop-screenshot", path], capture_output=True)
    print(f"screenshot: {path}", flush=True)
