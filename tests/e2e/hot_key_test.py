"""The hot key the user chooses, from outside: the setting followed while the program runs, the one word said when
the key cannot be had (to a notification server stand-in, or on standard error), the chooser window, the key left
to other programs when there is none, the portal asked again on Wayland, and a quiet start at login."""

import re
import subprocess
import sys
import time
from pathlib import Path

from harness import Session, check, run, settle, wait_for
from harness.bus import owner_pid
from harness.mock_bus import NOTIFICATIONS, notification_server
from harness.portal import KRUNNER, KGlobalAccel, Portal, key_code
from harness.sni_watcher import Watcher
from harness.tray import choose, entry_labelled, signed_in, tray_item

# Openbox as it ships: its own configuration binds Alt+Space to the window menu, as most desktops do.
OPENBOX_AS_SHIPPED = "/etc/xdg/openbox/rc.xml"
CHOOSER_TITLE = "Keyboard Shortcut"
# The line a start without WebKit's sandbox prints (the machine's reason follows).
SANDBOX_LINE = "tidewick: web content runs without its sandbox: "


def notices(server):
    """(summary, body, actions) of every notification the server was asked to show."""
    return [(arguments[3], arguments[4], list(arguments[5])) for arguments in server.method_calls("Notify")]


def check_button(actions):
    """The notice's button opens the chooser; a click on the notice itself ("default") does too."""
    pairs = dict(zip(actions[::2], actions[1::2]))
    check(pairs.get("app.choose-hot-key") == "Choose a Key…" and "default" in pairs, f"actions {actions!r}")


def check_taken_notice(notice, key):
    summary, body, actions = notice
    check(summary == f"{key} is taken", f"summary {summary!r}")
    check(f"Another program uses {key}" in body and '"tidewick --toggle"' in body, f"body {body!r}")
    check_button(actions)


def grab_is_free(session, key="space", modifiers=0x8):
    """Whether another X client can grab the key (with Mod1, Alt, by default) now: a key grabbed by anyone else is
    refused with BadAccess."""
    script = f"""
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                       ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
refused = []
Handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
handler = Handler(lambda display, error: refused.append(1) or 0)
x.XSetErrorHandler(handler)
display = x.XOpenDisplay(None)
code = x.XKeysymToKeycode(display, x.XStringToKeysym(b"{key}"))
x.XGrabKey(display, code, {modifiers}, x.XDefaultRootWindow(display), 1, 1, 1)
x.XSync(display, 0)
print("taken" if refused else "free")
"""
    result = subprocess.run(["python3", "-c", script], env=session.env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"the grab probe failed: {result.stderr}")
    return result.stdout.strip() == "free"



def wait_grabbed(watcher, session, label, key="space", modifiers=0x8):
    """Waits until the program says it has the key (the tooltip names it), then checks the grab once. Polling with
    grab_is_free instead would hold the key for a moment itself, and a program grabbing in that moment finds it
    taken."""
    item = tray_item(watcher, session)
    wait_for(f"{label} to be had", lambda: f"({label} opens the app)" in item.prop("Title"), timeout=30)
    check(not grab_is_free(session, key=key, modifiers=modifiers), f"{label} is named but not grabbed")

def toggles(session, window, keys):
    """Presses `keys` twice: the window in use hides, then comes back."""
    session.activate(window)
    session.xdotool("key", "--clearmodifiers", keys)
    wait_for(f"{keys} to hide the window", lambda: window not in session.visible_windows())
    session.xdotool("key", "--clearmodifiers", keys)
    wait_for(f"{keys} to show the window", lambda: window in session.visible_windows())


def every_visible_window(session):
    return set(session.xdotool("search", "--onlyvisible", "--name", "", check_result=False))


def popup_menus(session, windows):
    """The windows among `windows` that are pop-up menus (as the window manager's own menu is)."""
    menus = []
    for window in windows:
        result = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=session.env, capture_output=True,
                                text=True, timeout=30)
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in result.stdout:
            menus.append(window)
    return menus


def chooser_window(session):
    return next(iter(session.xdotool("search", "--onlyvisible", "--name", f"^{CHOOSER_TITLE}$", check_result=False)),
                None)


def notice_state(session):
    path = Path(session.env["XDG_STATE_HOME"]) / "tidewick" / "window.ini"
    return path.read_text() if path.exists() else ""


