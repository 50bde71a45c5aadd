"""A tray host for the tests: a StatusNotifierWatcher on the session bus, and a client that reads and clicks an
item's menu as a panel would.

The watcher answers on its own bus connection from a thread with its own main loop, so the test's blocking calls
never stall it. It must own its name before the program starts: the program looks for a watcher only then.
"""

import re
import threading

from gi.repository import Gio, GLib

from .bus import CALL_TIMEOUT_MS, BusService

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


class Watcher(BusService):
    """Owns org.kde.StatusNotifierWatcher and records the items that register, until their owner leaves."""

    bus_name = WATCHER_NAME
    what = "the watcher"

    def __init__(self, host_registered=True):
        """`host_registered`: what the watcher says of hosts (panels) until set_host_registered changes it."""
        super().__init__()
        self._lock = threading.Lock()
        self._items = []  # (bus name, object path, owner's unique name), in order of registration
        self._host_registered = host_registered

    def items(self):
        """The live registrations, oldest first, as (bus name, object path)."""
        with self._lock:
            return [(name, path) for name, path, _ in self._items]

    def registration_count(self):
        with self._lock:
            return self._registrations

    def host_questions(self):
        """How many times IsStatusNotifierHostRegistered was read."""
        with self._lock:
            return self._host_questions

    def set_host_registered(self, registered):
        """A panel registers with the watcher (True) or leaves it (False), and the watcher says so."""
        with self._lock:
            self._host_registered = registered
        self._emit("StatusNotifierHostRegistered" if registered else "StatusNotifierHostUnregistered", None)

    # The watcher's thread

    _registrations = 0
    _host_questions = 0

    def _export(self):
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self._connection.register_object(WATCHER_PATH, info, self._on_call, self._on_get_property, None)
        # Owners leaving are how registrations end.
        self._connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                          "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                                          self._on_owner_changed)

    def _emit(self, signal, parameters):
        self._connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME, signal, parameters)

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item may pass its object path (it is then on the caller's connection) or a bus name.
            if service.startswith("/"):
                name, item_path = sender, service
            else:
                name, item_path = service, DEFAULT_ITEM_PATH
            with self._lock:
                self._items = [i for i in self._items if (i[0], i[1]) != (name, item_path)]
                self._items.append((name, item_path, sender))
                self._registrations += 1
            invocation.return_value(None)
            self._emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (name + item_path,)))
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def _on_get_property(self, connection, sender, path, interface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [name + item_path for name, item_path in self.items()])
        if prop == "IsStatusNotifierHostRegistered":
            with self._lock:
                self._host_questions += 1
                return GLib.Variant("b", self._host_registered)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def _on_owner_changed(self, connection, sender, path, interface, signal, parameters):
        name, _old, new = parameters.unpack()
        if new:
            return
        with self._lock:
            gone = [i for i in self._items if name in (i[0], i[2])]
            self._items = [i for i in self._items if i not in gone]
        for item_name, item_path, _ in gone:
            self._emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (item_name + item_path,)))


class MenuEntry:
    """One dbusmenu item as a panel would draw it."""

    def __init__(self, node):
        self.id, self.props, children = node
        self.children = [MenuEntry(child) for child in children]

    @property
    def label(self):
        return self.props.get("label", "")

    @property
    def text(self):
        """The label as a panel draws it: "_" marks the next character as the mnemonic, "__" is one underscore."""
        return re.sub(r"_(.)", r"\1", self.label, flags=re.DOTALL)

    @property
    def separator(self):
        return self.props.get("type") == "separator"

    @property
    def enabled(self):
        return self.props.get("enabled", True)

    @property
    def visible(self):
        return self.props.get("visible", True)

    def shown(self):
        """The visible children, as a panel draws them."""
        return [child for child in self.children if child.visible]

    def describe(self):
        """The visible children as text: labels, "---" for separators."""
        return ["---" if child.separator else child.label for child in self.shown()]


class Item:
    """The program's tray item, seen through the bus as a panel sees it."""

    def __init__(self, name, path):
        self.name, self.path = name, path
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def _call(self, path, interface, method, parameters, reply_type):
        reply = self.bus.call_sync(self.name, path, interface, method, parameters,
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        return reply.unpack() if reply is not None else None

    def prop(self, name):
        return self._call(self.path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ITEM_INTERFACE, name)), "(v)")[0]

    def label(self):
        return self.prop("XAyatanaLabel")

    def menu_path(self):
        return self.prop("Menu")

    def layout(self, about_to_show=True):
        """The whole menu, read as a panel opening it does: AboutToShow on the root first, unless told not to."""
        menu = self.menu_path()
        if about_to_show:
            self._call(menu, MENU_INTERFACE, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
        _revision, root = self._call(menu, MENU_INTERFACE, "GetLayout",
                                     GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return MenuEntry(root)

    def about_to_show(self, entry_id):
        self._call(self.menu_path(), MENU_INTERFACE, "AboutToShow", GLib.Variant("(i)", (entry_id,)), "(b)")

    def open(self):
        """Opens the menu as a panel does: announces it, reads it, and says it is open."""
        menu = self.layout()
        self.event(0, "opened")
        return menu

    def event(self, entry_id, name):
        self._call(self.menu_path(), MENU_INTERFACE, "Event",
                   GLib.Variant("(isvu)", (entry_id, name, GLib.Variant("s", ""), 0)), None)

    def click(self, entry_id):
        self._call(self.menu_path(), MENU_INTERFACE, "Event",
                   GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("s", ""), 0)),
                   None)


def panel_listing(item):
    """The item as a panel shows it, as lines of text: its label, then the visible menu entries in order, each
    submenu indented under its entry, "----" for a separator, "[x]" or "[ ]" before a check item, and the further
    lines of a multi-line label indented by two."""
    return [item.label()] + list(_listing_lines(item.layout(), "  "))


def _listing_lines(menu, indent):
    for entry in menu.shown():
        if entry.separator:
            yield indent + "----"
            continue
        mark = ""
        if entry.props.get("toggle-type") == "checkmark":
            mark = "[x] " if entry.props.get("toggle-state") == 1 else "[ ] "
        first, *more = (mark + entry.text).split("\n")
        yield indent + first
        for line in more:
            yield indent + "  " + line
        yield from _listing_lines(entry, indent + "    ")
