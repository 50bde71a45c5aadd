"""The accessibility bus (AT-SPI) for a test file's sessions, and the program's window as a screen reader reads it:
its menu bar, menus and entries with their names, roles and states.

The bus serves every session of the file: start it before the first program (run(..., AccessibilityBus())), and
give the sessions `with_accessibility` as their prepare step, so that the program reports to it (the sessions
turn the toolkit's accessibility bridge off otherwise). Needs python3-pyatspi and at-spi2-core.
"""

import os
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

from gi.repository import Gio, GLib

from .checks import check, wait_for

LAUNCHER = Path("/usr/libexec/at-spi-bus-launcher")
BUS_NAME = "org.a11y.Bus"
pyatspi = None  # imported once the bus is up: the library looks for the bus as it loads


class AccessibilityBus:
    """Starts the AT-SPI bus launcher on the session bus (the registry daemon starts on the accessibility bus as
    soon as a program or a reader asks for it) and stops it with everything it started."""

    def __enter__(self):
        check(LAUNCHER.exists(), f"{LAUNCHER} is missing (Debian's at-spi2-core)")
        environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        # The launcher's socket goes in $XDG_RUNTIME_DIR/at-spi/ (~/.cache/at-spi/ without one): a folder of its
        # own, or two test runs at once on one machine would take each other's bus.
        self._runtime = tempfile.mkdtemp(prefix="tidewick-atspi-")
        environment["XDG_RUNTIME_DIR"] = self._runtime
        self._process = subprocess.Popen([str(LAUNCHER), "--launch-immediately"], env=environment,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, start_new_session=True)
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        wait_for("the accessibility bus", lambda: _has_owner(bus, BUS_NAME))
        global pyatspi
        import pyatspi
        return self

    def __exit__(self, *exc):
        try:
            os.killpg(self._process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self._process.wait(10)
        shutil.rmtree(self._runtime, ignore_errors=True)
        return False


def _has_owner(bus, name):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def with_accessibility(session):
    """A session's prepare step: the program it starts reports to the accessibility bus."""
    session.env.pop("NO_AT_BRIDGE", None)


class Item:
    """One entry of a menu (or a menu of the menu bar), read afresh."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def name(self):
        return self.accessible.name

    @property
    def role(self):
        return self.accessible.getRole()

    def has(self, state):
        return self.accessible.getState().contains(state)

    @property
    def kind(self):
        """What a screen reader calls it: "menu" (it opens a menu), "check menu item", "menu item", "separator",
        or the role's name for anything else."""
        return self.accessible.getRoleName()

    @property
    def separator(self):
        return self.role == pyatspi.ROLE_SEPARATOR

    @property
    def checkable(self):
        return self.role == pyatspi.ROLE_CHECK_MENU_ITEM

    @property
    def checked(self):
        return self.has(pyatspi.STATE_CHECKED)

    @property
    def enabled(self):
        return self.has(pyatspi.STATE_SENSITIVE)

    @property
    def selected(self):
        return self.has(pyatspi.STATE_SELECTED)

    def children(self):
        return [Item(self.accessible.getChildAtIndex(k)) for k in range(self.accessible.getChildCount())]

    def child(self, name):
        found = [child for child in self.children() if child.name == name]
        check(found, f"no entry {name!r} in {[child.name for child in self.children()]}")
        return found[0]

    def walk(self):
        """Every entry below this one, depth first."""
        for child in self.children():
            yield child
            yield from child.walk()

    def listing(self, indent="  "):
        """The entries below as text, in the form sni_watcher.panel_listing gives a tray menu: submenus indented
        under their entry, "----" for a separator, "[x]" or "[ ]" before a check item, the further lines of a
        multi-line name indented by two."""
        lines = []
        for child in self.children():
            if child.separator:
                lines.append(indent + "----")
                continue
            mark = ("[x] " if child.checked else "[ ] ") if child.checkable else ""
            first, *more = (mark + child.name).split("\n")
            lines.append(indent + first)
            lines += [indent + "  " + line for line in more]
            lines += child.listing(indent + "    ")
        return lines

    def do(self):
        """Chooses the entry as a screen reader's user does (its first action, "click")."""
        self.accessible.queryAction().doAction(0)


def afresh(read):
    """`read` made safe to retry: None while the program replaces what it reads (GTK rebuilds a menu as it opens or
    closes, and an accessible read a moment before is gone), so that a wait reads again."""
    def reading(*args):
        try:
            return read(*args)
        except GLib.Error:
            return None

    return reading


def application(pid):
    """The program's accessible application, once it has reported to the bus."""
    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clearCache()
        for k in range(desktop.getChildCount()):
            app = desktop.getChildAtIndex(k)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:  # an application that left meanwhile
                continue
        return None

    return wait_for("the program on the accessibility bus", found, timeout=30)


def menu_bar(pid, window_name="Tidewick"):
    """The menu bar of the program's window, read afresh."""
    def found():
        app = application(pid)
        app.clearCache()
        for k in range(app.getChildCount()):
            frame = app.getChildAtIndex(k)
            if frame is None or frame.name != window_name:
                continue
            bar = _first(frame, pyatspi.ROLE_MENU_BAR)
            if bar is not None:
                return Item(bar)
        return None

    return wait_for("the window's menu bar", found)


def _first(accessible, role):
    for k in range(accessible.getChildCount()):
        child = accessible.getChildAtIndex(k)
        if child is None:
            continue
        if child.getRole() == role:
            return child
        below = _first(child, role)
        if below is not None:
            return below
    return None


@afresh
def menu_titles(pid):
    return [menu.name for menu in menu_bar(pid).children()]