def stderr_notices(session, log):
    """The hot key's notices on standard error: the program's own lines, but for the one about the sandbox, which
    a machine where bubblewrap cannot start prints whatever the key does."""
    path = session.root / log
    lines = path.read_text(errors="replace").splitlines() if path.exists() else []
    return [line for line in lines if line.startswith("tidewick: ") and not line.startswith(SANDBOX_LINE)]


# Scenarios


def a_taken_key_is_told_once_and_another_key_works_at_once(watcher):
    with notification_server() as server, Session(window_manager=OPENBOX_AS_SHIPPED) as session:
        session.background_work_done()
        wait_for("the notice", lambda: notices(server), timeout=30)
        check(len(notices(server)) == 1, f"notices {notices(server)}")
        check_taken_notice(notices(server)[0], "Alt+Space")
        check("[HotKeyNotice]" in notice_state(session), f"nothing kept of the notice: {notice_state(session)!r}")

        # The next start with the same key on the same desktop says nothing.
        session.restart()
        session.background_work_done()
        time.sleep(2)
        check(len(notices(server)) == 1, f"told again at the next start: {notices(server)}")

        # A new key while the program runs is grabbed at once; Alt+Space stays the window manager's.
        window = session.main_window()
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>space")
        wait_grabbed(watcher, session, "Ctrl+Alt+Space", modifiers=0x4 | 0x8)
        toggles(session, window, "ctrl+alt+space")
        session.activate(window)
        before = every_visible_window(session)
        session.xdotool("key", "--clearmodifiers", "alt+space")
        wait_for("the window manager's menu", lambda: popup_menus(session, every_visible_window(session) - before))
        check(window in session.visible_windows(), "Alt+Space still toggles the window")
        session.xdotool("key", "Escape")
        # The new key was had: the notice is forgotten, and none was sent for it.
        check("[HotKeyNotice]" not in notice_state(session), f"the notice is still kept: {notice_state(session)!r}")
        check(len(notices(server)) == 1, f"notices {notices(server)}")


def choose_a_key_opens_the_chooser_and_the_key_pressed_there_works(_watcher):
    with notification_server() as server, Session(window_manager=OPENBOX_AS_SHIPPED) as session:
        window = session.main_window()
        wait_for("the notice", lambda: notices(server), timeout=30)
        # The mock numbers its notifications from 1; the button's action is the one the notice carried. The program
        # knows the number once the server's answer has reached it, which may come after the call is logged, so the
        # click is made again until the chooser shows (a second request only brings the open chooser forward).
        def click_the_button():
            server.emit(NOTIFICATIONS[0], "ActionInvoked", "us", [1, "app.choose-hot-key"])
            time.sleep(0.5)
            return chooser_window(session)

        chooser = wait_for("the chooser", click_the_button, timeout=10)
        session.activate(chooser)
        # A key without Ctrl, Alt or Super is refused and the window stays; Super+K is taken.
        session.xdotool("key", "--clearmodifiers", "k")
        time.sleep(0.5)
        check(chooser in session.visible_windows(), "the chooser closed on a bare key")
        check(session.gsettings("get", "app.tidewick.Tidewick", "hot-key") == "'<Alt>space'", "a bare key was set")
        session.xdotool("key", "--clearmodifiers", "super+k")
        wait_for("the chooser to close", lambda: chooser not in session.visible_windows())
        settle("the setting", lambda: session.gsettings("get", "app.tidewick.Tidewick", "hot-key"), "'<Super>k'")
        toggles(session, window, "super+k")
        check(len(notices(server)) == 1, f"notices {notices(server)}")

        # "Keyboard Shortcut…" in the menu opens it too; Backspace there leaves no hot key, and Super+K is free.
        session.activate(window)
        session.xdotool("key", "--clearmodifiers", "F10")
        time.sleep(0.5)  # the menu opens, nothing in it selected yet
        session.xdotool("key", "--delay", "200", "Down", "Down", "Return")  # the application menu's second entry
        chooser = wait_for("the chooser from the menu", lambda: chooser_window(session), timeout=10)
        session.activate(chooser)
        session.xdotool("key", "BackSpace")
        settle("the setting", lambda: session.gsettings("get", "app.tidewick.Tidewick", "hot-key"), "''")
        wait_for("Super+K to be let go", lambda: grab_is_free(session, key="k", modifiers=0x40))


