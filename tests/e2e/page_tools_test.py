"""What a chat asks of a browser, as a user, a screen reader and the desktop see it: finding text in the page (the find
bar read through the accessibility bus), printing it ("Print to File" in GTK's print dialog, the PDF's text read
back with pdftotext), and a download from the service's storage host told in a notification whose buttons open the
file and show it in its folder (against a notification server, a file manager and a default application of the
test's own), with its progress on the dock's launcher entry.
"""

import shutil
import subprocess
import time
from pathlib import Path

from harness import Session, check, run, wait_for
from harness.accessibility import AccessibilityBus, afresh, application, with_accessibility
from harness.dock import Dock
from harness.file_manager import FileManager
from harness.find_bar import find_bar_showing, find_status, walk
from harness.mock_bus import NOTIFICATIONS, SystemBus, notification_server
from harness.session import register_default_application

ATTACHMENT = "tidewick-demo-attachment.txt"


def page_tools(tool="", **session_args):
    """A session on the demo's page of known text, doing `tool` (see the demo's pageToolsPage)."""
    return Session(home_path="page-tools", home_query=f"tool={tool}" if tool else "", **session_args)


def wait_ready(session, tool=""):
    wait_for("the page", lambda: session.notes(f"page-tools-ready:{tool}"), timeout=60)


def wait_status(session, expected, what):
    wait_for(f"the find bar to say {expected!r} ({what})", lambda: find_status(session.app.pid) == expected,
             timeout=20)


def find_walks_the_matches_and_gives_the_page_back(_dock, _accessibility):
    """Ctrl+F opens the bar with the focus in its field; typing searches, ignoring case ("1 of 3"); Enter, Shift+Enter
    and Ctrl+G step and wrap around; a text nowhere in the page says "No matches"; Escape closes the bar and the
    page has the keys again."""
    with page_tools(prepare=with_accessibility) as session:
        wait_ready(session)
        window = session.main_window()
        session.activate(window)
        session.xdotool("key", "--clearmodifiers", "ctrl+f")
        wait_for("the find bar", lambda: find_bar_showing(session.app.pid), timeout=20)
        session.xdotool("type", "--delay", "80", "harbour")
        wait_status(session, "1 of 3", "typed")
        for key, expected in [("Return", "2 of 3"), ("Return", "3 of 3"), ("Return", "1 of 3"),
                              ("shift+Return", "3 of 3"), ("ctrl+g", "1 of 3"), ("ctrl+shift+g", "3 of 3")]:
            session.xdotool("key", "--clearmodifiers", key)
            wait_status(session, expected, key)
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("type", "--delay", "80", "zebra")
        wait_status(session, "No matches", "a word nowhere in the page")
        session.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the find bar to close", lambda: not find_bar_showing(session.app.pid), timeout=20)
        session.xdotool("type", "q")
        wait_for("the page to have the key", lambda: session.notes("page-key:q"), timeout=20)
        # Open again: the last search is gone, and Find Next from the menu's key searches nothing until typed.
        session.xdotool("key", "--clearmodifiers", "ctrl+f")
        wait_for("the find bar again", lambda: find_bar_showing(session.app.pid), timeout=20)
        check(find_status(session.app.pid) == "", f"a fresh bar says {find_status(session.app.pid)!r}")


def a_page_that_takes_ctrl_f_keeps_it(_dock, _accessibility):
    with page_tools("own-find", prepare=with_accessibility) as session:
        wait_ready(session, "own-find")
        session.activate(session.main_window())
        session.xdotool("key", "--clearmodifiers", "ctrl+f")
        wait_for("the page's own find", lambda: session.notes("page-find"), timeout=20)
        time.sleep(1)  # what the bar would need to open
        check(not find_bar_showing(session.app.pid), "the program's find bar opened over the page's own")


# Printing

def _find_named(pid, name, roles):
    import pyatspi
    app = application(pid)
    app.clearCache()
    wanted = {getattr(pyatspi, role) for role in roles}
    return next((each for each in walk(app) if each.name == name and each.getRole() in wanted), None)


def _print_dialog(session, main):
    return wait_for("the print dialog", lambda: next(
        (w for w in session.visible_windows() if w != main), None), timeout=30)


