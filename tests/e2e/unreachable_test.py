"""The service out of reach: started against a refused port, a name that does not resolve, a certificate that is
not valid, or no network at all (a NetworkManager stand-in on a private system bus), the window shows the program's
own page, read here through the accessibility bus (AT-SPI) as a screen reader reads it, in the light or dark style;
"Try Again", or the network's return, brings the service's page in its place. Loads that end cancelled (a link
handed to the browser, a download) never show it. On X11 and on Wayland."""

import socket
import subprocess
import sys
import time

from harness import Session, check, run, settle, wait_for
from harness.accessibility import AccessibilityBus, afresh, application, with_accessibility
from harness.mock_bus import NETWORK_MANAGER, NM_CONNECTED_GLOBAL, NM_DISCONNECTED, Mock, SystemBus
from harness.png import png_brightness
from harness.settings_portal import SettingsPortal

REFUSED = "The service refused the connection. It may be down or restarting; try again in a moment."
NOT_LOOKED_UP = "The service's name could not be looked up. Check your internet connection."
OFFLINE = "This computer is not connected to a network. Tidewick tries again as soon as it is."
# NetworkManager's connectivity: 1 is none, 4 full.
NM_CONNECTIVITY_NONE = 1
NM_CONNECTIVITY_FULL = 4

# Captures an X window (its id in argv[2]) of the display named by DISPLAY into a PNG, in a process of its own.
CAPTURE = """import sys, gi
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11
window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(sys.argv[2]))
Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height()).savev(sys.argv[1], "png", [], [])
"""


def refused_port():
    """A port on this machine where nothing listens."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def pointed_at(home, refuse=False):
    """A session's prepare step: the program reports to the accessibility bus and loads `home`; with `refuse`, the
    demo service's listener is closed first."""
    def prepare(session):
        with_accessibility(session)
        if refuse:
            session.set_fault("refuse")
        if home:
            session._write_home(home)
    return prepare


def _texts(accessible, found):
    import pyatspi
    for k in range(accessible.getChildCount()):
        child = accessible.getChildAtIndex(k)
        if child is None:
            continue
        if child.getRole() in (pyatspi.ROLE_HEADING, pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_PUSH_BUTTON):
            name = child.name or child.queryText().getText(0, -1)
            if name.strip("\ufffc "):
                found.append((child.getRoleName(), name))
        _texts(child, found)
    return found


def _document(accessible):
    import pyatspi
    for k in range(accessible.getChildCount()):
        child = accessible.getChildAtIndex(k)
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            return child
        below = _document(child)
        if below is not None:
            return below
    return None


@afresh
def page(pid):
    """The page in the window as a screen reader reads it: (its title, [(role, text) of each heading, paragraph and
    button]), or None before there is one."""
    app = application(pid)
    app.clearCache()
    document = _document(app)
    return None if document is None else (document.name, _texts(document, []))


def failure_page(title, explanation, address):
    return (title, [("heading", title), ("paragraph", explanation), ("paragraph", address),
                    ("push button", "Try Again")])


def try_again(pid):
    """Chooses "Try Again" as a screen reader's user does."""
    import pyatspi
    app = application(pid)
    app.clearCache()
    found = []

    def look(accessible):
        for k in range(accessible.getChildCount()):
            child = accessible.getChildAtIndex(k)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == "Try Again":
                found.append(child)
            look(child)

    look(_document(app))
    check(len(found) == 1, f"{len(found)} Try Again buttons")
    found[0].queryAction().doAction(0)


