"""A Settings portal for the tests: org.freedesktop.portal.Desktop on the session bus with only the
org.freedesktop.portal.Settings interface, holding the appearance's colour scheme.

`read_one=False` makes it the portal of Debian 12 (xdg-desktop-portal 1.16, interface version 1): no ReadOne, and
Read answers the value wrapped in one more variant. Like the other stand-ins it serves from a thread of its own and
owns its name before the program starts.
"""

import threading

from gi.repository import Gio, GLib

from .bus import BusService
from .portal import PORTAL_NAME, PORTAL_PATH

SETTINGS_INTERFACE = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
COLOR_SCHEME = "color-scheme"

SETTINGS_XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/><arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    {read_one}
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

READ_ONE_XML = """<method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>"""


class SettingsPortal(BusService):
    """Owns org.freedesktop.portal.Desktop and answers the colour scheme (a number, or None for no such setting);
    `change` sets it and signals the change. `reads` lists the methods called, in order."""

    bus_name = PORTAL_NAME
    what = "the Settings portal"

    def __init__(self, color_scheme, read_one=True):
        super().__init__()
        self._lock = threading.Lock()
        self.color_scheme = color_scheme
        self.read_one = read_one
        self.reads = []

    def read_log(self):
        with self._lock:
            return list(self.reads)

    def change(self, color_scheme):
        """Sets the colour scheme and emits SettingChanged, as the desktop does when the user switches style."""
        done = threading.Event()

        def emit():
            with self._lock:
                self.color_scheme = color_scheme
            self._connection.emit_signal(None, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                                         GLib.Variant("(ssv)", (APPEARANCE, COLOR_SCHEME,
                                                                GLib.Variant("u", color_scheme))))
            self._connection.flush_sync(None)
            done.set()

        self._context.invoke_full(GLib.PRIORITY_DEFAULT, emit)
        if not done.wait(10):
            raise RuntimeError("the portal did not emit")

    # The portal's thread

    def _export(self):
        xml = SETTINGS_XML.replace("{read_one}", READ_ONE_XML if self.read_one else "")
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        self._connection.register_object(PORTAL_PATH, info, self._on_call, self._on_get_property, None)

    def _on_get_property(self, connection, sender, path, interface, prop):
        return GLib.Variant("u", 2 if self.read_one else 1) if prop == "version" else None

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        with self._lock:
            self.reads.append(method)
            value = self.color_scheme
        if method == "ReadAll":
            settings = {APPEARANCE: {COLOR_SCHEME: GLib.Variant("u", value)}} if value is not None else {}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (settings,)))
            return
        namespace, key = parameters.unpack()
        if (namespace, key) != (APPEARANCE, COLOR_SCHEME) or value is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return
        answer = GLib.Variant("u", value)
        if method == "Read":
            answer = GLib.Variant("v", answer)  # version 1 wraps the value once more
        invocation.return_value(GLib.Variant("(v)", (answer,)))
