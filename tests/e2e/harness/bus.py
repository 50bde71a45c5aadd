"""The session bus for the tests: who owns a name, and D-Bus services of their own, each served from a thread with
its own main loop and bus connection, so that the test's blocking calls never stall it. A service owns its name
before `with` returns: programs look for it as they start."""

import threading

from gi.repository import Gio, GLib

CALL_TIMEOUT_MS = 10000


def owner_pid(name):
    """The process that owns a bus name on the session bus, or nothing once it has gone."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), GLib.VariantType("(u)"),
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    except GLib.Error:
        return None


class BusService:
    """Subclasses set `bus_name` and `what` (for messages) and export their objects in `_export`."""

    bus_name = None
    what = "the service"

    def __init__(self):
        self._ready = threading.Event()
        self._error = None
        self._loop = None
        self._thread = None

    def __enter__(self):
        self._thread = threading.Thread(target=self._serve, name=self.what, daemon=True)
        self._thread.start()
        if not self._ready.wait(20):
            raise RuntimeError(f"{self.what} did not start")
        if self._error:
            raise RuntimeError(f"{self.what} did not start: {self._error}")
        return self

    def __exit__(self, *exc):
        if self._loop is not None:
            self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(10)
        return False

    def _export(self):
        """Registers the service's objects on `self._connection`; runs on the service's thread."""
        raise NotImplementedError

    def _serve(self):
        self._context = GLib.MainContext.new()
        self._context.push_thread_default()
        try:
            address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
            self._connection = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            self._export()
            reply = self._connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "RequestName",
                                               GLib.Variant("(su)", (self.bus_name, 4)),  # do not queue
                                               GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS,
                                               None)
            if reply.unpack()[0] != 1:  # not the primary owner
                raise RuntimeError(f"{self.bus_name} is taken")
            self._loop = GLib.MainLoop.new(self._context, False)
        except Exception as error:  # reported to the starting thread
            self._error = error
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()
        self._connection.close_sync(None)
        self._context.pop_thread_default()