def no_hot_key_leaves_the_key_to_others_and_the_entries_name_none(watcher):
    def prepare(session):
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "")

    with Session(prepare=prepare) as session:
        session.background_work_done()
        item = tray_item(watcher, session)
        check(grab_is_free(session), "Alt+Space is held with no hot key set")
        entry_labelled(item.layout(), "Open Tidewick")
        check(item.prop("Title") == "Tidewick: today's tasks", f"tooltip {item.prop('Title')!r}")

        # Set while running: grabbed at once, and the entries name it.
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Alt>space")
        wait_grabbed(watcher, session, "Alt+Space")
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Alt+Space opens the app)")
        entry_labelled(item.layout(), "Open Tidewick  (Alt+Space)")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>space")
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)")
        check(grab_is_free(session), "Alt+Space is still held after the key changed")
        entry_labelled(item.layout(), "Open Tidewick  (Ctrl+Alt+Space)")


def a_free_key_is_not_told(_watcher):
    with notification_server() as server, Session() as session:
        session.background_work_done()
        window = session.main_window()
        toggles(session, window, "alt+space")
        check(not notices(server), f"notices {notices(server)}")
        check(not stderr_notices(session, "app.log"), "a notice on standard error")


def without_a_notification_server_one_line_on_standard_error(_watcher):
    with Session(window_manager=OPENBOX_AS_SHIPPED) as session:
        wait_for("the line", lambda: stderr_notices(session, "app.log"), timeout=30)
        lines = stderr_notices(session, "app.log")
        check(len(lines) == 1 and lines[0].startswith("tidewick: Alt+Space is taken. Another program uses Alt+Space")
              and '"tidewick --toggle"' in lines[0], f"lines {lines}")
        session.restart()
        session.background_work_done()
        time.sleep(2)
        check(not stderr_notices(session, "app2.log"), f"said again: {stderr_notices(session, 'app2.log')}")


def wayland_without_a_portal_is_told(_watcher):
    with notification_server() as server, Session(display="wayland") as session:
        wait_for("the notice", lambda: notices(server), timeout=30)
        summary, body, actions = notices(server)[0]
        check(summary == "Alt+Space cannot show Tidewick here", f"summary {summary!r}")
        check('"tidewick --toggle"' in body and "portal" in body, f"body {body!r}")
        check_button(actions)
        time.sleep(1)
        check(len(notices(server)) == 1, f"notices {notices(server)}")


def program_bindings(portal, session):
    return [(path, shortcut_id, props) for path, owner, shortcut_id, props in portal.bindings()
            if owner is not None and owner_pid(owner) == session.app.pid]


def wayland_portal_binds_the_new_key_again(_watcher):
    with Portal() as portal, notification_server() as server, Session(display="wayland") as session:
        bound = wait_for("the first binding", lambda: program_bindings(portal, session), timeout=30)
        check([props.get("preferred_trigger") for _, _, props in bound] == ["ALT+space"], f"bound {bound}")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Super>k")
        # The old session is closed (the desktop lets its shortcut go) and the new trigger bound in a new one.
        rebound = wait_for("the new binding", lambda: [props.get("preferred_trigger") for _, _, props in
                                                       program_bindings(portal, session)] == ["LOGO+k"], timeout=30)
        check(rebound, "not bound again")
        check(not notices(server), f"notices {notices(server)}")


def visibility(session):
    """The page's visibility reports, oldest first ("visible", "hidden")."""
    return [note[len("visibility:"):] for note in session.notes("visibility:")]


def wait_visibility(session, state, count):
    seen = wait_for(f"the page to report {state}", lambda: len(visibility(session)) >= count and visibility(session))
    check(seen[count - 1] == state, f"visibility reports {seen}, expected {state} as number {count}")


def program_calls(portal, session, method):
    return [options for called, sender, options in portal.call_log()
            if called == method and owner_pid(sender) == session.app.pid]


