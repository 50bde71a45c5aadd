"""Bad input on the desktop's buses: everything the program takes from the session and system buses gets unknown,
stale and huge ids, wrong types, floods and storms, and the same signals from a sender that does not own the
service's name. Nothing crashes, nothing prints (criticals are fatal here: G_DEBUG=fatal-criticals), and nothing that
was not the program's own is acted on."""

import sys
import time

from gi.repository import Gio, GLib

from harness import Session, check, run, settle, wait_for
from harness.bus import CALL_TIMEOUT_MS, owner_pid
from harness.dock import query
from harness.mock_bus import (LOGIN1, LOGIN1_MANAGER, NETWORK_MANAGER, NM_CONNECTED_GLOBAL, NM_DISCONNECTED,
                              NOTIFICATIONS, SleepAndNetwork, notification_server)
from harness.portal import PORTAL_PATH, SHORTCUTS_INTERFACE, Portal
from harness.settings_portal import APPEARANCE, COLOR_SCHEME, SETTINGS_INTERFACE, SettingsPortal
from harness.sni_watcher import MENU_INTERFACE, Watcher
from harness.tray import DUE_TASKS, signed_in, task_entry

FATAL_CRITICALS = {"G_DEBUG": "fatal-criticals"}
APP_ID = "app.tidewick.Tidewick"
APP_PATH = "/app/tidewick/Tidewick"
DOCK_PATH = APP_PATH + "/LauncherEntry"
LIGHT = "scheme:light rgb(10, 20, 30)"
DARK = "scheme:dark rgb(200, 210, 220)"
HUGE = 2**31 - 1

# A storm's second request comes about ten seconds after the first one's answer: a storm is counted over longer.
STORM_COUNT_SECONDS = 15


def connect(address=None):
    """A connection of its own to the session bus (or the bus at `address`), which owns no name."""
    address = address or Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def call(connection, name, path, interface, method, parameters):
    """Calls a method; an error answer is what bad input may get, and is returned as text."""
    try:
        reply = connection.call_sync(name, path, interface, method, parameters, None, Gio.DBusCallFlags.NONE,
                                     CALL_TIMEOUT_MS, None)
        return reply.unpack() if reply is not None else None
    except GLib.Error as error:
        return error.message


def emit_as(service, destination, path, interface, name, parameters):
    """Emits a signal from a stand-in's own connection, the one that owns its name, with any parameters."""
    done = []

    def emit():
        service._connection.emit_signal(destination, path, interface, name, parameters)
        service._connection.flush_sync(None)
        done.append(True)

    service._context.invoke_full(GLib.PRIORITY_DEFAULT, emit)
    wait_for("the stand-in to emit", lambda: done)


def emit_from_stranger(connection, path, interface, name, parameters, destination=None):
    connection.emit_signal(destination, path, interface, name, parameters)
    connection.flush_sync(None)


def acted_on(session):
    """What the program did for the tray's task actions: chat requests typed and tasks marked done."""
    return session.log_entries("CHAT") + session.log_entries("DONE")


# Scenarios


