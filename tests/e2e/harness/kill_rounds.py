"""Rounds of SIGKILL at random moments: the program is started, set to do something that writes or asks the service
(a refresh, a "Mark done", a resize ending in a hidden window, an "Open at login" toggle, a snapshot), killed part way,
and then what it leaves behind is checked before the next start: the state file, the autostart entry and the
snapshot each absent or whole, no helper process of the killed program still running, and the next start still
signed in.

A kill comes after a random delay, or, for a moment that writes a file, half of the time as soon as the file's
temporary copy appears beside it, while it is being written and flushed.
"""

import json
import os
import random
import re
import signal
import time
from pathlib import Path

from gi.repository import Gio, GLib

from .checks import Failure, check, wait_for
from .png import png_complete, read_png
from .session import TODAY
from .tray import choose, choose_task_action, tray_item

MOMENTS = ("refresh", "mark_done", "resize", "login_toggle", "snapshot")
TASK_COUNT = 400
AUTOSTART_NAME = "app.tidewick.Tidewick.desktop"
# The engine's helpers and the sandbox's (as the kernel names them: 15 characters at most).
HELPER_NAMES = ("WebKitWebProces", "WebKitNetworkPr", "WebKitGPUProces", "bwrap", "xdg-dbus-proxy")
HELPERS_GONE_SECONDS = 5


def task_document():
    """Enough tasks due for every "Mark done" of a long run: the label always shows a count once signed in."""
    return json.dumps({"today": TODAY, "tasks": [
        {"id": f"kill-{i}", "title": f"Task {i:03}", "date": TODAY} for i in range(TASK_COUNT)]})


def process_state(pid):
    """A process's state letter, or nothing once it has gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return stat[stat.rindex(")") + 2]


def descendants(root):
    """Every process below `root` in the process tree, wherever it is."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            children.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry.name))
    found, queue = [], [root]
    while queue:
        for pid in children.get(queue.pop(), []):
            found.append(pid)
            queue.append(pid)
    return found