def kde_portal_takes_the_key_from_the_session_and_opens_no_dialog(_watcher):
    """KDE Plasma 5.27's portal binds only what CreateSession carries and opens its settings at every BindShortcuts:
    a start binds nothing, a second start neither; only a key changed while the program runs may be bound."""
    with KGlobalAccel() as accel, Portal(kde=True, kglobalaccel=accel, registry=True) as portal, \
            notification_server() as server, Session(display="wayland", home_query="e2e=visibility") as session:
        [(path, shortcut_id, props)] = wait_for("the binding", lambda: program_bindings(portal, session), timeout=30)
        check(props.get("preferred_trigger") == "ALT+space", f"bound {props!r}")
        # The application registered first, so the desktop keeps the key under its id.
        registered = [(method, options) for method, sender, options in portal.call_log()
                      if method in ("Register", "CreateSession") and owner_pid(sender) == session.app.pid]
        check([method for method, _ in registered] == ["Register", "CreateSession"]
              and registered[0][1].get("app_id") == "app.tidewick.Tidewick", f"calls {registered}")
        wait_for("the shortcuts to be listed", lambda: program_calls(portal, session, "ListShortcuts"), timeout=10)
        wait_for("kglobalaccel to hold the key", lambda: any(accel.active_keys("app.tidewick.Tidewick", shortcut_id)))
        wait_visibility(session, "visible", 1)
        portal.activate(path, shortcut_id)
        wait_visibility(session, "hidden", 2)
        portal.activate(path, shortcut_id)
        wait_visibility(session, "visible", 3)
        time.sleep(1)
        check(portal.dialogs == 0, f"{portal.dialogs} dialogs at the first start")

        session.restart()
        wait_for("the binding again", lambda: program_bindings(portal, session), timeout=30)
        wait_for("the shortcuts to be listed", lambda: program_calls(portal, session, "ListShortcuts"), timeout=10)
        time.sleep(1)
        check(portal.dialogs == 0, f"{portal.dialogs} dialogs at the second start")
        check(not program_calls(portal, session, "BindShortcuts"), "bound again at the second start")

        # The user changes the key: kglobalaccel is told to drop the old one, which it would keep over the new
        # trigger, and the new session's shortcut takes the new key without a dialog.
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Super>k")
        wait_for("kglobalaccel to hold the new key", lambda: accel.active_keys("app.tidewick.Tidewick", shortcut_id)
                 == [key_code("LOGO+k")], timeout=30)
        check(accel.unregistered == [("app.tidewick.Tidewick", shortcut_id)], f"unregistered {accel.unregistered}")
        time.sleep(1)
        check(portal.dialogs == 0 and not program_calls(portal, session, "BindShortcuts"),
              f"{portal.dialogs} dialogs after the change")
        check(not notices(server), f"notices {notices(server)}")


def kde_portal_without_its_shortcut_service_binds_only_a_changed_key(_watcher):
    """Where no kglobalaccel can drop the old key, a changed key is bound: the one moment the desktop may ask."""
    with Portal(kde=True) as portal, notification_server() as server, Session(display="wayland") as session:
        wait_for("the shortcuts to be listed", lambda: program_calls(portal, session, "ListShortcuts"), timeout=30)
        time.sleep(1)
        check(portal.dialogs == 0, f"{portal.dialogs} dialogs at start")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Super>k")
        wait_for("the changed key bound", lambda: program_calls(portal, session, "BindShortcuts"), timeout=30)
        settle("the dialogs", lambda: portal.dialogs, 1)
        check(not notices(server), f"notices {notices(server)}")


def kde_key_held_by_another_program_is_told_once(_watcher):
    """KRunner holds Alt+Space: the portal lists the shortcut with its trigger, but kglobalaccel gives it no key."""
    with KGlobalAccel(held=["ALT+space"]) as accel, Portal(kde=True, kglobalaccel=accel) as portal, \
            notification_server() as server, Session(display="wayland") as session:
        wait_for("the notice", lambda: notices(server), timeout=30)
        check(len(notices(server)) == 1, f"notices {notices(server)}")
        check_taken_notice(notices(server)[0], "Alt+Space")
        # A program the portal cannot identify gets a component named after its session's token.
        check(accel.active_keys("Tidewick", "toggle-window") == [0], "kglobalaccel gave the shortcut a key")
        session.restart()
        wait_for("the shortcuts to be listed", lambda: program_calls(portal, session, "ListShortcuts"), timeout=30)
        time.sleep(2)
        check(len(notices(server)) == 1, f"told again at the next start: {notices(server)}")
        check(portal.dialogs == 0, f"{portal.dialogs} dialogs")