def tray_dock_and_actions_take_bad_input(watcher):
    """dbusmenu events and about-to-show for ids that are not there, were there before the menu changed, or are
    huge, with data of every type; a flood of the dock's Query; the application's actions with parameters of the
    wrong type and names it does not have, and a click on a notification the program never showed. The window
    stays, no task is acted on, no refresh is made, and the tray still answers as before."""
    with Session(home_query="e2e=signin", extra_env=FATAL_CRITICALS) as session:
        item = signed_in(watcher, session)
        window = session.main_window()
        before = session.quiet_refresh_count()
        listing = item.layout().describe()
        dock = query(APP_ID, DOCK_PATH)[1]
        menu_path = item.menu_path()
        bus = connect()

        # An id read from the menu before it is built again is stale afterwards.
        stale = task_entry(item.layout(), DUE_TASKS[0][1]).id
        item.layout()
        ids = [-1, 0, stale, stale + 1000, 99999, HUGE, -HUGE - 1]
        data = [GLib.Variant("s", ""), GLib.Variant("i", -1), GLib.Variant("as", ["x"] * 100),
                GLib.Variant("v", GLib.Variant("s", "nested")), GLib.Variant("a{sv}", {"k": GLib.Variant("b", True)})]
        for entry_id in ids:
            if entry_id not in (0, stale):  # the root and a live entry may be opened; "clicked" is tried below
                call(bus, item.name, menu_path, MENU_INTERFACE, "Event",
                     GLib.Variant("(isvu)", (entry_id, "clicked", data[0], 0)))
            for name in ("opened", "closed", "hovered", "no-such-event", "x" * 10000):
                for datum in data:
                    call(bus, item.name, menu_path, MENU_INTERFACE, "Event",
                         GLib.Variant("(isvu)", (entry_id, name, datum, HUGE)))
            call(bus, item.name, menu_path, MENU_INTERFACE, "AboutToShow", GLib.Variant("(i)", (entry_id,)))
            call(bus, item.name, menu_path, MENU_INTERFACE, "GetProperty", GLib.Variant("(is)", (entry_id, "label")))
            call(bus, item.name, menu_path, MENU_INTERFACE, "GetLayout", GLib.Variant("(iias)", (entry_id, -1, [])))
        call(bus, item.name, menu_path, MENU_INTERFACE, "EventGroup",
             GLib.Variant("(a(isvu))", ([(entry_id, "clicked", data[1], 0) for entry_id in ids if entry_id != stale],)))
        call(bus, item.name, menu_path, MENU_INTERFACE, "AboutToShowGroup", GLib.Variant("(ai)", (ids,)))
        # Wrong argument types for the methods themselves.
        for method, parameters in (("Event", GLib.Variant("(ssvu)", ("1", "clicked", data[0], 0))),
                                   ("AboutToShow", GLib.Variant("(s)", ("0",))),
                                   ("AboutToShow", GLib.Variant("(x)", (HUGE * 4,))),
                                   ("GetLayout", GLib.Variant("(s)", ("",)))):
            call(bus, item.name, menu_path, MENU_INTERFACE, method, parameters)

        # The dock's Query, a flood of it, in flight all at once.
        answered = []
        for _ in range(2000):
            bus.call(APP_ID, DOCK_PATH, "com.canonical.Unity.LauncherEntry", "Query", None, None,
                     Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None, lambda source, result: answered.append(
                         source.call_finish(result)))
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 60
        while len(answered) < 2000 and time.monotonic() < deadline:
            context.iteration(True)
        check(len(answered) == 2000, f"{len(answered)} of 2000 queries answered")

        # GApplication's actions: wrong parameter types, and actions it does not have.
        for action, parameter in (("toggle", [GLib.Variant("s", "x")]), ("toggle", [GLib.Variant("i", 1)] * 3),
                                  ("refresh", [GLib.Variant("as", ["x"])]), ("no-such-action", []),
                                  ("quit", [GLib.Variant("b", True)]), ("", []),
                                  ("notification-clicked", []),
                                  ("notification-clicked", [GLib.Variant("u", 1)]),
                                  ("notification-clicked", [GLib.Variant("s", "page-1")]),
                                  ("notification-clicked", [GLib.Variant("s", "x" * 100000)]),
                                  ("notification-button-0", []),
                                  ("notification-button-0", [GLib.Variant("u", 1)]),
                                  ("notification-button-1", [GLib.Variant("s", "download-1")]),
                                  ("notification-button-1", [GLib.Variant("s", "page-1")])):
            call(bus, APP_ID, APP_PATH, "org.gtk.Actions", "Activate",
                 GLib.Variant("(sava{sv})", (action, parameter, {})))
        call(bus, APP_ID, APP_PATH, "org.gtk.Actions", "Activate", GLib.Variant("(s)", ("toggle",)))
        call(bus, APP_ID, APP_PATH, "org.gtk.Actions", "Describe", GLib.Variant("(s)", ("no-such-action",)))
        call(bus, APP_ID, APP_PATH, "org.gtk.Application", "Open",
             GLib.Variant("(assa{sv})", (["tidewick://join/" + "A" * 5000, "file:///etc/passwd"], "", {})))

        time.sleep(2)
        check(session.app.poll() is None, "the program ended")
        check(acted_on(session) == [], f"the program acted on {acted_on(session)}")
        check(window in session.visible_windows(), "the window was hidden")
        check(len(session.program_refreshes()) == before, "a refresh was made")
        check(not session.requests("GET", "/join/"), "a join page was loaded")
        check(item.layout().describe() == listing, f"the menu is now {item.layout().describe()}")
        check(query(APP_ID, DOCK_PATH)[1] == dock, f"the dock shows {query(APP_ID, DOCK_PATH)[1]}, not {dock}")
        bus.close_sync(None)