def _helpers_of_home(home):
    """Running (not zombie) engine or sandbox processes started with this HOME, wherever they were reparented."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            name = (entry / "comm").read_text().strip()
            if name not in HELPER_NAMES:
                continue
            environ = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"HOME={home}".encode() in environ and process_state(entry.name) not in (None, "Z"):
            found.append((int(entry.name), name))
    return found


class KillRounds:
    """Runs rounds in one desktop session (Session with tasks=task_document() and a snapshot path; the watcher owns
    its name before the program starts). The session's first start signs in; later starts must not need to."""

    def __init__(self, session, watcher, seed, say=print):
        self.session, self.watcher, self.random, self.say = session, watcher, random.Random(seed), say
        config, state = Path(session.env["XDG_CONFIG_HOME"]), Path(session.env["XDG_STATE_HOME"])
        self.frame = state / "tidewick" / "window.ini"
        self.autostart = config / "autostart" / AUTOSTART_NAME
        self.shot = session.root / session.snapshot
        self.rounds = 0
        self.counts = {moment: 0 for moment in MOMENTS}
        self.mid_write = 0

    # One round

    def run(self, moment):
        """Starts the program (but in the first round, where the session has started it), checks that it is signed
        in, does `moment`, kills it part way and checks what is left."""
        session = self.session
        if self.rounds > 0:
            session.start_again()
        item = self.signed_in()
        if self.rounds == 0:
            session._write_home(session.base)  # later starts find the service's plain home page, no sign-in form
        do = getattr(self, "_" + moment)
        before = set(descendants(session.app.pid))
        written = do(item)
        seen_writing = self._kill(written)
        self.rounds += 1
        self.counts[moment] += 1
        self.mid_write += seen_writing
        self._check_left_behind(before)
        how = "as a temporary copy appeared" if seen_writing else "at random"
        self.say(f"round {self.rounds}: {moment}, killed {how}")

    def signed_in(self):
        """The program's tray item, once its refresh has shown the due tasks with the session kept from the first
        start."""
        session = self.session
        item = tray_item(self.watcher, session)
        label = wait_for("a signed-in refresh (the label's count)",
                         lambda: re.fullmatch("\u2726 \\d+", item.label() or "") and item.label(), timeout=60,
                         process=session.app)
        check(session.demo_log().count("SIGNIN") == 1, "the program had to sign in again")
        check(int(label.split()[1]) > 0, f"label {label!r}")
        return item

    # Moments: each starts its action and returns the file it writes (or nothing) for the kill to watch

    def _refresh(self, item):
        choose(item, "Refresh tasks")

    def _mark_done(self, item):
        menu = item.layout()
        title = next(entry.label for entry in menu.shown() if re.match(r"\d+\. Task ", entry.label or ""))
        choose_task_action(item, title.split(". ", 1)[1], "Mark done")

    def _resize(self, item):
        session = self.session
        window = session.main_window()
        session.xdotool("windowsize", window, str(self.random.randrange(700, 1400)),
                        str(self.random.randrange(500, 900)))
        time.sleep(self.random.uniform(0, 0.2))
        session.activate(window)
        session.xdotool("key", "--clearmodifiers", "ctrl+w")  # hiding the window writes its frame
        return self.frame

    def _login_toggle(self, item):
        choose(item, "Open at login")
        return self.autostart

    def _snapshot(self, item):
        # The start's own load is snapshot about three seconds after it finished.
        return self.shot

    def _kill(self, written):
        """Kills the program after a random delay, or as soon as `written` has a temporary copy beside it; true in
        the second case."""
        app = self.session.app
        deadline = time.monotonic() + (self.random.uniform(1.5, 5.0) if written == self.shot
                                       else self.random.uniform(0, 0.4))
        watch = written is not None and self.random.random() < 0.5
        seen = False
        if watch:
            deadline += 5  # the write may come a moment later
            prefix = written.name + "."
            while time.monotonic() < deadline and not seen:
                seen = written.parent.is_dir() and any(name.startswith(prefix) for name in os.listdir(written.parent))
        else:
            time.sleep(max(0.0, deadline - time.monotonic()))
        os.kill(app.pid, signal.SIGKILL)
        app.wait()
        return seen

    # What is left

    def _check_left_behind(self, before):
        session = self.session
        helpers = [pid for pid in before if process_state(pid) not in (None, "Z")]
        try:
            wait_for("the killed program's helper processes to end",
                     lambda: not [pid for pid in helpers if process_state(pid) not in (None, "Z")]
                     and not _helpers_of_home(session.env["HOME"]), timeout=HELPERS_GONE_SECONDS)
        except Failure:
            raise Failure(f"still running {HELPERS_GONE_SECONDS} s after the kill: "
                          f"{_helpers_of_home(session.env['HOME'])}") from None
        self._check_frame()
        self._check_autostart()
        if self.shot.exists():
            check(png_complete(self.shot), "the snapshot is half written")
            read_png(self.shot)

    def _check_frame(self):
        if not self.frame.exists():
            return
        keys = GLib.KeyFile()
        try:
            keys.load_from_file(str(self.frame), GLib.KeyFileFlags.NONE)
            # The file keeps the hot key's state too, which may be written before the first frame is.
            if not keys.has_group("TidewickMain"):
                return
            width, height = keys.get_integer("TidewickMain", "width"), keys.get_integer("TidewickMain", "height")
        except GLib.Error as error:
            raise Failure(f"the state file is not whole: {error.message}: {self.frame.read_bytes()!r}") from None
        check(width > 0 and height > 0, f"the state file holds {width}x{height}")

    def _check_autostart(self):
        if not self.autostart.exists():
            return
        keys = GLib.KeyFile()
        try:
            keys.load_from_file(str(self.autostart), GLib.KeyFileFlags.NONE)
            group = GLib.KEY_FILE_DESKTOP_GROUP
            kind, command = keys.get_string(group, "Type"), keys.get_string(group, "Exec")
        except GLib.Error as error:
            raise Failure(f"the autostart entry is not whole: {error.message}") from None
        check(kind == "Application", f"the autostart entry's type is {kind!r}")
        argv = GLib.shell_parse_argv(command)[1]
        check(Path(argv[0]).resolve() == self.session.program.resolve(), f"the autostart entry starts {argv!r}")
        check(Gio.DesktopAppInfo.new_from_filename(str(self.autostart)) is not None,
              "the autostart entry is not a valid desktop entry")

    def leftovers(self):
        """Temporary copies a kill left beside the files (never read by the program)."""
        found = []
        for target in (self.frame, self.autostart, self.shot):
            if target.parent.is_dir():
                found += [name for name in os.listdir(target.parent) if name.startswith(target.name + ".")]
        return found

    def summary(self):
        return (f"{self.rounds} rounds ({', '.join(f'{moment} {n}' for moment, n in self.counts.items())}); "
                f"{self.mid_write} killed as soon as a file's temporary copy appeared; "
                f"{len(self.leftovers())} temporary copies left beside the files")

    def moments(self, count):
        """`count` moments: every kind in turn, each turn in a random order."""
        chosen = []
        while len(chosen) < count:
            turn = list(MOMENTS)
            self.random.shuffle(turn)
            chosen += turn
        return chosen[:count]