def xwayland_asks_the_portal_first(watcher):
    """An X11 display inside a Wayland session takes the portal's shortcut rather than grabbing, and grabs where
    there is no portal."""
    wayland_session = {"XDG_SESSION_TYPE": "wayland"}
    with Portal() as portal, Session(extra_env=wayland_session) as session:
        [(_, _, props)] = wait_for("the binding", lambda: program_bindings(portal, session), timeout=30)
        check(props.get("preferred_trigger") == "ALT+space", f"bound {props!r}")
        check(grab_is_free(session), "Alt+Space grabbed although the portal bound it")
    with notification_server() as server, Session(extra_env=wayland_session) as session:
        wait_grabbed(watcher, session, "Alt+Space")
        window = session.main_window()
        toggles(session, window, "alt+space")
        check(not notices(server), f"notices {notices(server)}")
GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}
MEDIA_KEYS = "org.gnome.settings-daemon.plugins.media-keys"
CUSTOM = MEDIA_KEYS + ".custom-keybinding"
CUSTOM_FOLDER = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
USERS_SHORTCUT = CUSTOM_FOLDER + "custom0/"
OUR_SHORTCUT = CUSTOM_FOLDER + "tidewick/"


def gnome_keeps_its_window_menu_key_on_x11(watcher):
    """GNOME's settings bind Alt+Space to the window menu (GNOME's schemas installed, the user's settings in a key
    file): the key is not grabbed, the notice says what GNOME does with it, and the entries and --help name no key.
    A key GNOME leaves free is grabbed, and one the user freed in GNOME's settings too."""
    with notification_server() as server, Session(extra_env=GNOME) as session:
        session.background_work_done()
        wait_for("the notice", lambda: notices(server), timeout=30)
        summary, body, actions = notices(server)[0]
        check(summary == "Alt+Space is taken", f"summary {summary!r}")
        check(body.startswith("Alt+Space opens GNOME's window menu, so Tidewick leaves the key to the desktop."),
              f"body {body!r}")
        check_button(actions)
        check(grab_is_free(session), "Alt+Space was grabbed from GNOME's window menu")
        item = tray_item(watcher, session)
        check(item.prop("Title") == "Tidewick: today's tasks", f"tooltip {item.prop('Title')!r}")
        entry_labelled(item.layout(), "Open Tidewick")
        help_text = usage(session)
        check("No hot key works at the moment" in help_text, f"--help names a key GNOME keeps: {help_text!r}")

        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>space")
        wait_grabbed(watcher, session, "Ctrl+Alt+Space", modifiers=0x4 | 0x8)
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)")
        # The user gives GNOME's window menu another key: Alt+Space is Tidewick's when asked for again.
        session.gsettings("set", "org.gnome.desktop.wm.keybindings", "activate-window-menu", "['<Super>space']")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Alt>space")
        wait_grabbed(watcher, session, "Alt+Space")
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Alt+Space opens the app)")
        check(len(notices(server)) == 1, f"notices {notices(server)}")


def usage(session):
    """What --help prints in the session's environment (it reaches no running program)."""
    result = subprocess.run([str(session.program), "--help"], env=session.env, capture_output=True, text=True,
                            timeout=30)
    check(result.returncode == 0, f"--help failed: {result.stderr}")
    return result.stdout


class Xfconf:
    """xfconfd's stand-in on the session bus (dbusmock): GetAllProperties answers with Xfce's keyboard shortcuts as
    xfce4-settings writes them, whatever the property base asked (the program keeps what lies under its base)."""

    PROPERTIES = {
        "/xfwm4/custom/<Alt>space": "popup_menu_key",
        "/xfwm4/custom/<Alt>Tab": "cycle_windows_key",
        "/xfwm4/custom/override": True,
        "/commands/custom/<Primary><Alt>t": "exo-open --launch TerminalEmulator",
        "/commands/custom/<Alt>F2/startup-notify": True,
    }

    def __enter__(self):
        self.process = subprocess.Popen([sys.executable, "-m", "dbusmock", "--session", "org.xfce.Xfconf",
                                         "/org/xfce/Xfconf", "org.xfce.Xfconf"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        answer = "{" + ", ".join(f"{name!r}: dbus.{'Boolean' if isinstance(value, bool) else 'String'}({value!r}, "
                                 f"variant_level=1)" for name, value in self.PROPERTIES.items()) + "}"
        wait_for("the xfconf stand-in", lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.xfce.Xfconf", "--object-path", "/org/xfce/Xfconf",
             "--method", "org.freedesktop.DBus.Mock.AddMethod", "org.xfce.Xfconf", "GetAllProperties", "ss",
             "a{sv}", f"ret = {answer}"], capture_output=True).returncode == 0, timeout=15)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)
        return False


