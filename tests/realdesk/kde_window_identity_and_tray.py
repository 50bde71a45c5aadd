"""Scenario on KDE Plasma.

desktop: kde-wayland

Plasma finds Tidewick by its Wayland app id, "Keyboard Shortcut" opens as a dialog of Tidewick's window, task titles
with line breaks are one line in the tray's menu, and "Open Tidewick" and "Go" from the tray bring the window in
front of another program with the activation token Plasma hands the tray item.

KWin is read through its scripting: a script loaded over D-Bus reports its workspace's windows back to this test
over the session bus. The pictures (the title bar's icon, the menu, the chooser) go to $TIDEWICK_DESKTOP_OUT.
Exits 1 with the failures listed.
"""

import json
import os
import subprocess
import sys
import tempfile
import threading
import time

from gi.repository import Gio, GLib
from PIL import Image

APP_ID = "app.tidewick.Tidewick"
OUT = os.environ["TIDEWICK_DESKTOP_OUT"]
TRAY_ICON = (1722, 1058)  # Plasma's tray, at the bottom right; Tidewick's item is the only application item there
FIRST_TASK = (1648, 796)  # the menu's first task entry, under the header, as Plasma draws the menu on 1920x1080
GO_ENTRY = (1350, 796)
BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
PROBE = "app.tidewick.RealDesktopProbe"
failures = []
reports = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def serve_probe():
    node = Gio.DBusNodeInfo.new_for_xml(
        f"<node><interface name='{PROBE}'><method name='Report'><arg type='s' direction='in'/></method>"
        "</interface></node>")

    def called(_bus, _sender, _path, _iface, _method, params, invocation):
        reports.append(params.unpack()[0])
        invocation.return_value(None)

    BUS.register_object("/probe", node.interfaces[0], called, None, None)
    Gio.bus_own_name_on_connection(BUS, PROBE, Gio.BusNameOwnerFlags.NONE, None, None)
    threading.Thread(target=GLib.MainLoop().run, daemon=True).start()


def kwin(script_body):
    """Runs a KWin script whose `report(value)` comes back here; returns the value."""
    source = ("function report(value) { callDBus('%s', '/probe', '%s', 'Report', JSON.stringify(value)); }\n%s"
              % (PROBE, PROBE, script_body))
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as script:
        script.write(source)
    before = len(reports)
    call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript", ("ss", (script.name, script.name)))
    call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start")
    for _ in range(50):
        if len(reports) > before:
            break
        time.sleep(0.1)
    call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", ("s", (script.name,)))
    return json.loads(reports[-1]) if len(reports) > before else None


WINDOWS = """
report(workspace.clientList().map(function (c) {
  return {caption: c.caption, desktopFileName: String(c.desktopFileName), resourceClass: String(c.resourceClass),
          transientFor: c.transientFor ? c.transientFor.caption : null, active: c.active, pid: c.pid,
          geometry: [c.frameGeometry.x, c.frameGeometry.y, c.frameGeometry.width, c.frameGeometry.height]};
}));
"""


def call(name, path, iface, method, args=None, reply=None):
    variant = GLib.Variant(f"({args[0]})", args[1]) if args else None
    result = BUS.call_sync(name, path, iface, method, variant, GLib.VariantType(reply) if reply else None,
                           Gio.DBusCallFlags.NONE, 10000, None)
    return result.unpack() if result else None


def windows():
    return kwin(WINDOWS) or []


def window(caption):
    return next((w for w in windows() if w["caption"] == caption), None)


