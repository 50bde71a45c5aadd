"""A desktop portal for the tests: org.freedesktop.portal.Desktop on the session bus with the GlobalShortcuts
interface, answering through Request objects as the real portal does, and emitting Activated when the test asks.
It behaves as the interface's documentation says, or (`kde=True`) as KDE Plasma 5.27's portal does; beside it,
KGlobalAccel stands in for KDE's shortcut service, which that portal hands the shortcuts to.

Like the tray host it serves from a thread with its own main loop and bus connection, and must own its name before
the program starts. Interfaces it does not implement answer with an error at once, so nothing waits on them.
"""

import threading
import time
import zlib

from gi.repository import Gio, GLib

from .bus import BusService

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS_INTERFACE = "org.freedesktop.portal.GlobalShortcuts"

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/><arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/><arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <method name="ConfigureShortcuts">
      <arg type="o" name="session_handle" direction="in"/><arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="session_handle" direction="in"/><arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/><arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/><arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o" name="session_handle"/><arg type="a(sa{sv})" name="shortcuts"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

REQUEST_XML = """
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response"><arg type="u" name="response"/><arg type="a{sv}" name="results"/></signal>
  </interface>
</node>
"""

SESSION_XML = """
<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}" name="details"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

REGISTRY_XML = """
<node>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register">
      <arg type="s" name="app_id" direction="in"/><arg type="a{sv}" name="options" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

KGLOBALACCEL_NAME = "org.kde.kglobalaccel"
COMPONENT_XML = """
<node>
  <interface name="org.kde.kglobalaccel.Component">
    <method name="allShortcutInfos"><arg type="a(ssssssaiai)" direction="out"/></method>
    <method name="shortcutNames"><arg type="as" direction="out"/></method>
    <method name="invokeShortcut"><arg type="s" name="shortcutName" direction="in"/></method>
    <property name="uniqueName" type="s" access="read"/>
  </interface>
</node>
"""

KGLOBALACCEL_XML = """
<node>
  <interface name="org.kde.KGlobalAccel">
    <method name="allComponents"><arg type="ao" direction="out"/></method>
    <method name="unregister">
      <arg type="s" name="componentUnique" direction="in"/><arg type="s" name="shortcutUnique" direction="in"/>
      <arg type="b" direction="out"/>
    </method>
  </interface>
</node>
"""

# The real portal answers after the method has returned (often after a dialog); so does this one.
RESPONSE_DELAY_MS = 50


def sender_element(sender):
    """":1.42" → "1_42", as the portal builds request and session paths."""
    return sender[1:].replace(".", "_")


def component_path(component):
    """kglobalaccel's object path for a component: every character but an ASCII letter or digit becomes "_"."""
    return "/component/" + "".join(c if c.isascii() and c.isalnum() else "_" for c in component)


# Qt's key codes, as kglobalaccel keeps keys: modifier bits over the key's code.
QT_MODIFIERS = {"SHIFT": 0x02000000, "CTRL": 0x04000000, "ALT": 0x08000000, "LOGO": 0x10000000}
QT_KEYS = {"space": 0x20, "Escape": 0x01000000, "Tab": 0x01000001, "BackSpace": 0x01000003, "Return": 0x01000004,
           "Insert": 0x01000006, "Delete": 0x01000007, "Print": 0x01000009, "Home": 0x01000010, "End": 0x01000011,
           "Left": 0x01000012, "Up": 0x01000013, "Right": 0x01000014, "Down": 0x01000015, "Page_Up": 0x01000016,
           "Page_Down": 0x01000017}


def key_code(trigger):
    """A trigger as the portal is given it ("CTRL+ALT+space", "LOGO+k") in Qt's key code, as kglobalaccel keeps
    it; a key this stand-in does not know is an error of the test's."""
    *modifiers, key = trigger.split("+")
    code = sum(QT_MODIFIERS[modifier.upper()] for modifier in modifiers)
    if len(key) == 1 and key.isascii() and key.isalnum():
        return code | ord(key.upper())
    if key[:1] == "F" and key[1:].isdigit() and 1 <= int(key[1:]) <= 35:
        return code | (0x01000030 + int(key[1:]) - 1)
    return code | QT_KEYS[key]