def xfce_keeps_its_window_menu_key(watcher):
    """Xfce's shortcuts in xfconf bind Alt+Space to xfwm4's window menu and Ctrl+Alt+T to a terminal: neither is
    grabbed, and the notice says what Xfce does with the key; a key Xfce leaves free is grabbed."""
    with Xfconf(), notification_server() as server, \
            Session(extra_env={"XDG_CURRENT_DESKTOP": "XFCE"}) as session:
        session.background_work_done()
        wait_for("the notice", lambda: notices(server), timeout=30)
        summary, body, _ = notices(server)[0]
        check(summary == "Alt+Space is taken", f"summary {summary!r}")
        check(body.startswith("Alt+Space opens Xfce's window menu, so Tidewick leaves the key to the desktop."),
              f"body {body!r}")
        check(grab_is_free(session), "Alt+Space was grabbed from xfwm4")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>t")
        wait_for("the second notice", lambda: len(notices(server)) == 2, timeout=30)
        check("Ctrl+Alt+T is Xfce's shortcut for “exo-open --launch TerminalEmulator”" in notices(server)[1][1],
              f"notice {notices(server)[1]}")
        check(grab_is_free(session, key="t", modifiers=0x4 | 0x8), "Ctrl+Alt+T was grabbed from Xfce")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>space")
        wait_grabbed(watcher, session, "Ctrl+Alt+Space", modifiers=0x4 | 0x8)
        item = tray_item(watcher, session)
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)")


def kde_keeps_krunners_key_on_x11(watcher):
    """KDE Plasma on X11, kglobalaccel holding KRunner's Alt+Space: the key is not grabbed, and one notice names
    KRunner's shortcut; Tidewick's own component, left from a Wayland session's portal, is not the desktop's, so the
    key it holds and KDE leaves free is grabbed."""
    ours = ("Tidewick", "Tidewick", "toggle-window", "Show or hide Tidewick", "CTRL+ALT+space")
    with KGlobalAccel(shortcuts=[KRUNNER, ours]), notification_server() as server, \
            Session(extra_env={"XDG_CURRENT_DESKTOP": "KDE"}) as session:
        session.background_work_done()
        wait_for("the notice", lambda: notices(server), timeout=30)
        summary, body, _ = notices(server)[0]
        check(summary == "Alt+Space is taken", f"summary {summary!r}")
        check(body.startswith("Alt+Space is KDE Plasma's shortcut for “Activate KRunner”, so Tidewick leaves the key "
                              "to the desktop."), f"body {body!r}")
        check(grab_is_free(session), "Alt+Space was grabbed from KRunner")
        session.gsettings("set", "app.tidewick.Tidewick", "hot-key", "<Control><Alt>space")
        wait_grabbed(watcher, session, "Ctrl+Alt+Space", modifiers=0x4 | 0x8)
        item = tray_item(watcher, session)
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)")
        check(len(notices(server)) == 1, f"notices {notices(server)}")


def shortcut(session, key):
    return session.gsettings("get", f"{CUSTOM}:{OUR_SHORTCUT}", key)


def custom_list(session):
    return session.gsettings("get", MEDIA_KEYS, "custom-keybindings")


def check_users_shortcut(session, when):
    check(USERS_SHORTCUT in custom_list(session), f"{when}: the user's shortcut left the list: {custom_list(session)}")
    found = tuple(session.gsettings("get", f"{CUSTOM}:{USERS_SHORTCUT}", key) for key in ("name", "command", "binding"))
    check(found == ("'Terminal'", "'x-terminal-emulator'", "'<Control><Alt>t'"), f"{when}: the user's is {found}")


def press_in_weston(session, *keys):
    subprocess.run(["xdotool", "key", "--delay", "150", *keys],
                   env={**session.env, "DISPLAY": session.weston_input_display}, check=True, timeout=30)


