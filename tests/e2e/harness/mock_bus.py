"""Stand-ins from python3-dbusmock: a private system bus (what DBUS_SYSTEM_BUS_ADDRESS points the program at) with
logind and NetworkManager on it (SleepAndNetwork: both, with a signed-in session on their bus), and a notification
server on the session bus. Each mock runs in a process of its
own; the test drives it through dbusmock's control interface (org.freedesktop.DBus.Mock): emitting signals,
changing state, reading the calls it received."""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

from gi.repository import Gio, GLib

from .checks import wait_for
from .session import Session

MOCK_INTERFACE = "org.freedesktop.DBus.Mock"
CALL_TIMEOUT_MS = 10000

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# NetworkManager's global states: 20 is disconnected, 70 connected with full connectivity.
# The services' bus names and object paths.
LOGIN1 = ("org.freedesktop.login1", "/org/freedesktop/login1")
LOGIN1_MANAGER = "org.freedesktop.login1.Manager"
NETWORK_MANAGER = ("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager")
NOTIFICATIONS = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
NM_DISCONNECTED = 20
NM_CONNECTED_GLOBAL = 70


def _connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


class SystemBus:
    """A bus daemon of its own, configured as a system bus, for as long as the `with` lasts. `address` is what goes
    into DBUS_SYSTEM_BUS_ADDRESS."""

    def __enter__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="tidewick-system-bus-")
        config = Path(self._folder.name) / "system.conf"
        config.write_text(SYSTEM_BUS_CONFIG.replace("{folder}", self._folder.name))
        self._daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self._daemon.stdout.readline().strip()
        if not self.address:
            self._daemon.kill()
            raise RuntimeError("the system bus did not start")
        return self

    def __exit__(self, *exc):
        self._daemon.terminate()
        try:
            self._daemon.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._daemon.kill()
            self._daemon.wait()
        self._folder.cleanup()
        return False


class Mock:
    """One dbusmock template in a process of its own, on the session bus or on `system_bus` (a SystemBus)."""

    def __init__(self, template, bus_name, path, system_bus=None, parameters=None, log=None):
        self.template = template
        self.bus_name = bus_name
        self.path = path
        self.system_bus = system_bus
        self.parameters = parameters or {}
        self.log = log

    def __enter__(self):
        env = dict(os.environ)
        if self.system_bus:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus.address
            address = self.system_bus.address
        else:
            address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        argv = [sys.executable, "-m", "dbusmock", "--system" if self.system_bus else "--session",
                "--template", self.template]
        if self.parameters:
            argv += ["--parameters", json.dumps(self.parameters)]
        output = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self._process = subprocess.Popen(argv, env=env, stdout=output, stderr=subprocess.STDOUT)
        self._connection = _connect(address)
        wait_for(f"the {self.template} stand-in", self._has_owner, process=self._process)
        return self

    def __exit__(self, *exc):
        self._process.terminate()
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._connection.close_sync(None)
        return False

    def _has_owner(self):
        reply = self._connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                           "NameHasOwner", GLib.Variant("(s)", (self.bus_name,)),
                                           GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        return reply.unpack()[0]

    def call(self, method, signature="", args=(), interface=MOCK_INTERFACE):
        """Calls a method of the mock (its control interface by default) and returns the unpacked answer."""
        parameters = GLib.Variant(f"({signature})", tuple(args)) if signature else None
        reply = self._connection.call_sync(self.bus_name, self.path, interface, method, parameters, None,
                                           Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        return reply.unpack() if reply is not None else None

    def emit(self, interface, name, signature, args):
        """Has the mock emit a signal from its object, as the real service would."""
        # Basic types only: each character of the signature is one argument's type.
        self.call("EmitSignal", "sssav", (interface, name, signature,
                                          [GLib.Variant(kind, value) for kind, value in zip(signature, args)]))

    def method_calls(self, method):
        """The arguments of every call of `method` the mock received, in order."""
        return [list(arguments) for _, arguments in self.call("GetMethodCalls", "s", (method,))[0]]


def notification_server(log=None):
    """A notification server on the session bus that offers actions, as desktops' do."""
    return Mock("notification_daemon", *NOTIFICATIONS, parameters={"capabilities": "actions body"}, log=log)


class SleepAndNetwork:
    """logind and NetworkManager stand-ins on a private system bus, and a signed-in session pointed at it (`Session`'s
    arguments as given, its environment joined to the bus's address), ready once the session's first refresh is
    made."""

    def __init__(self, extra_env=None, **session_args):
        self.extra_env = extra_env or {}
        self.session_args = session_args

    def __enter__(self):
        self.bus = SystemBus().__enter__()
        try:
            self.logind = Mock("logind", *LOGIN1, system_bus=self.bus).__enter__()
            self.network = Mock("networkmanager", *NETWORK_MANAGER, system_bus=self.bus).__enter__()
            self.session = Session(home_query="e2e=signin",
                                   extra_env={"DBUS_SYSTEM_BUS_ADDRESS": self.bus.address, **self.extra_env},
                                   **self.session_args).__enter__()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        wait_for("the first refresh of the signed-in session", self.session.program_refreshes, timeout=60)
        return self

    def __exit__(self, *exc):
        for part in ("session", "network", "logind"):
            if hasattr(self, part):
                getattr(self, part).__exit__(*exc)
        self.bus.__exit__(*exc)
        return False

    def sleep(self, sleeping):
        self.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [sleeping])

    def network_state(self, state):
        self.network.call("SetGlobalConnectionState", "u", (state,))