class LyingSettingsPortal(SettingsPortal):
    """Answers the colour scheme with a value of the wrong type, nested once too often."""

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        with self._lock:
            self.reads.append(method)
        if method == "ReadAll":
            invocation.return_value(GLib.Variant("(a{sa{sv}})", ({APPEARANCE: {COLOR_SCHEME: GLib.Variant(
                "s", "dark")}},)))
            return
        answer = GLib.Variant("v", GLib.Variant("v", GLib.Variant("s", "dark")))
        invocation.return_value(GLib.Variant("(v)", (answer,)))


def settings_portal_answers_and_changes_of_the_wrong_kind(watcher):
    """Read answers a string three variants deep; SettingChanged comes with strings, signed and huge numbers, other
    keys and namespaces, and from a sender that does not own the portal's name. The page stays light through all of
    it; the portal's own, well-formed change to dark still turns it dark."""
    with LyingSettingsPortal(color_scheme=1) as portal, \
            Session(home_query="e2e=scheme", extra_env=FATAL_CRITICALS) as session:
        settle("the page to report its colours", lambda: session.notes("scheme:")[-1:], [LIGHT], timeout=60)
        check(portal.read_log(), "the portal was never read")
        stranger = connect()
        emit_from_stranger(stranger, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                           GLib.Variant("(ssv)", (APPEARANCE, COLOR_SCHEME, GLib.Variant("u", 1))))
        for value in (GLib.Variant("s", "1"), GLib.Variant("i", 1), GLib.Variant("i", -1), GLib.Variant("u", HUGE),
                      GLib.Variant("v", GLib.Variant("i", 1)), GLib.Variant("au", [1, 1]),
                      GLib.Variant("(u)", (1,))):
            emit_as(portal, None, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                    GLib.Variant("(ssv)", (APPEARANCE, COLOR_SCHEME, value)))
        for namespace, key in ((APPEARANCE, "accent-color"), ("org.gnome.desktop.interface", COLOR_SCHEME),
                               ("", ""), ("x" * 5000, COLOR_SCHEME)):
            emit_as(portal, None, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                    GLib.Variant("(ssv)", (namespace, key, GLib.Variant("u", 1))))
        for parameters in (GLib.Variant("(ss)", (APPEARANCE, COLOR_SCHEME)), GLib.Variant("(u)", (1,)), None):
            emit_as(portal, None, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged", parameters)
        time.sleep(2)
        check(session.notes("scheme:") == [LIGHT], f"reports {session.notes('scheme:')}")
        portal.change(1)
        settle("the portal's own change to apply", lambda: session.notes("scheme:")[-1:], [DARK])
        stranger.close_sync(None)


def shortcuts_of_other_ids_and_sessions(watcher):
    """GlobalShortcuts' Activated for another shortcut id, another session, with wrong types, and from a sender that
    does not own the portal's name: none of them toggles the window; the program's own shortcut still does."""
    with Portal() as portal, \
            Session(display="wayland", home_query="e2e=visibility", extra_env=FATAL_CRITICALS) as session:
        def visibility():
            return [note[len("visibility:"):] for note in session.notes("visibility:")]

        wait_for("the page on screen", lambda: visibility() == ["visible"], timeout=60)
        binding = wait_for("the program to bind its shortcut", lambda: next(
            ((path, shortcut_id) for path, owner, shortcut_id, _ in portal.bindings()
             if owner is not None and owner_pid(owner) == session.app.pid), None), timeout=30)
        path, shortcut_id = binding
        owner = [owner for p, owner, _, _ in portal.bindings() if p == path][0]
        stamp = int(time.monotonic() * 1000)
        signals = [GLib.Variant("(osta{sv})", (path, "some-other-shortcut", stamp, {})),
                   GLib.Variant("(osta{sv})", ("/org/freedesktop/portal/desktop/session/1_99/other", shortcut_id,
                                               stamp, {})),
                   GLib.Variant("(osta{sv})", ("/", "", 0, {})),
                   GLib.Variant("(osta{sv})", (path, shortcut_id + "x" * 5000, stamp, {})),
                   GLib.Variant("(ssta{sv})", (path, shortcut_id, stamp, {})),
                   GLib.Variant("(os)", (path, shortcut_id)),
                   None]
        for parameters in signals:
            for name in ("Activated", "Deactivated"):
                emit_as(portal, owner, PORTAL_PATH, SHORTCUTS_INTERFACE, name, parameters)
        stranger = connect()
        for name in ("Activated", "Deactivated"):
            emit_from_stranger(stranger, PORTAL_PATH, SHORTCUTS_INTERFACE, name,
                               GLib.Variant("(osta{sv})", (path, shortcut_id, stamp, {})), destination=owner)
        time.sleep(2)
        check(visibility() == ["visible"], f"the window toggled: {visibility()}")
        portal.activate(path, shortcut_id, token="portal-token-1")
        wait_for("the program's own shortcut to hide the window", lambda: visibility() == ["visible", "hidden"])
        check(session.app.poll() is None, "the program ended")
        stranger.close_sync(None)


class SystemStandIns(SleepAndNetwork):
    """The system services' stand-ins and a session on their bus that makes criticals fatal, and a connection to
    that bus that owns no name."""

    def __init__(self):
        super().__init__(extra_env=FATAL_CRITICALS)

    def __enter__(self):
        super().__enter__()
        try:
            self.stranger = connect(self.bus.address)
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, *exc):
        if hasattr(self, "stranger"):
            self.stranger.close_sync(None)
        return super().__exit__(*exc)


