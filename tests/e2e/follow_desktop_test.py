"""The program follows the desktop: the dark style from the Settings portal, waking from sleep and the network's
return (logind and NetworkManager stand-ins on a private system bus), and the service's notifications through a
notification server stand-in."""

import signal
import subprocess
import sys
import time

from harness import Session, check, run, settle, wait_for
from harness.mock_bus import (NM_CONNECTED_GLOBAL, NM_DISCONNECTED, NOTIFICATIONS, SleepAndNetwork,
                              notification_server)
from harness.png import png_brightness
from harness.settings_portal import SettingsPortal

LIGHT = "scheme:light rgb(10, 20, 30)"
DARK = "scheme:dark rgb(200, 210, 220)"


# Captures an X window (its id in argv[2]) of the display named by DISPLAY into a PNG, in a process of its own.
CAPTURE = """import sys, gi
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11
window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(sys.argv[2]))
Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height()).savev(sys.argv[1], "png", [], [])
"""


def last_scheme(session):
    reports = session.notes("scheme:")
    return reports[-1] if reports else None


def menu_bar_brightness(session, name):
    """The mean brightness (0 to 255) of a strip of the main window's menu bar, the top of its client area."""
    path = session.root / name
    subprocess.run([sys.executable, "-c", CAPTURE, str(path), session.main_window()], env=session.env, check=True,
                   timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return png_brightness(path, (300, 4, 600, 18))  # right of the menu titles: the bar's background


def demo_process(session):
    return next(process for process in session.processes if process.args[0] == str(session.demo))


# Dark style

def dark_style_follows_the_portal_both_ways():
    """Light at the start (the portal says 0), dark when the desktop switches (1), light again (2): the page's dark
    rules and the window's style follow without a restart."""
    with SettingsPortal(color_scheme=0) as portal, Session(home_query="e2e=scheme") as session:
        settle("the page to report its colours", lambda: last_scheme(session), LIGHT, timeout=60)
        light = menu_bar_brightness(session, "light.png")
        check("ReadOne" in portal.read_log(), f"the portal was asked {portal.read_log()}")

        check(light > 150, f"the light window's menu bar has brightness {light:.0f}")

        portal.change(1)
        settle("the page's dark rules to apply", lambda: last_scheme(session), DARK)
        wait_for("the window to turn dark", lambda: menu_bar_brightness(session, "dark.png") < 100)

        portal.change(2)
        settle("the page's light rules to apply again", lambda: last_scheme(session), LIGHT)
        wait_for("the window to turn light again", lambda: menu_bar_brightness(session, "again.png") > 150)
        check(session.notes("scheme:") == [LIGHT, DARK, LIGHT], f"reports {session.notes('scheme:')}")


def dark_style_with_web_content_unsandboxed():
    """With web content outside its sandbox (it could not start) and no GPU, the page follows the desktop's dark
    style as it does sandboxed: dark from the first load, light again when the desktop switches."""
    with SettingsPortal(color_scheme=1) as portal, Session(home_query="e2e=scheme",
                                                           extra_env={"TIDEWICK_DISABLE_SANDBOX": "1"}) as session:
        settle("the page to report its colours", lambda: last_scheme(session), DARK, timeout=60)
        portal.change(2)
        settle("the page's light rules to apply", lambda: last_scheme(session), LIGHT)
        check(session.notes("scheme:") == [DARK, LIGHT], f"reports {session.notes('scheme:')}")


def older_portal_is_read_too():
    """Debian 12's portal has no ReadOne; its Read wraps the value once more. Dark from the first load."""
    with SettingsPortal(color_scheme=1, read_one=False) as portal, Session(home_query="e2e=scheme") as session:
        settle("the page to report its colours", lambda: last_scheme(session), DARK, timeout=60)
        # ReadOne, unknown to this portal, is refused by the bus library before it reaches the stand-in.
        check(portal.read_log() == ["Read"], f"the portal was asked {portal.read_log()}")
        check(session.notes("scheme:") == [DARK], f"reports {session.notes('scheme:')}")


def without_a_portal_gtk_settings_stand():
    """No portal on the bus: the user's own GTK setting (dark here) is left as it is."""
    def prepare(session):
        settings = session.root / "home" / ".config" / "gtk-3.0"
        settings.mkdir(parents=True, exist_ok=True)
        (settings / "settings.ini").write_text("[Settings]\ngtk-application-prefer-dark-theme=1\n")

    with Session(home_query="e2e=scheme", prepare=prepare) as session:
        settle("the page to report its colours", lambda: last_scheme(session), DARK, timeout=60)
        time.sleep(2)  # a late answer would turn it light
        check(session.notes("scheme:") == [DARK], f"reports {session.notes('scheme:')}")


# Sleep and the network

def one_refresh_on_return(session, leave, come_back, left, returned):
    """Nothing is refreshed when the desktop goes (`leave`: "going to sleep", ...), and exactly one refresh follows
    at once when it comes back (`come_back`: "waking", ...)."""
    before = session.quiet_refresh_count()
    leave()
    time.sleep(2)
    check(len(session.program_refreshes()) == before, f"{left} refreshed")
    come_back()
    wait_for(f"a refresh {returned}", lambda: len(session.program_refreshes()) > before, timeout=5)
    time.sleep(2)
    check(len(session.program_refreshes()) == before + 1, f"{returned} refreshed more than once")


def waking_refreshes_at_once():
    with SleepAndNetwork() as desk:
        session = desk.session
        session.quiet_refresh_count()  # the first page and its refreshes are done
        loads = len(session.page_loads())
        one_refresh_on_return(session, lambda: desk.sleep(True), lambda: desk.sleep(False),
                              "going to sleep", "after waking")
        check(len(session.page_loads()) == loads, "a page that had loaded fine was loaded again")


def the_networks_return_refreshes():
    with SleepAndNetwork() as desk:
        one_refresh_on_return(desk.session, lambda: desk.network_state(NM_DISCONNECTED),
                              lambda: desk.network_state(NM_CONNECTED_GLOBAL), "losing the network",
                              "when the network returns")


def waking_with_the_network_refreshes_once():
    """The network went with the sleep and returns with the wake. The service is held still meanwhile, so the
    first refresh is surely still out when the second event comes: one request, not two."""
    with SleepAndNetwork() as desk:
        session = desk.session
        before = session.quiet_refresh_count()
        desk.network_state(NM_DISCONNECTED)
        desk.sleep(True)
        demo = demo_process(session)
        demo.send_signal(signal.SIGSTOP)
        try:
            desk.sleep(False)
            desk.network_state(NM_CONNECTED_GLOBAL)
            time.sleep(2)
        finally:
            demo.send_signal(signal.SIGCONT)
        wait_for("the refresh after waking", lambda: len(session.program_refreshes()) > before, timeout=10)
        time.sleep(3)
        check(len(session.program_refreshes()) == before + 1,
              f"{len(session.program_refreshes()) - before} refreshes for one wake with the network")


def a_page_that_failed_offline_loads_again_on_waking():
    with SleepAndNetwork(faults=True) as desk:
        session = desk.session
        window = session.main_window()
        loads = len(session.page_loads())
        session.set_fault("refuse")  # the service's listener closes: its pages cannot be reached
        session.activate(window)
        session.xdotool("key", "--clearmodifiers", "ctrl+r")
        time.sleep(3)  # the reload fails at once, and its error page shows
        session.set_fault("none")
        check(len(session.page_loads()) == loads, "the page reached the service while it refused")
        desk.sleep(False)
        wait_for("the page to be loaded again after waking", lambda: len(session.page_loads()) > loads, timeout=10)
        desk.network_state(NM_DISCONNECTED)
        desk.network_state(NM_CONNECTED_GLOBAL)
        time.sleep(3)
        check(len(session.page_loads()) == loads + 1, "the page was loaded again more than once")


# Notifications

def shown_titles(server):
    return [arguments[3] for arguments in server.method_calls("Notify")]


def service_notifications_reach_the_desktop_others_do_not():
    with notification_server("/dev/null") as server, Session(home_query="e2e=notify") as session:
        wait_for("the service's notification", lambda: "From the service" in shown_titles(server), timeout=60)
        wait_for("the frame's attempts", lambda: len(session.notes("frame-")) >= 3, timeout=30)
        time.sleep(2)  # what a late notification of the frame would need
        check(shown_titles(server) == ["From the service"], f"the server was asked to show {shown_titles(server)}")
        check(session.notes("notification-") == ["notification-permission:granted", "notification-shown"],
              f"the service page saw {session.notes('notification-')}")
        frame = sorted(session.notes("frame-"))
        check(frame == ["frame-notification-error", "frame-permission:default", "frame-request:denied"],
              f"the frame saw {frame}")


def choosing_a_notification_brings_the_window_back():
    with notification_server("/dev/null") as server, Session(home_query="e2e=notify") as session:
        window = session.main_window()
        wait_for("the service's notification", lambda: "From the service" in shown_titles(server), timeout=60)
        session.hide_with_ctrl_w(window)
        shown = len(server.method_calls("Notify"))
        check(shown == 1, f"{shown} notifications")
        # The mock numbers its notifications from 1; "default" is the action of a click on the notification itself.
        server.emit(NOTIFICATIONS[0], "ActionInvoked", "us", [1, "default"])
        wait_for("the window to come back", lambda: window in session.visible_windows(), timeout=10)
        wait_for("the page to hear of the click", lambda: session.notes("notification-clicked"), timeout=10)


if __name__ == "__main__":
    run([dark_style_follows_the_portal_both_ways, dark_style_with_web_content_unsandboxed, older_portal_is_read_too, without_a_portal_gtk_settings_stand,
         waking_refreshes_at_once, the_networks_return_refreshes, waking_with_the_network_refreshes_once,
         a_page_that_failed_offline_loads_again_on_waking, service_notifications_reach_the_desktop_others_do_not,
         choosing_a_notification_brings_the_window_back])