def print_to_file_writes_the_pages_text(_dock, _accessibility):
    """The page's window.print() opens GTK's print dialog over the window (cancelled here); Ctrl+P opens it too,
    and "Print to File" writes a PDF with the page's text as its print style sheet lays it out."""
    check(shutil.which("pdftotext"), "pdftotext is missing (Debian's poppler-utils)")
    # GTK's print dialog asks the system bus for printers, as a desktop has one; the network's printers are left
    # out, as on a desktop without printers of its own.
    def prepare(session):
        with_accessibility(session)
        settings = Path(session.env["XDG_CONFIG_HOME"]) / "gtk-3.0" / "settings.ini"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text("[Settings]\ngtk-print-backends = file\n")

    with SystemBus() as bus, page_tools("page-print", prepare=prepare,
                                        extra_env={"DBUS_SYSTEM_BUS_ADDRESS": bus.address}) as session:
        wait_ready(session, "page-print")
        main = session.main_window()
        session.activate(main)
        session.xdotool("type", "p")
        dialog = _print_dialog(session, main)
        check(session.transient_for(dialog) is not None, "the page's print dialog stands on its own")
        session.activate(dialog)
        session.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the dialog to close", lambda: dialog not in session.visible_windows(), timeout=20)

        session.activate(main)
        session.xdotool("key", "--clearmodifiers", "ctrl+p")
        dialog = _print_dialog(session, main)
        printer = wait_for("Print to File in the printer list", afresh(lambda: _find_named(
            session.app.pid, "Print to File", ("ROLE_TABLE_CELL",))), timeout=30)
        # The list's first row, chosen from the keyboard in the list.
        check(printer.parent.queryComponent().grabFocus(), "the printer list took no focus")
        session.xdotool("key", "Home")
        output = wait_for("the output file's button", afresh(lambda: _output_button(session.app.pid)), timeout=30)
        check(output.name.endswith("output.pdf"), f"the output file is {output.name!r}")
        button = wait_for("the Print button", afresh(lambda: _find_named(
            session.app.pid, "Print", ("ROLE_PUSH_BUTTON",))), timeout=30)
        button.queryAction().doAction(0)
        pdf = wait_for("the PDF", lambda: next(iter(session.root.rglob("output.pdf")), None), timeout=60)
        time.sleep(1)  # written in pieces
        text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, timeout=60).stdout
        words = " ".join(text.split())
        check("Quay log" in words and "The harbour wakes at dawn." in words, f"the PDF's text: {words!r}")
        check("Printed from the harbour log." in words, f"the print style sheet was not applied: {words!r}")
        check("Shown on the screen only." not in words, f"the screen's text was printed: {words!r}")


def _output_button(pid):
    """The print dialog's button that names the file "Print to File" writes, once that printer is chosen."""
    import pyatspi
    app = application(pid)
    app.clearCache()
    return next((each for each in walk(app)
                 if each.getRole() == pyatspi.ROLE_PUSH_BUTTON and each.name.endswith(".pdf")), None)


# Downloads

def install_opener(session):
    """A default application for text files and folders that writes down what it was asked to open."""
    session.opened_files = session.root / "opened-files.txt"
    register_default_application(session.env, "e2e-opener", f'printf "%s\\n" "$1" >> "{session.opened_files}"\n',
                                 ["text/plain", "inode/directory"])


def opened_files(session):
    return session.opened_files.read_text().splitlines() if session.opened_files.exists() else []


def invoke(server, notification, label):
    """Chooses the button `label` of the `notification`-th notification (1 for the first), as a user does."""
    actions = server.method_calls("Notify")[notification - 1][5]
    keys = dict(zip(actions[1::2], actions[0::2]))
    check(label in keys, f"no button {label!r} among {actions}")
    server.emit(NOTIFICATIONS[0], "ActionInvoked", "us", [notification, keys[label]])


def save_the_download(session, main, name=ATTACHMENT):
    """Answers the save dialog, with the name proposed or another; the files saved under that name."""
    dialog = wait_for("the save dialog", lambda: next(
        (w for w in session.visible_windows() if w != main), None), timeout=60)
    session.activate(dialog)
    if name != ATTACHMENT:
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("type", name)
    session.xdotool("key", "--clearmodifiers", "Return")
    wait_for("the dialog to close", lambda: dialog not in session.visible_windows(), timeout=20)
    return wait_for("the saved file", lambda: [p for p in session.root.rglob(name)
                                               if p.read_text() == "attachment from storage\n"], timeout=30)