def strangers_and_wrong_shapes_on_the_system_bus(watcher):
    """PrepareForSleep and NetworkManager's state changes from a sender that does not own the service's name, and
    of the wrong shape from the one that does: no refresh."""
    with SystemStandIns() as desk:
        session = desk.session
        before = session.quiet_refresh_count()
        for _ in range(50):
            emit_from_stranger(desk.stranger, LOGIN1[1], LOGIN1_MANAGER, "PrepareForSleep", GLib.Variant("(b)", (
                False,)))
            emit_from_stranger(desk.stranger, NETWORK_MANAGER[1], "org.freedesktop.NetworkManager", "StateChanged",
                               GLib.Variant("(u)", (NM_CONNECTED_GLOBAL,)))
            emit_from_stranger(desk.stranger, NETWORK_MANAGER[1], "org.freedesktop.DBus.Properties",
                               "PropertiesChanged", GLib.Variant("(sa{sv}as)", (
                                   "org.freedesktop.NetworkManager",
                                   {"State": GLib.Variant("u", NM_CONNECTED_GLOBAL),
                                    "Connectivity": GLib.Variant("u", 4)}, [])))
        for signature, args in (("s", ["false"]), ("u", [0]), ("bb", [False, False]), ("", [])):
            desk.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", signature, args)
        for signature, args in (("s", ["70"]), ("i", [-1]), ("uu", [70, 70]), ("", [])):
            desk.network.emit("org.freedesktop.NetworkManager", "StateChanged", signature, args)
        time.sleep(3)
        check(len(session.program_refreshes()) == before,
              f"{len(session.program_refreshes()) - before} refreshes for signals that were not the system's")
        # The real ones still count.
        desk.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [True])
        desk.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [False])
        wait_for("the refresh after waking", lambda: len(session.program_refreshes()) > before, timeout=10)