def wait_window(caption, condition=lambda w: True, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = window(caption)
        if found and condition(found):
            return found
        time.sleep(0.5)
    return window(caption)


def bring_forward(caption):
    kwin("var c = workspace.clientList().filter(function (c) { return c.caption == %s; })[0];"
         "if (c) workspace.activeClient = c; report(!!c);" % json.dumps(caption))


def desktop(*steps):
    subprocess.run(["desktop-input", *steps], check=True)


def screenshot(name):
    subprocess.run(["desktop-screenshot", os.path.join(OUT, name)], check=True, stdout=subprocess.DEVNULL)


MENU_PATH = "/org/ayatana/NotificationItem/app_tidewick_Tidewick/Menu"


def layout(item_name):
    return call(item_name, MENU_PATH, "com.canonical.dbusmenu", "GetLayout", ("iias", (0, -1, [])),
                "(u(ia{sv}av))")[1]


def entry_id(item_name, parent_matches, label):
    """The id of the entry labelled `label` under the first entry whose label `parent_matches`."""
    for parent in layout(item_name)[2]:
        if parent_matches(parent[1].get("label", "")):
            return next(child[0] for child in parent[2] if child[1].get("label") == label)
    return None


def menu_labels(item_name):
    """Every label of the tray item's exported menu, read over dbusmenu."""
    tree = layout(item_name)
    labels = []

    def walk(node):
        labels.append(node[1].get("label", ""))
        for child in node[2]:
            walk(child)

    walk(tree)
    return [label for label in labels if label]


OTHER_PROGRAM = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
w = Gtk.Window(title="Another program")
w.set_default_size(1500, 900)
w.connect("destroy", Gtk.main_quit)
w.show_all()
Gtk.main()
"""


def main():
    serve_probe()
    monitor = subprocess.Popen(["dbus-monitor", "--session", "interface='org.kde.StatusNotifierItem'"],
                               stdout=open(os.path.join(OUT, "item-calls.log"), "w"), stderr=subprocess.STDOUT)
    app = subprocess.Popen(["tidewick"], stdout=open(os.path.join(OUT, "tidewick-stdout.log"), "w"),
                           stderr=subprocess.STDOUT)
    main_window = wait_window("Tidewick")
    check(main_window is not None, "Tidewick's window is on screen")
    if main_window is None:
        return
    time.sleep(3)  # the tray item registers, the first tasks arrive

    # The icon by the app id: KWin ties the window to the desktop entry of that name, whose icon the title bar and
    # the task switcher show (with no entry of the app id's name, Wayland's generic icon). Plasma's task manager
    # finds the entry by the process as well. The title bar's corner is cut out of the screen for a look.
    check(main_window["desktopFileName"] == APP_ID, f"KWin's desktop file for the window: {main_window}")
    check(os.path.exists(f"/usr/share/applications/{APP_ID}.desktop"), "the desktop entry of that name is installed")
    screenshot("screen.png")
    x, y = main_window["geometry"][:2]
    Image.open(os.path.join(OUT, "screen.png")).crop((x, y, x + 240, y + 32)).save(os.path.join(OUT, "title-bar.png"))

    # "Keyboard Shortcut" (the application's action, as the menu and the notice ask for it).
    call(APP_ID, "/app/tidewick/Tidewick", "org.gtk.Actions", "Activate",
         ("sava{sv}", ("choose-hot-key", [], {})))
    chooser = wait_window("Keyboard Shortcut")
    check(chooser is not None, "the chooser opened")
    if chooser:
        check(chooser["transientFor"] == "Tidewick", f"the chooser belongs to Tidewick's window: {chooser}")
        check(chooser["desktopFileName"] == APP_ID, f"the chooser is Tidewick's too: {chooser['desktopFileName']}")
        centre = lambda g: (g[0] + g[2] / 2, g[1] + g[3] / 2)  # noqa: E731
        (cx, cy), (mx, my) = centre(chooser["geometry"]), centre(main_window["geometry"])
        check(abs(cx - mx) <= 8 and abs(cy - my) <= 8, f"the chooser is centred on the window: {(cx, cy)} {(mx, my)}")
        screenshot("chooser.png")
        desktop("key", "esc")
        time.sleep(1)

    # One line per task in the tray's menu: the demo's sample has a title with a line break.
    item = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                ("ss", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")), "(v)")[0]
    ours = [entry.split("/")[0] for entry in item if "app_tidewick_Tidewick" in entry]
    check(bool(ours), f"the tray lists Tidewick's item: {item}")
    if ours:
        labels = menu_labels(ours[0])
        broken = [label for label in labels if any(ch in label for ch in "\n\r\t\u2028\u2029\x85")]
        check(not broken, f"no menu label breaks its line: {broken}")

    # Another program in front; "Open Tidewick" from the tray brings Tidewick in front of it.
    other = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM])
    check(wait_window("Another program", lambda w: w["active"]) is not None, "another program is in front")
    desktop("move", str(TRAY_ICON[0]), str(TRAY_ICON[1]), "click", "sleep", "1200")
    screenshot("tray-menu.png")
    # From the bottom: Quit, Open at login, Refresh tasks, Open Tidewick.
    desktop("key", "up", "key", "up", "key", "up", "key", "up", "sleep", "300", "key", "return")
    shown = wait_window("Tidewick", lambda w: w["active"], timeout=10)
    check(shown is not None and shown["active"], f"\"Open Tidewick\" brought the window in front: {windows()}")

    # And "Go" on the first task, with the other program in front again.
    bring_forward("Another program")
    check(wait_window("Another program", lambda w: w["active"]) is not None, "the other program is in front again")
    desktop("move", str(TRAY_ICON[0]), str(TRAY_ICON[1]), "click", "sleep", "1200")
    # The pointer on the first task opens its submenu to the menu's left (the screen ends on its right); "Go" is its
    # first entry, level with the task. Where Plasma shows no submenu under the pointer, the click on "Go" is sent
    # as Plasma sends it (dbusmenu's "clicked" event), into the menu Plasma opened with its token.
    desktop("move", str(FIRST_TASK[0] - 20), str(FIRST_TASK[1]), "sleep", "100", "move", str(FIRST_TASK[0]),
            str(FIRST_TASK[1] + 1), "sleep", "100", "move", str(FIRST_TASK[0] + 4), str(FIRST_TASK[1]), "sleep", "1500")
    screenshot("task-submenu.png")
    desktop("move", str(GO_ENTRY[0]), str(GO_ENTRY[1]), "sleep", "500", "click", "sleep", "500")
    if not (window("Tidewick") or {}).get("active"):
        print("     the submenu did not open under the pointer: the click on Go is sent over dbusmenu", flush=True)
        go = entry_id(ours[0], lambda label: label.startswith("1. "), "Go: start it with Vesk")
        call(ours[0], MENU_PATH, "com.canonical.dbusmenu", "Event",
             ("isvu", (go, "clicked", GLib.Variant("s", ""), 0)))
        desktop("key", "esc")
    shown = wait_window("Tidewick", lambda w: w["active"], timeout=10)
    check(shown is not None and shown["active"], f"\"Go\" brought the window in front: {windows()}")
    screenshot("after-go.png")

    monitor.terminate()
    other.terminate()
    app.terminate()
    calls = open(os.path.join(OUT, "item-calls.log")).read()
    check("ProvideXdgActivationToken" in calls, "Plasma handed the item activation tokens")


if __name__ == "__main__":
    main()
    sys.exit(1 if failures else 0)