class KGlobalAccel(BusService):
    """Owns org.kde.kglobalaccel: components of shortcuts with their active and default keys, as KDE's service keeps
    them. `shortcuts` are the desktop's own, there from the start: (component, its friendly name, shortcut id, its
    friendly name, trigger), as KRUNNER. A shortcut registered with a trigger in `held` or of those (another
    program's key) gets no active key; one registered again keeps the keys it was first given, as KDE keeps a key
    the user may have changed, until `unregister` drops it."""

    bus_name = KGLOBALACCEL_NAME
    what = "kglobalaccel"

    def __init__(self, held=(), shortcuts=()):
        super().__init__()
        self.held = {trigger.lower() for trigger in held} | {trigger.lower() for *_, trigger in shortcuts}
        self._lock = threading.Lock()
        self.components = {}  # component → {shortcut id: (description, active keys, default keys)}
        self.friendly_names = {}  # component → its friendly name, where it is not the component's own
        for component, friendly_name, shortcut_id, description, trigger in shortcuts:
            self.friendly_names[component] = friendly_name
            keys = [key_code(trigger)]
            self.components.setdefault(component, {})[shortcut_id] = (description, keys, keys)
        self.unregistered = []  # (component, shortcut id) of every unregister call, in order

    def register(self, component, shortcut_id, description, trigger):
        """Called from the portal's thread, as the portal's KGlobalAccel::setShortcut with autoloading."""
        default = [key_code(trigger)] if trigger else [0]
        active = [0] if not trigger or trigger.lower() in self.held else default
        with self._lock:
            new_component = component not in self.components
            shortcuts = self.components.setdefault(component, {})
            shortcuts.setdefault(shortcut_id, (description, active, default))
        if new_component:
            done = threading.Event()

            def export():
                self._connection.register_object(component_path(component), self._component_info,
                                                 self._on_component_call, self._on_get_property, None)
                done.set()
                return False

            self._context.invoke_full(GLib.PRIORITY_DEFAULT, export)
            if not done.wait(10):
                raise RuntimeError("kglobalaccel did not export the component")

    def active_keys(self, component, shortcut_id):
        with self._lock:
            return list(self.components.get(component, {}).get(shortcut_id, (None, [], []))[1])

    def _export(self):
        self._component_info = Gio.DBusNodeInfo.new_for_xml(COMPONENT_XML).interfaces[0]
        info = Gio.DBusNodeInfo.new_for_xml(KGLOBALACCEL_XML).interfaces[0]
        self._connection.register_object("/kglobalaccel", info, self._on_call, None, None)
        with self._lock:
            components = list(self.components)
        for component in components:
            self._connection.register_object(component_path(component), self._component_info,
                                             self._on_component_call, self._on_get_property, None)

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "allComponents":
            with self._lock:
                paths = [component_path(component) for component in self.components]
            invocation.return_value(GLib.Variant("(ao)", (paths,)))
            return
        component, shortcut_id = parameters.unpack()
        with self._lock:
            self.unregistered.append((component, shortcut_id))
            dropped = self.components.get(component, {}).pop(shortcut_id, None) is not None
        invocation.return_value(GLib.Variant("(b)", (dropped,)))

    def _component_of(self, path):
        with self._lock:
            return next((name for name in self.components if component_path(name) == path), None)

    def _on_get_property(self, connection, sender, path, interface, prop):
        return GLib.Variant("s", self._component_of(path) or "") if prop == "uniqueName" else None

    def _on_component_call(self, connection, sender, path, interface, method, parameters, invocation):
        component = self._component_of(path)
        with self._lock:
            shortcuts = dict(self.components.get(component, {}))
        if method == "allShortcutInfos":
            friendly_name = self.friendly_names.get(component, component)
            infos = [(shortcut_id, description, component, friendly_name, "default", "Default Context", active,
                      default) for shortcut_id, (description, active, default) in shortcuts.items()]
            invocation.return_value(GLib.Variant("(a(ssssssaiai))", (infos,)))
        elif method == "shortcutNames":
            invocation.return_value(GLib.Variant("(as)", (list(shortcuts),)))
        else:
            invocation.return_value(None)


