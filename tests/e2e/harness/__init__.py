"""The end-to-end tests' harness: a desktop session with the demo service and the real program (session), waiting
and checking (checks), running a file's scenarios by name (scenarios), PNG files (png), the session bus and its
stand-ins for a panel, a dock and the desktop portals (bus, sni_watcher, dock, portal, settings_portal),
python3-dbusmock's logind, NetworkManager and notification server (mock_bus), the tray item as a panel uses it
(tray), and the accessibility bus with the window's menus as a screen reader reads them (accessibility); for the
stop and sandbox tests, rounds of SIGKILL at random moments (kill_rounds, which bench/ runs at length too), a
launcher under which no namespace can be made (no_namespaces), and the web processes' confinement (confinement);
for the paste and drop tests, two programs a test starts on its display: a clipboard owner (clipboard_owner.py) and
a drag source of files (drag_source.py).

The test files beside this folder import it as `harness`; scripts/ and bench/, run as modules from the source
tree's top folder (`python3 -m bench.soak`), as `tests.e2e.harness`. Only png, tray, kill_rounds and the bus modules
(bus, sni_watcher, dock, portal) and accessibility need the GObject bindings (python3-gi), accessibility also
python3-pyatspi.
"""

from .checks import Failure, check, settle, wait_for
from .scenarios import Skip, run
from .session import BUILD, SOURCE, TODAY, Session

__all__ = ["BUILD", "SOURCE", "TODAY", "Failure", "Session", "Skip", "check", "run", "settle", "wait_for"]