def a_key_chosen_on_gnome_wayland_becomes_its_shortcut(watcher):
    """GNOME on Wayland without the portal, the user's own custom shortcut in its settings: the notice offers the
    desktop's shortcut; a key GNOME uses is refused in the chooser, a free one becomes one custom shortcut
    "Tidewick" that runs this program with --toggle; another key changes it, none removes it; the user's shortcut
    stays as it was; a start with the shortcut in place tells nothing, and the entries and --help name the key."""
    def prepare(session):
        session.gsettings("set", MEDIA_KEYS, "custom-keybindings", f"['{USERS_SHORTCUT}']")
        for key, value in (("name", "Terminal"), ("command", "x-terminal-emulator"), ("binding", "<Control><Alt>t")):
            session.gsettings("set", f"{CUSTOM}:{USERS_SHORTCUT}", key, value)

    def choose_key(*keys):
        choose_app_action(session, "choose-hot-key")
        time.sleep(1.5)  # the chooser maps, and weston gives it the keyboard
        press_in_weston(session, *keys)

    with notification_server() as server, Session(display="wayland", extra_env=GNOME, prepare=prepare) as session:
        wait_for("the notice", lambda: notices(server), timeout=30)
        summary, body, _ = notices(server)[0]
        check(summary == "Alt+Space cannot show Tidewick here", f"summary {summary!r}")
        check("it can run Tidewick with a shortcut of its own" in body, f"body {body!r}")
        check(OUR_SHORTCUT not in custom_list(session), "a shortcut was written without the user's word")
        item = tray_item(watcher, session)
        check(item.prop("Title") == "Tidewick: today's tasks", f"tooltip {item.prop('Title')!r}")

        # GNOME's window menu key and the user's Terminal are refused (the chooser stays open), a free key taken.
        choose_key("alt+space", "ctrl+alt+t", "ctrl+alt+k")
        settle("our shortcut", lambda: shortcut(session, "binding"), "'<Control><Alt>k'")
        check(custom_list(session) == f"['{USERS_SHORTCUT}', '{OUR_SHORTCUT}']", f"the list {custom_list(session)}")
        check(shortcut(session, "name") == "'Tidewick'", f"name {shortcut(session, 'name')}")
        command = shortcut(session, "command")
        check(command == f"'{session.program} --toggle'", f"command {command}")
        check_users_shortcut(session, "chosen")
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+K opens the app)")
        entry_labelled(item.layout(), "Open Tidewick  (Ctrl+Alt+K)")

        choose_key("ctrl+alt+j")
        settle("our shortcut", lambda: shortcut(session, "binding"), "'<Control><Alt>j'")
        check(custom_list(session).count("tidewick/") == 1, f"the list {custom_list(session)}")
        check_users_shortcut(session, "changed")

        # The next start finds it in place: the key named, nothing told.
        session.restart_program(session.base)
        session.background_work_done()
        item = tray_item(watcher, session)
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks (Ctrl+Alt+J opens the app)")
        check(len(notices(server)) == 1, f"notices {notices(server)}")
        help_text = usage(session)
        check("Ctrl+Alt+J shows or hides the window" in help_text, f"--help says {help_text!r}")

        choose_key("BackSpace")
        settle("the list", lambda: custom_list(session), f"['{USERS_SHORTCUT}']")
        check(shortcut(session, "binding") == "''", f"binding {shortcut(session, 'binding')}")
        check_users_shortcut(session, "cleared")
        settle("the tooltip", lambda: item.prop("Title"), "Tidewick: today's tasks")
        check(session.gsettings("get", "app.tidewick.Tidewick", "hot-key") == "''", "the setting")
        help_text = usage(session)
        check("No hot key is set" in help_text, f"--help says {help_text!r}")


def choose_app_action(session, name):
    """Activates one of the program's actions over the session bus, as the desktop does for a notice's button."""
    result = subprocess.run(["gdbus", "call", "--session", "--dest", "app.tidewick.Tidewick", "--object-path",
                             "/app/tidewick/Tidewick", "--method", "org.gtk.Actions.Activate", name, "[]", "{}"],
                            env=session.env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"the action {name} failed: {result.stderr}")


