"""A dock for the tests: it listens on the session bus for com.canonical.Unity.LauncherEntry updates, as docks and
task managers that show counts do, and asks an entry what it shows."""

import threading

from gi.repository import Gio, GLib

from .bus import CALL_TIMEOUT_MS, BusService

INTERFACE = "com.canonical.Unity.LauncherEntry"


class Update:
    """One Update signal: who sent it from where, the application it names, its properties and their D-Bus types
    ("x" for int64, "b" for a boolean)."""

    def __init__(self, sender, path, app_uri, properties, types):
        self.sender, self.path, self.app_uri, self.properties, self.types = sender, path, app_uri, properties, types

    def count(self):
        """(count, count-visible) as sent."""
        return self.properties.get("count"), self.properties.get("count-visible")

    def __repr__(self):
        return f"Update({self.app_uri!r}, {self.properties!r} from {self.sender} {self.path})"


class Dock(BusService):
    """Records every LauncherEntry update on the bus, from any sender and object path, as docks listen."""

    bus_name = "test.tidewick.Dock"
    what = "the dock"

    def __init__(self):
        super().__init__()
        self._lock = threading.Lock()
        self._updates = []

    def updates(self, sender=None):
        """The updates received so far, oldest first; only `sender`'s when given (a unique bus name)."""
        with self._lock:
            return [u for u in self._updates if sender is None or u.sender == sender]

    def _export(self):
        self._connection.signal_subscribe(None, INTERFACE, "Update", None, None, Gio.DBusSignalFlags.NONE,
                                          self._on_update)

    def _on_update(self, connection, sender, path, interface, signal, parameters):
        app_uri, properties = parameters.unpack()
        with self._lock:
            self._updates.append(Update(sender, path, app_uri, properties, _types(parameters)))


def query(sender, path):
    """What the entry at (sender, path) answers: (app URI, properties, their D-Bus types)."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(sender, path, INTERFACE, "Query", None, GLib.VariantType("(sa{sv})"),
                          Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
    app_uri, properties = reply.unpack()
    return app_uri, properties, _types(reply)


def _types(pair):
    """The D-Bus types of the properties in an (app URI, properties) pair."""
    properties = pair.get_child_value(1)
    return {key: properties.lookup_value(key, None).get_type_string() for key in properties.unpack()}
