"""A file manager for the tests: org.freedesktop.FileManager1 on the session bus, recording what it is asked to
show (ShowItems, ShowFolders), as Nautilus, Dolphin and Thunar offer it."""

import threading

from gi.repository import Gio, GLib

from .bus import BusService

FILE_MANAGER_XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>
"""


class FileManager(BusService):
    bus_name = "org.freedesktop.FileManager1"
    what = "the file manager"

    def __init__(self):
        super().__init__()
        self._lock = threading.Lock()
        self._calls = []

    def calls(self):
        """(method, uris) of every call so far, oldest first."""
        with self._lock:
            return list(self._calls)

    def _export(self):
        info = Gio.DBusNodeInfo.new_for_xml(FILE_MANAGER_XML).interfaces[0]
        self._connection.register_object("/org/freedesktop/FileManager1", info, self._on_call, None, None)

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        uris, _startup_id = parameters.unpack()
        with self._lock:
            self._calls.append((method, list(uris)))
        invocation.return_value(None)