def page_brightness(session, name):
    """The mean brightness (0 to 255) of a patch of the page's background, above its texts."""
    path = session.root / name
    subprocess.run([sys.executable, "-c", CAPTURE, str(path), session.main_window()], env=session.env, check=True,
                   timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return png_brightness(path, (40, 60, 400, 120))


def the_service_replaces_it(session, pid):
    """Waits for the service's page (its home page, loaded from the demo) in place of the failure page."""
    wait_for("the service's page to be requested", session.page_loads, timeout=30)
    wait_for("the service's page in the window", lambda: (page(pid) or ("", []))[0] == "Tidewick demo",
             timeout=30)


def a_refused_connection_shows_the_page_and_try_again_loads_the_service(_bus):
    """The demo's listener closed as the program starts: the page names the configured host and the refusal, the
    address and "Try Again", in the light style; no snapshot is written of it. "Try Again" once the service is back
    loads the service's page, and its snapshot follows."""
    with Session(home_query="e2e=signin", faults=True, prepare=pointed_at(None, refuse=True),
                 snapshot="snapshot.png") as session:
        snapshot = session.root / "snapshot.png"  # the program runs in the session's folder
        pid = session.app.pid
        home = session.base + "?e2e=signin"
        settle("the failure page", lambda: page(pid),
               failure_page("Tidewick cannot reach 127.0.0.1", REFUSED, home), timeout=60)
        brightness = page_brightness(session, "light.png")
        check(brightness > 200, f"the light page has brightness {brightness:.0f}")
        check(not snapshot.exists(), "a snapshot was written of the failure page")
        check(not session.page_loads(), "the service was reached while it refused")

        session.set_fault("none")
        try_again(pid)
        the_service_replaces_it(session, pid)
        wait_for("the service page's snapshot", snapshot.exists, timeout=30)


def an_unresolvable_name_shows_the_page_in_the_dark_style(_bus):
    """A host under .invalid, in a desktop that prefers dark: the page says the name could not be looked up, drawn
    dark."""
    home = "http://app.tidewick.invalid/"
    with SettingsPortal(color_scheme=1), Session(prepare=pointed_at(home)) as session:
        settle("the failure page", lambda: page(session.app.pid),
               failure_page("Tidewick cannot reach app.tidewick.invalid", NOT_LOOKED_UP, home), timeout=60)
        # Darker than the dark window (53) that a page painting no background of its own would leave showing.
        brightness = page_brightness(session, "dark.png")
        check(brightness < 45, f"the dark page has brightness {brightness:.0f}")


def without_a_network_the_networks_return_loads_the_service(_bus):
    """NetworkManager says there is no network as the program starts, and the service cannot be reached: "No
    network". The service comes back, then the network: the page is the service's without a click."""
    with SystemBus() as bus, Mock("networkmanager", *NETWORK_MANAGER, system_bus=bus) as network:
        network.call("SetConnectivity", "u", (NM_CONNECTIVITY_NONE,))
        network.call("SetGlobalConnectionState", "u", (NM_DISCONNECTED,))
        with Session(home_query="e2e=signin", faults=True, prepare=pointed_at(None, refuse=True),
                     extra_env={"DBUS_SYSTEM_BUS_ADDRESS": bus.address}) as session:
            pid = session.app.pid
            settle("the failure page", lambda: page(pid),
                   failure_page("No network", OFFLINE, session.base + "?e2e=signin"), timeout=60)
            session.set_fault("none")
            network.call("SetConnectivity", "u", (NM_CONNECTIVITY_FULL,))
            network.call("SetGlobalConnectionState", "u", (NM_CONNECTED_GLOBAL,))
            the_service_replaces_it(session, pid)


def a_certificate_that_is_not_valid_says_so(_bus):
    """The demo's TLS listener, whose certificate is its own: no secure connection, and no network failure."""
    def prepare(session):
        with_accessibility(session)
        session._write_home(f"https://127.0.0.1:{session.tls_port}/")

    with Session(faults=True, prepare=prepare) as session:
        settle("the failure page", lambda: page(session.app.pid),
               failure_page("Tidewick cannot reach 127.0.0.1", "A secure connection to the service could not be made.",
                            f"https://127.0.0.1:{session.tls_port}/"), timeout=60)


def the_page_title_holds(session, title, seconds=3.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen = page(session.app.pid)
        check(seen is None or seen[0] == title, f"the window shows {seen}, not the page {title!r}")
        time.sleep(0.2)


def cancelled_loads_keep_the_page(_bus):
    """A navigation handed to the browser and a page that turns into a download end as cancelled loads: the page
    that was there stays, never the failure page."""
    cases = [("links", "the link handed to the browser",
              lambda session: any("/outside?from=links" in url for url in session.opened())),
             ("download", "the download's request", lambda session: session.requests("GET", "/attachment"))]
    for scenario, what, happened in cases:
        with Session(home_query=f"e2e={scenario}", prepare=pointed_at(None)) as session:
            settle(f"the {scenario} page", lambda: (page(session.app.pid) or ("", []))[0], "Tidewick demo",
                   timeout=60)
            wait_for(what, lambda: happened(session), timeout=30)
            the_page_title_holds(session, "Tidewick demo")


def on_wayland_too(_bus):
    """The same page under weston, with no X display."""
    home = f"http://127.0.0.1:{refused_port()}/"
    with Session(display="wayland", prepare=pointed_at(home)) as session:
        settle("the failure page", lambda: page(session.app.pid),
               failure_page("Tidewick cannot reach 127.0.0.1", REFUSED, home), timeout=60)


if __name__ == "__main__":
    run([a_refused_connection_shows_the_page_and_try_again_loads_the_service,
         an_unresolvable_name_shows_the_page_in_the_dark_style, without_a_network_the_networks_return_loads_the_service,
         a_certificate_that_is_not_valid_says_so, cancelled_loads_keep_the_page, on_wayland_too], AccessibilityBus())