def finished_notices(server):
    """The notification server's numbers (1 for the first) of the "Download finished" notifications, with their
    bodies."""
    return [(number, call[4]) for number, call in enumerate(server.method_calls("Notify"), 1)
            if call[3] == "Download finished"]


def storage_download_is_saved_and_says_where_it_went(dock, _accessibility):
    """A service page's file on another host (its storage) asks where to save it; its progress shows on the dock
    while it runs; once saved, "Download finished" names it, "Open" hands it to the default application and "Show in
    Folder" to the file manager, or opens its folder where none runs. A notification's button is chosen once (the
    server closes it then), so each button gets a download of its own."""
    with notification_server("/dev/null") as server, FileManager() as files, \
            page_tools("storage-download", prepare=install_opener) as session:
        main = session.main_window()
        saved = save_the_download(session, main)
        check(len(saved) == 1, f"saved {saved}")
        check(session.requests("GET", "/attachment?from=storage"), "the storage host was not asked")
        notices = wait_for("the notification", lambda: finished_notices(server), timeout=30)
        check(notices[0][1] == ATTACHMENT, f"the notice's body {notices[0][1]!r}")
        uri = saved[0].as_uri()
        invoke(server, notices[0][0], "Open")
        wait_for("the default application", lambda: opened_files(session), timeout=20)
        check(opened_files(session) in ([uri], [str(saved[0])]), f"opened {opened_files(session)}")

        progress = [u.properties for u in dock.updates() if "progress-visible" in u.properties]
        check(progress and progress[0]["progress-visible"], f"no progress bar shown: {progress}")
        check(not progress[-1]["progress-visible"], f"the bar stayed: {progress}")
        check(all(0 <= p["progress"] <= 1 for p in progress), f"progress out of range: {progress}")

        # Again under another name, and shown in its folder this time.
        session.activate(main)
        session.xdotool("key", "--clearmodifiers", "ctrl+r")
        second = save_the_download(session, main, "second-copy.txt")
        notices = wait_for("the second notification", lambda: finished_notices(server)[1:], timeout=30)
        check(notices[0][1] == "second-copy.txt", f"the second notice's body {notices[0][1]!r}")
        invoke(server, notices[0][0], "Show in Folder")
        wait_for("the file manager", lambda: files.calls(), timeout=20)
        check(files.calls() == [("ShowItems", [second[0].as_uri()])], f"the file manager was asked {files.calls()}")
        check(opened_files(session) == [uri] or opened_files(session) == [str(saved[0])],
              f"the folder opened as well: {opened_files(session)}")

    # Without a file manager: the folder opens in its default application.
    with notification_server("/dev/null") as server, \
            page_tools("storage-download", prepare=install_opener) as session:
        saved = save_the_download(session, session.main_window())
        notices = wait_for("the notification", lambda: finished_notices(server), timeout=30)
        invoke(server, notices[0][0], "Show in Folder")
        wait_for("the folder to open", lambda: opened_files(session), timeout=20)
        folder = saved[0].parent
        check(opened_files(session) in ([folder.as_uri()], [folder.as_uri() + "/"], [str(folder)]),
              f"opened {opened_files(session)}")


def a_download_cut_short_says_why(_dock, _accessibility):
    """A download whose connection closes part way is told as "Download failed", with the file's name and why, and
    no buttons."""
    with notification_server("/dev/null") as server, page_tools("broken-download") as session:
        main = session.main_window()
        dialog = wait_for("the save dialog", lambda: next(
            (w for w in session.visible_windows() if w != main), None), timeout=60)
        session.activate(dialog)
        session.xdotool("key", "--clearmodifiers", "Return")
        failed = wait_for("the failure's notification", lambda: [call for call in server.method_calls("Notify")
                                                                   if call[3] == "Download failed"], timeout=60)
        check(failed[0][4] == "tidewick-demo-broken.txt: the connection was lost.", f"the notice says {failed[0][4]!r}")
        check([call[3] for call in server.method_calls("Notify")] == ["Download failed"],
              f"notifications {[call[3] for call in server.method_calls('Notify')]}")
        check(failed[0][5] == [] or failed[0][5] == ["default", ""], f"a failure's buttons {failed[0][5]}")


if __name__ == "__main__":
    run([find_walks_the_matches_and_gives_the_page_back, a_page_that_takes_ctrl_f_keeps_it,
         print_to_file_writes_the_pages_text, storage_download_is_saved_and_says_where_it_went,
         a_download_cut_short_says_why],
        Dock(), AccessibilityBus())
