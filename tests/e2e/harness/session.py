"""One desktop session: a real display server (an X server and window manager, or a Wayland compositor), the
demo service and the tidewick program, on the session bus the test runs on.

Each scenario runs the program as a user would, with its own HOME and XDG directories, and looks at it from
outside: the demo service's request log, files the program writes, and (on X11) the windows it shows.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.request
from pathlib import Path

from .checks import Failure, check, wait_for

SOURCE = Path(__file__).resolve().parents[3]
BUILD = Path(os.environ.get("TIDEWICK_BUILD_DIR", SOURCE / "build"))
PROGRAM = BUILD / "bin" / "tidewick"
DEMO = BUILD / "tools" / "demo-service" / "tidewick-demo-service"
E2E = Path(__file__).resolve().parents[1]  # the window managers' configurations
TODAY = "2026-12-16"


# Lines that GLib, GTK and the libraries print on the program's behalf ("(tidewick:123): Gtk-WARNING **: ...",
# "** (tidewick:123): CRITICAL **", "Gtk-Message: ...", keybinder's "Binding ... failed").
PROGRAM_NOISE = re.compile(r"(\((tidewick|bin/tidewick)[^)]*\): |^\*\* |-(WARNING|CRITICAL|Message|ERROR) \*\*|"
                           r"Gtk-Message|Binding '.*' failed|WARNING|CRITICAL)")
# The web engine's own processes and drivers report through the same stream; they are not the program's doing. A
# web process in WebKit's sandbox is process 2 of its own PID namespace, and may print before it has its name.
# GTK 3's print dialog, read by a screen reader, asks for the tabs of the pages it takes away as it closes.
FOREIGN_NOISE = re.compile(r"(WebKitWebProcess|WebKitNetworkProcess|WebKitGPUProcess|\(process:2\)|libEGL|MESA|"
                           r"Mesa|dri3|glx|Gdk-Message: .*Error reading events from display|"
                           r"Gtk-CRITICAL .*gtk_notebook_get_tab_label: assertion 'list != NULL' failed)")


def _process_argvs():
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            argv = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        yield int(entry.name), [part.decode(errors="replace") for part in argv]


def _parent(pid):
    try:
        return int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def _group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _environ(path):
    """An environment as /proc/<pid>/environ holds it (NUL-separated), as a dict."""
    entries = path.read_bytes().split(b"\0")
    return dict(entry.decode(errors="replace").split("=", 1) for entry in entries if b"=" in entry)


def hide_installed_launcher(session):
    """For a Session's `prepare`: a hidden launcher of the session's own, under its XDG_DATA_HOME, shadows the one
    of a Tidewick installed on this machine (the user's package, or another test's install meanwhile), which the
    program would otherwise name in its autostart entry in place of the program under test."""
    applications = Path(session.env["XDG_DATA_HOME"]) / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / "app.tidewick.Tidewick.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Tidewick\nHidden=true\n")


def register_default_application(env, name, script, types):
    """Makes a launcher entry under env's XDG_DATA_HOME that runs `script` (a shell script's text, given the address
    or file as $1), written beside it, and the user's default for each MIME type or scheme handler of `types`
    (added to env's mimeapps.list, which the session starts with its own defaults)."""
    data = Path(env["XDG_DATA_HOME"])
    applications = data / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    program = data / f"{name}.sh"
    program.write_text("#!/bin/sh\n" + script)
    program.chmod(0o755)
    (applications / f"{name}.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName={name} stand-in\nExec={program} %u\n"
        f"MimeType={';'.join(types)};\nNoDisplay=true\n")
    mimeapps = Path(env["XDG_CONFIG_HOME"]) / "mimeapps.list"
    defaults = mimeapps.read_text() if mimeapps.exists() else "[Default Applications]\n"
    mimeapps.write_text(defaults + "".join(f"{kind}={name}.desktop\n" for kind in types))


class Session:
    """One desktop session with the demo service and the program. Use as a context manager."""

    def __init__(self, home_query="", tasks=None, snapshot=None, extra_args=(), home_path="", extra_env=None,
                 program=PROGRAM, display="x11", faults=False, prepare=None,
                 window_manager="openbox-rc.xml", demo=DEMO, launcher=()):
        """`program` and `demo` are the program and demo service binaries to run. `display` is "x11" (Xvfb and
        openbox) or "wayland" (weston; the program gets no X display). `faults`: the demo service gets its fault
        control listener and a TLS listener with a self-signed certificate made now (see set_fault).
        `prepare(session)` runs once the session's folders exist, before the program starts; `window_manager` names
        the window manager's configuration in tests/e2e/. `launcher` is put before the program's command line (a
        command that becomes the program, keeping its process id)."""
        check(display in ("x11", "wayland"), f"unknown display kind {display}")
        self.display = display
        self.source_program = Path(program)  # copied into the session's own prefix
        self.demo = Path(demo)
        self.faults = faults
        self.window_manager = window_manager
        self.home_query = home_query
        self.home_path = home_path
        self.extra_env = dict(extra_env or {})
        self.tasks = tasks
        self.snapshot = snapshot
        self.extra_args = list(extra_args)
        self.prepare = prepare
        self.launcher = list(launcher)
        self.starts = 0
        self.processes = []
        self.root = Path(tempfile.mkdtemp(prefix="tidewick-e2e-"))

    # Setting up

    def __enter__(self):
        try:
            self.start_desktop()
            self._install_program()
            self._install_browser_stand_in()
            if self.prepare:
                self.prepare(self)
            self._start_program(self.extra_args)
            return self
        except BaseException:
            self.close(failed=True)
            raise

    def __exit__(self, kind, *_):
        if kind is None:
            try:
                self._check_quiet()
            except Failure:
                self.close(failed=True)
                raise
        self.close(failed=kind is not None)
        return False

    def start_desktop(self):
        """Starts the display server and the demo service, and no program: for a tool that starts programs of its
        own on this desktop (the desktop benchmark). End the session with close()."""
        self._start_display()
        self._start_demo_service()

    def close(self, failed=False):
        """Stops everything the session started and removes its folder; when it `failed`, prints the end of each
        log first."""
        self._stop_all()
        self._report_and_clean(failed)

    def _stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            # The program's web engine processes share its process group and may outlive it for a moment.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass

    def _report_and_clean(self, failed):
        if failed:
            for name in self._app_logs() + ["demo.log", "demo.out.log", "openbox.log", "weston.log", "weston.out.log"]:
                path = self.root / name
                if path.exists():
                    tail = path.read_text(errors="replace").splitlines()[-25:]
                    print(f"--- {name} ---\n" + "\n".join(tail), file=sys.stderr)
        shutil.rmtree(self.root, ignore_errors=True)

    def _app_logs(self):
        return ["app.log"] + [f"app{n}.log" for n in range(2, self.starts + 1)]

    def _check_quiet(self):
        """The program prints nothing of its own: no GLib/GTK warning, critical or message, no library complaint
        about something it did. The web engine's helper processes and the X server's extensions are not the
        program's doing and are left out."""
        for name in self._app_logs():
            path = self.root / name
            lines = path.read_text(errors="replace").splitlines() if path.exists() else []
            noisy = [line for line in lines if PROGRAM_NOISE.search(line) and not FOREIGN_NOISE.search(line)]
            check(not noisy, f"the program printed in {name}: {noisy[:5]}")

    def _spawn(self, argv, log_name, env=None):
        log = open(self.root / f"{log_name}.log", "ab")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, env=env or self.env,
                                   stdin=subprocess.DEVNULL, cwd=self.root, start_new_session=True)
        self.processes.append(process)
        return process

    def spawn(self, argv, log_name):
        """Starts a helper of the session (a sound server, say) in its environment; it is stopped with the session."""
        return self._spawn(argv, log_name)

    def _start_xvfb(self):
        """Starts an X server of its own and returns its display name."""
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(read_end, 16)
            if not piece:
                raise Failure("Xvfb did not start")
            number += piece
        os.close(read_end)
        return ":" + number.decode().strip()

    def _start_display(self):
        home = self.root / "home"
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DBUS_SESSION_BUS_ADDRESS": os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""),
            "HOME": str(home),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_STATE_HOME": str(home / ".local/state"),
            "XDG_RUNTIME_DIR": str(self.root / "runtime"),
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            # Settings in a key file under the session's XDG_CONFIG_HOME: dconf's service would be started by the
            # bus with the test runner's own home, and outlive the session.
            "GSETTINGS_BACKEND": "keyfile",
        }
        # A sanitizer build's settings (where reports go, leak checking) pass through to everything started.
        self.env.update({key: value for key, value in os.environ.items() if key.endswith("SAN_OPTIONS")})
        for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            Path(self.env[key]).mkdir(parents=True, exist_ok=True)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        if self.display == "wayland":
            self._start_weston()
            return
        self.env["DISPLAY"] = self._start_xvfb()
        self.env["GDK_BACKEND"] = "x11"
        self._spawn(["openbox", "--config-file", str(E2E / self.window_manager)], "openbox")

    def _start_weston(self):
        """A Wayland compositor for the program, which gets no X display and picks its backend by itself.

        Weston's headless backend has no seat: no window there ever gets the keyboard focus, so a window is never
        "in use" and the hot key could never hide it. Its X11 backend has a seat; the Xvfb behind it is only
        weston's output and input, and its name stays out of the program's environment."""
        socket = "tidewick-e2e"
        weston_env = {key: self.env[key] for key in ("PATH", "HOME", "XDG_RUNTIME_DIR", "LANG")}
        weston_env["DISPLAY"] = self._start_xvfb()
        # The X server behind weston's window: keys and clicks sent there reach the Wayland client weston focuses.
        self.weston_input_display = weston_env["DISPLAY"]
        self._spawn(["weston", "--backend=x11-backend.so", f"--socket={socket}", "--width=1600", "--height=1000",
                     "--use-pixman", "--no-config", "--idle-time=0", f"--log={self.root / 'weston.log'}"],
                    "weston.out", env=weston_env)
        wait_for("the Wayland socket", lambda: (Path(self.env["XDG_RUNTIME_DIR"]) / socket).exists())
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["XDG_SESSION_TYPE"] = "wayland"

    def _start_demo_service(self):
        port_file = self.root / "demo.port"
        argv = [str(self.demo), "--port", "0", "--port-file", str(port_file), "--log", str(self.root / "demo.log"),
                "--today", TODAY]
        if self.tasks is not None:
            self.tasks_file = self.root / "tasks.json"
            self.tasks_file.write_text(self.tasks)
            argv += ["--tasks", str(self.tasks_file)]
        if self.faults:
            certificate, key = self.root / "cert.pem", self.root / "key.pem"
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                            "-keyout", str(key), "-out", str(certificate)],
                           check=True, capture_output=True, timeout=60)
            argv += ["--control-port-file", str(self.root / "control.port"), "--tls-certificate", str(certificate),
                     "--tls-key", str(key), "--tls-port-file", str(self.root / "tls.port")]
        self._spawn(argv, "demo.out")
        self.port = int(wait_for("the demo service", lambda: port_file.exists() and port_file.read_text().strip()))
        self.base = f"http://127.0.0.1:{self.port}/"
        if self.faults:
            self.control_port = int((self.root / "control.port").read_text())
            self.tls_port = int((self.root / "tls.port").read_text())

    def _install_program(self):
        # The program finds its bundle information beside its own binary, so each session gets its own copy.
        prefix = self.root / "prefix"
        (prefix / "bin").mkdir(parents=True)
        (prefix / "share" / "tidewick").mkdir(parents=True)
        self.program = prefix / "bin" / "tidewick"
        shutil.copy2(self.source_program, self.program)
        # The program's own icons, as an install lays them out beside bin/ (the build tree has the same shape).
        source_icons = self.source_program.parent.parent / "share" / "icons"
        for icon in source_icons.glob("hicolor/*/apps/app.tidewick.Tidewick.*"):
            target = prefix / "share" / "icons" / icon.relative_to(source_icons)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(icon, target)
        # And its translations, where it looks for them.
        source_catalogues = self.source_program.parent.parent / "share" / "locale"
        for catalogue in source_catalogues.glob("*/LC_MESSAGES/tidewick.mo"):
            target = prefix / "share" / "locale" / catalogue.relative_to(source_catalogues)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(catalogue, target)
        # And its settings schema, compiled, where the program looks first.
        source_schemas = self.source_program.parent.parent / "share" / "glib-2.0" / "schemas" / "gschemas.compiled"
        if source_schemas.exists():
            self.schemas = prefix / "share" / "glib-2.0" / "schemas"
            self.schemas.mkdir(parents=True)
            shutil.copy2(source_schemas, self.schemas)
        self._write_home(self.base + self.home_path + (("?" + self.home_query) if self.home_query else ""))

    def _write_home(self, home):
        (self.program.parent.parent / "share" / "tidewick" / "info.json").write_text('{"TidewickURL": "%s"}\n' % home)

    def restart_program(self, home):
        """Quits the program (with its web processes) and starts it again, same user, pointed at `home`."""
        self.app.send_signal(signal.SIGTERM)
        try:
            self.app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()
        try:
            os.killpg(self.app.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        self._write_home(home)
        self.app = self._spawn(self.launcher + [str(self.program)] + self._snapshot_args() + self.extra_args, "app",
                               env={**self.env, **self.extra_env})

    def gsettings(self, *args):
        """Runs gsettings on the program's settings as the session's user would (`set`, `get`, ...); its output."""
        env = {**self.env, "GSETTINGS_SCHEMA_DIR": str(self.schemas)}
        result = subprocess.run(["gsettings", *args], env=env, capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, f"gsettings {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def set_fault(self, mode):
        """Switches the demo's task API to a fault mode ("none" ends it)."""
        url = f"http://127.0.0.1:{self.control_port}/control/fault?mode={mode}"
        with urllib.request.urlopen(url, timeout=120) as answer:
            check(answer.status == 200, f"the demo refused fault mode {mode}")

    def _install_browser_stand_in(self):
        """A default browser (and mail program) that only writes down what it was asked to open."""
        self.opened_file = self.root / "opened.txt"
        self.browser_env_file = self.root / "browser-env.txt"
        register_default_application(self.env, "e2e-browser",
                                     f'cat /proc/$$/environ > "{self.browser_env_file}"\n'
                                     f'printf "%s\\n" "$1" >> "{self.opened_file}"\n',
                                     ["x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto"])

    def _start_program(self, args):
        self.starts += 1
        self.app = self._spawn(self.launcher + [str(self.program)] + self._snapshot_args() + list(args),
                               "app" if self.starts == 1 else f"app{self.starts}", env={**self.env, **self.extra_env})

    def start_again(self, *args):
        """Starts the program once more, with `args`, after it has ended (killed, or quit by a signal)."""
        check(self.app.poll() is not None, "the program still runs")
        self._start_program(args)

    def restart(self, *args):
        """Quits the program as a user does (Ctrl+Q in its window; on Wayland, where no key can be sent to it, its
        Quit action over the session bus) and starts it again with `args`."""
        if self.display == "wayland":
            subprocess.run(["gdbus", "call", "--session", "--dest", "app.tidewick.Tidewick", "--object-path",
                            "/app/tidewick/Tidewick", "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"],
                           env=self.env, capture_output=True, timeout=30, check=True)
        else:
            window = self.main_window()
            self.xdotool("windowactivate", "--sync", window)
            self.xdotool("key", "--clearmodifiers", "ctrl+q")
        try:
            self.app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("Ctrl+Q did not quit the program") from None
        # The engine's helper processes share the program's process group; the next start must not meet them.
        group = self.app.pid
        wait_for("the program's helper processes to end", lambda: not _group_alive(group), timeout=30)
        self._start_program(args)

    def _snapshot_args(self):
        return ["--snapshot", str(self.snapshot)] if self.snapshot else []

    # Looking from outside

    def demo_log(self):
        path = self.root / "demo.log"
        return path.read_text(errors="replace").splitlines() if path.exists() else []

    def requests(self, method, path_prefix):
        """The request lines of the demo log for this method whose path starts with `path_prefix`."""
        marker = f"REQ {method} {path_prefix}"
        return [line for line in self.demo_log() if line.startswith(marker)]

    def log_entries(self, kind):
        """The texts of the demo log's event lines of one kind (NOTE, CHAT, DONE), decoded."""
        return [json.loads(line[len(kind) + 1:]) for line in self.demo_log() if line.startswith(kind + " ")]

    def process_stats(self):
        """(resident memory in KiB, threads, open descriptors) of the program's own process."""
        fields = dict(line.split(":", 1) for line in Path(f"/proc/{self.app.pid}/status").read_text().splitlines())
        rss = int(fields["VmRSS"].split()[0])
        return rss, int(fields["Threads"]), len(os.listdir(f"/proc/{self.app.pid}/fd"))

    def log_entries_raw(self, kind):
        """The rest of the demo log's lines of one kind, as written."""
        return [line[len(kind) + 1:] for line in self.demo_log() if line.startswith(kind + " ")]

    def notes(self, prefix=""):
        """The page's notes (the demo log's NOTE entries), those that start with `prefix` (a string, or a tuple of
        them)."""
        return [note for note in self.log_entries("NOTE") if note.startswith(prefix)]

    def page_loads(self):
        """Main page loads of the web application (the home page, with or without its query)."""
        return [line for line in self.demo_log() if re.match(r"REQ GET /(\?\S*)? ", line)]

    def program_refreshes(self):
        """The task requests the program itself sends (the page's own fetch carries the engine's User-Agent)."""
        return [line for line in self.requests("GET", "/api/tasks")
                if "user-agent" not in line.split(" headers=", 1)[-1].lower().split(",")]

    def quiet_refresh_count(self):
        """The number of the program's refreshes once a second has passed without a new one."""
        seen = []

        def settled():
            count = len(self.program_refreshes())
            seen.append(count)
            return len(seen) > 10 and seen[-11] == count

        wait_for("the refreshes to settle", settled, timeout=60)
        return seen[-1]

    def opened(self):
        return self.opened_file.read_text().splitlines() if self.opened_file.exists() else []

    def browser_environment(self):
        """The environment the browser stand-in was last started with."""
        return _environ(self.browser_env_file)

    @staticmethod
    def process_environment(pid):
        return _environ(Path(f"/proc/{pid}/environ"))

    def background_work_done(self):
        """Waits until the program has done what waits for its first page (the tray item, the dock entry, the hot
        key, the first refresh; all in one step): its dock entry's object is on the session bus then."""
        # GObject introspection is loaded here only: the benchmarks take this module without it.
        from gi.repository import GLib
        from .dock import query

        def exported():
            try:
                query("app.tidewick.Tidewick", "/app/tidewick/Tidewick/LauncherEntry")
                return True
            except GLib.Error:
                return False

        wait_for("the program's work after the first page", exported, timeout=30, interval=0.25, process=self.app)

    def xdotool(self, *args, check_result=True):
        check(self.display == "x11", "xdotool needs an X display")
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        self._last_xdotool_ok = result.returncode == 0
        if check_result and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout.split()

    def activate(self, window):
        """Brings `window` forward and focuses it, waiting for a window manager still starting up to take the
        request (until then xdotool reports that it supports no active window)."""
        def activated():
            self.xdotool("windowactivate", "--sync", window, check_result=False)
            return self._last_xdotool_ok

        wait_for(f"the window manager to activate {window}", activated, timeout=30, interval=0.25)

    def hide_with_ctrl_w(self, window):
        """Hides `window` as a user does, with Ctrl+W on it, and waits until it is gone from the screen."""
        self.activate(window)
        self.xdotool("key", "--clearmodifiers", "ctrl+w")
        wait_for("the window to hide", lambda: window not in self.visible_windows())

    def click_page(self, window):
        """Clicks the page in `window` as a user does. The test pages that wait for a click cover themselves with
        their button, so the window's middle hits it."""
        self.activate(window)
        self.xdotool("mousemove", "--window", window, "400", "300", "click", "1")

    def transient_for(self, window):
        """What the window manager is told `window` belongs to (its WM_TRANSIENT_FOR), or None."""
        result = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], env=self.env, capture_output=True,
                                text=True, timeout=30)
        check(result.returncode == 0, f"xprop -id {window} failed: {result.stderr.strip()}")
        return None if "not found" in result.stdout else result.stdout.strip()

    def visible_windows(self):
        """The program's mapped top-level windows (the main window and any dialog)."""
        return self.xdotool("search", "--onlyvisible", "--pid", str(self.app.pid), check_result=False)

    def main_window(self):
        return wait_for("the main window", lambda: next(
            (w for w in self.xdotool("search", "--onlyvisible", "--name", "^Tidewick$", check_result=False)),
            None))

    def web_processes(self):
        """The process ids of the program's web content processes (its descendants named WebKitWebProcess)."""
        children = {}
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
                comm = (entry / "comm").read_text().strip()
            except OSError:  # gone meanwhile
                continue
            parent = int(stat[stat.rindex(")") + 2:].split()[1])
            children.setdefault(parent, []).append((int(entry.name), comm))
        found, queue = [], [self.app.pid]
        while queue:
            for pid, comm in children.get(queue.pop(), []):
                queue.append(pid)
                if comm.startswith("WebKitWebProces"):  # the kernel keeps 15 characters of the name
                    found.append(pid)
        return found

    def run_second_instance(self, *args, extra_env=None):
        """Starts the program again, as a launcher or a link would; it hands over to the first and exits."""
        result = subprocess.run([str(self.program), *args], env={**self.env, **(extra_env or {})},
                                capture_output=True, text=True, timeout=30, cwd=self.root)
        # Its bubblewrap trial starts with it and must end with it, not outlive it as an orphan (other sessions'
        # trials still have their parent).
        left = [pid for pid, argv in _process_argvs()
                if argv[1:3] == ["--unshare-all", "--die-with-parent"] and _parent(pid) == 1]
        check(not left, f"the second launch left its sandbox trial running: {left}")
        return result.returncode