# KRunner's key as Plasma 5.27 ships it.
KRUNNER = ("org.kde.krunner.desktop", "KRunner", "_launch", "Activate KRunner", "ALT+space")


class Portal(BusService):
    """Owns org.freedesktop.portal.Desktop. Records sessions and bound shortcuts; `activate` presses a shortcut."""

    bus_name = PORTAL_NAME
    what = "the portal"

    def __init__(self, version=1, kde=False, kglobalaccel=None, registry=False):
        """`version` is the interface version it claims: 2 and later offer ConfigureShortcuts, which it records.

        `kde`: as KDE Plasma 5.27's portal, it takes the shortcuts only from CreateSession's `shortcuts` option,
        hands them to `kglobalaccel` (a KGlobalAccel) under the application's id or else the session's token, and
        answers BindShortcuts with the session's shortcuts, ignoring those given, opening its settings dialog each
        time (counted in `dialogs`). `registry`: it offers the host registry (org.freedesktop.host.portal.Registry)."""
        super().__init__()
        self.version = version
        self.kde = kde
        self.kglobalaccel = kglobalaccel
        self.registry = registry
        self._lock = threading.Lock()
        self.calls = []  # (method, sender, options as a dict), in order
        self.sessions = {}  # session path → sender
        self.bound = {}  # session path → [(shortcut id, properties as a dict)]
        self.answered = []  # (method, receiver) of every Response sent and flushed, in order
        self.registered = {}  # sender → the application id it registered
        self.dialogs = 0
        self._session_objects = {}  # session path → its registration
        self._serial = 0

    def bindings(self):
        """Every bound shortcut as (session path, owner's unique name, id, properties)."""
        with self._lock:
            return [(path, self.sessions.get(path), shortcut_id, props)
                    for path, shortcuts in self.bound.items() for shortcut_id, props in shortcuts]

    def call_log(self):
        with self._lock:
            return list(self.calls)

    def answers(self):
        """(method, receiver) of every call whose Response has gone out to the bus: a call of the receiver's made
        after this reaches it behind the Response."""
        with self._lock:
            return list(self.answered)

    def activate(self, session, shortcut_id, token=None, repeats=0):
        """Presses and releases a shortcut of `session`, as the desktop does when the user types its trigger;
        `repeats` more Activated signals come before the release, as a desktop may send while the key is held."""
        options = {"activation_token": GLib.Variant("s", token)} if token else {}
        stamp = int(time.monotonic() * 1000)
        done = threading.Event()

        def emit():
            destination = self.sessions.get(session)
            for signal in ["Activated"] * (1 + repeats) + ["Deactivated"]:
                self._connection.emit_signal(destination, PORTAL_PATH, SHORTCUTS_INTERFACE, signal,
                                             GLib.Variant("(osta{sv})", (session, shortcut_id, stamp, options)))
            self._connection.flush_sync(None)
            done.set()

        self._context.invoke_full(GLib.PRIORITY_DEFAULT, emit)
        if not done.wait(10):
            raise RuntimeError("the portal did not emit")

    # The portal's thread

    def _export(self):
        self._request_info = Gio.DBusNodeInfo.new_for_xml(REQUEST_XML).interfaces[0]
        self._session_info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML).interfaces[0]
        info = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML).interfaces[0]
        self._connection.register_object(PORTAL_PATH, info, self._on_call, self._on_get_property, None)
        if self.registry:
            registry = Gio.DBusNodeInfo.new_for_xml(REGISTRY_XML).interfaces[0]
            self._connection.register_object(PORTAL_PATH, registry, self._on_registry_call, self._on_get_property,
                                             None)

    def _on_get_property(self, connection, sender, path, interface, prop):
        if prop == "version":
            return GLib.Variant("u", self.version)
        return None

    def _on_registry_call(self, connection, sender, path, interface, method, parameters, invocation):
        app_id, options = parameters.unpack()
        with self._lock:
            self.calls.append((method, sender, {"app_id": app_id, **options}))
            if sender in self.registered:
                invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "already registered")
                return
            self.registered[sender] = app_id
        invocation.return_value(None)

    def _take_shortcuts(self, sender, session, shortcuts):
        """KDE's CreateSession: the shortcuts become the session's, and kglobalaccel's."""
        token = session.rsplit("/", 1)[-1]
        with self._lock:
            self.bound[session] = list(shortcuts)
            component = self.registered.get(sender) or token
        if self.kglobalaccel:
            for shortcut_id, props in shortcuts:
                if props.get("description") and shortcut_id:
                    self.kglobalaccel.register(component, shortcut_id, props["description"],
                                               props.get("preferred_trigger", ""))

    def _request(self, sender, options):
        """Exports the Request object for a call and returns its path, made from the caller's handle_token."""
        with self._lock:
            self._serial += 1
            token = options.get("handle_token") or f"portal{self._serial}"
        path = f"{PORTAL_PATH}/request/{sender_element(sender)}/{token}"
        registration = self._connection.register_object(path, self._request_info, self._on_request_call, None,
                                                        None)
        return path, registration

    def _respond(self, method, sender, path, registration, code, results):
        def send(*_):
            self._connection.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                         GLib.Variant("(ua{sv})", (code, results)))
            self._connection.unregister_object(registration)
            self._connection.flush_sync(None)
            with self._lock:
                self.answered.append((method, sender))
            return False

        source = GLib.timeout_source_new(RESPONSE_DELAY_MS)
        source.set_callback(send)
        source.attach(self._context)

    def _on_request_call(self, connection, sender, path, interface, method, parameters, invocation):
        invocation.return_value(None)

    def _on_session_call(self, connection, sender, path, interface, method, parameters, invocation):
        with self._lock:
            self.sessions.pop(path, None)
            self.bound.pop(path, None)
            registration = self._session_objects.pop(path, None)
        if registration is not None:
            connection.unregister_object(registration)
        invocation.return_value(None)

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "CreateSession":
            options = parameters.unpack()[0]
            with self._lock:
                self.calls.append((method, sender, options))
            request, registration = self._request(sender, options)
            token = options.get("session_handle_token") or "session"
            session = f"{PORTAL_PATH}/session/{sender_element(sender)}/{token}"
            with self._lock:
                taken = session in self.sessions
            if taken:
                connection.unregister_object(registration)
                invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "the session exists")
                return
            registration_id = connection.register_object(session, self._session_info, self._on_session_call, None,
                                                         None)
            with self._lock:
                self.sessions[session] = sender
                self._session_objects[session] = registration_id
            if self.kde:
                self._take_shortcuts(sender, session, options.get("shortcuts", []))
            invocation.return_value(GLib.Variant("(o)", (request,)))
            # The real portal hands the session back as a string.
            results = {"session_handle": GLib.Variant("s", session)}
            self._respond(method, sender, request, registration, 0, results)
        elif method in ("BindShortcuts", "ListShortcuts"):
            unpacked = parameters.unpack()
            session, options = unpacked[0], unpacked[-1]
            with self._lock:
                self.calls.append((method, sender, options))
                known = self.sessions.get(session) == sender
                if known and method == "BindShortcuts" and self.kde:
                    self.dialogs += 1  # KDE opens its Shortcuts settings, and binds nothing it is given
                elif known and method == "BindShortcuts":
                    self.bound[session] = list(unpacked[1])
                shortcuts = list(self.bound.get(session, [])) if known else []
            if not known:
                invocation.return_dbus_error("org.freedesktop.portal.Error.InvalidArgument", "no such session")
                return
            request, registration = self._request(sender, options)
            invocation.return_value(GLib.Variant("(o)", (request,)))
            listed = [(shortcut_id, {"description": GLib.Variant("s", props.get("description", "")),
                                     "trigger_description": GLib.Variant("s", props.get("preferred_trigger", ""))})
                      for shortcut_id, props in shortcuts]
            results = {"shortcuts": GLib.Variant("a(sa{sv})", listed)}
            self._respond(method, sender, request, registration, 0, results)
        elif method == "ConfigureShortcuts" and self.version >= 2:
            session, _, options = parameters.unpack()
            with self._lock:
                self.calls.append((method, sender, {"session": session, **options}))
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