def wayland_keyboard_shortcut_opens_the_desktops_dialog(_watcher):
    """Where the portal has its own dialog (version 2), "Keyboard Shortcut…" asks for it on the bound session."""
    with Portal(version=2) as portal, Session(display="wayland") as session:
        [(path, _, _)] = wait_for("the binding", lambda: program_bindings(portal, session), timeout=30)
        # The item asks the desktop only once the binding's answer is in; until then it opens the chooser.
        owner = next(owner for bound, owner, _, _ in portal.bindings() if bound == path)
        wait_for("the binding's answer", lambda: ("BindShortcuts", owner) in portal.answers(), timeout=10)
        choose_app_action(session, "choose-hot-key")
        configured = wait_for("ConfigureShortcuts", lambda: [options for method, sender, options in portal.call_log()
                                                             if method == "ConfigureShortcuts"], timeout=10)
        check([options["session"] for options in configured] == [path], f"configured {configured}")


def a_background_start_shows_no_window_until_activated(watcher):
    with Session(home_query="e2e=signin", extra_args=["--background"]) as session:
        # The page signs in inside the hidden window, and the first refresh counts the tasks on the tray item.
        signed_in(watcher, session)
        page_loads = lambda: [line for line in session.demo_log() if re.match(r"REQ GET /(\?\S*)? ", line)]
        loads = len(page_loads())  # the sign-in page, and the app it leads to
        check(loads >= 1, "no page was loaded")
        time.sleep(1)
        check(not session.visible_windows(), f"windows shown: {session.visible_windows()}")
        # Given to the running program, --background does nothing.
        check(session.run_second_instance("--background") == 0, "the second --background failed")
        time.sleep(1)
        check(not session.visible_windows(), "a second --background showed the window")
        # The first activation shows it, with the page already there.
        check(session.run_second_instance() == 0, "activating failed")
        window = session.main_window()
        check(window in session.visible_windows(), "no window")
        time.sleep(1)
        check(len(page_loads()) == loads, f"page loads {page_loads()}")


def an_old_login_entry_keeps_working_and_toggling_rewrites_it(watcher):
    entry_file = None

    def prepare(session):
        nonlocal entry_file
        # What an earlier version wrote: the program without --background.
        entry_file = Path(session.env["XDG_CONFIG_HOME"]) / "autostart" / "app.tidewick.Tidewick.desktop"
        entry_file.parent.mkdir(parents=True)
        entry_file.write_text(f'[Desktop Entry]\nType=Application\nName=Tidewick\nExec="{session.program}"\n')
        # A copy installed on this machine is hidden from the session, so the entry names the running program.
        applications = Path(session.env["XDG_DATA_HOME"]) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / entry_file.name).write_text("[Desktop Entry]\nType=Application\nName=Tidewick\nHidden=true\n")

    with Session(prepare=prepare) as session:
        item = tray_item(watcher, session)
        login = lambda: entry_labelled(item.layout(), "Open at login").props.get("toggle-state")
        check(login() == 1, "an earlier version's entry does not count as Open at login")
        choose(item, "Open at login")
        wait_for("the entry to go", lambda: not entry_file.exists())
        choose(item, "Open at login")
        wait_for("the entry to come back", entry_file.exists)
        exec_line = next(line for line in entry_file.read_text().splitlines() if line.startswith("Exec="))
        check(exec_line == f'Exec="{session.program}" --background', exec_line)


if __name__ == "__main__":
    # The tray host serves every scenario, so that the program's item always has a panel to register with.
    run([a_taken_key_is_told_once_and_another_key_works_at_once,
         choose_a_key_opens_the_chooser_and_the_key_pressed_there_works,
         no_hot_key_leaves_the_key_to_others_and_the_entries_name_none, a_free_key_is_not_told,
         without_a_notification_server_one_line_on_standard_error, wayland_without_a_portal_is_told,
         wayland_portal_binds_the_new_key_again, wayland_keyboard_shortcut_opens_the_desktops_dialog,
         kde_portal_takes_the_key_from_the_session_and_opens_no_dialog,
         kde_portal_without_its_shortcut_service_binds_only_a_changed_key, kde_key_held_by_another_program_is_told_once,
         xwayland_asks_the_portal_first,
         gnome_keeps_its_window_menu_key_on_x11, a_key_chosen_on_gnome_wayland_becomes_its_shortcut,
         xfce_keeps_its_window_menu_key, kde_keeps_krunners_key_on_x11,
         a_background_start_shows_no_window_until_activated,
         an_old_login_entry_keeps_working_and_toggling_rewrites_it], Watcher())