def storms_of_wakes_and_network_returns(watcher):
    """A thousand wakes within a second, then two hundred network flaps: each storm makes at most two task requests
    (one at once, at most one after it)."""
    with SystemStandIns() as desk:
        session = desk.session
        before = session.quiet_refresh_count()
        for _ in range(1000):
            desk.logind.emit(LOGIN1_MANAGER, "PrepareForSleep", "b", [False])
        time.sleep(STORM_COUNT_SECONDS)
        wakes = len(session.program_refreshes()) - before
        check(session.app.poll() is None, "the program ended")
        check(1 <= wakes <= 2, f"{wakes} task requests for a storm of 1000 wakes")
        before = session.quiet_refresh_count()
        for _ in range(200):
            desk.network_state(NM_DISCONNECTED)
            desk.network_state(NM_CONNECTED_GLOBAL)
        time.sleep(STORM_COUNT_SECONDS)
        flaps = len(session.program_refreshes()) - before
        check(1 <= flaps <= 2, f"{flaps} task requests for 200 network flaps")


def notification_actions_for_ids_never_sent(watcher):
    """ActionInvoked and NotificationClosed for ids the program never sent, and from a sender that does not own the
    notification server's name: the closed window stays closed. The page's own notification, clicked, still brings
    it back."""
    with notification_server("/dev/null") as server, \
            Session(home_query="e2e=notify", extra_env=FATAL_CRITICALS) as session:
        window = session.main_window()
        wait_for("the service's notification", lambda: server.method_calls("Notify"), timeout=60)
        session.hide_with_ctrl_w(window)
        for notification_id in (0, 2, 99, HUGE, 2**32 - 1):
            server.emit(NOTIFICATIONS[0], "ActionInvoked", "us", [notification_id, "default"])
            server.emit(NOTIFICATIONS[0], "NotificationClosed", "uu", [notification_id, 2])
        stranger = connect()
        emit_from_stranger(stranger, NOTIFICATIONS[1], NOTIFICATIONS[0], "ActionInvoked",
                           GLib.Variant("(us)", (1, "default")))
        stranger.close_sync(None)
        time.sleep(2)
        check(window not in session.visible_windows(), "a notification the program never sent showed the window")
        check(not session.notes("notification-clicked"), "the page heard of a click on another notification")
        server.emit(NOTIFICATIONS[0], "ActionInvoked", "us", [1, "default"])
        wait_for("the window to come back", lambda: window in session.visible_windows(), timeout=10)


def notification_signals_of_the_wrong_shape(watcher):
    """Once the page has shown a notification, the notification server's ActionInvoked and NotificationClosed come
    with arguments of the wrong types and number: nothing is printed, and the window stays closed."""
    with notification_server("/dev/null") as server, \
            Session(home_query="e2e=notify", extra_env=FATAL_CRITICALS) as session:
        window = session.main_window()
        wait_for("the service's notification", lambda: server.method_calls("Notify"), timeout=60)
        session.hide_with_ctrl_w(window)
        for name in ("ActionInvoked", "NotificationClosed"):
            for signature, args in (("s", ["default"]), ("u", [1]), ("su", ["default", 1]), ("", []),
                                    ("uss", [1, "default", "x"]), ("ii", [1, 2]), ("uu" if name == "ActionInvoked"
                                                                                 else "us", [1, 2] if name ==
                                                                                 "ActionInvoked" else [1, "x"])):
                server.emit(NOTIFICATIONS[0], name, signature, args)
        time.sleep(2)
        check(session.app.poll() is None, "the program ended")
        check(window not in session.visible_windows(), "a signal of the wrong shape showed the window")


if __name__ == "__main__":
    run([tray_dock_and_actions_take_bad_input, settings_portal_answers_and_changes_of_the_wrong_kind,
         shortcuts_of_other_ids_and_sessions, strangers_and_wrong_shapes_on_the_system_bus,
         storms_of_wakes_and_network_returns, notification_actions_for_ids_never_sent,
         notification_signals_of_the_wrong_shape], Watcher())
