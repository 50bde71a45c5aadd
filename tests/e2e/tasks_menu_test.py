"""Tasks on a desktop without a tray host, as a screen reader, a keyboard user and a dock see them: the window's
"Tasks" menu read through the accessibility bus (AT-SPI), driven with F10, the arrows and Enter, following a tray
host as it comes and goes, and the due count on the session bus for docks (com.canonical.Unity.LauncherEntry).

No tray watcher owns its name when the programs start; a scenario that wants one brings its own.
"""

import json
from pathlib import Path

from harness import Failure, Session, check, run, settle, wait_for
from harness.accessibility import AccessibilityBus, afresh, menu_bar, menu_titles, with_accessibility
from harness.bus import owner_pid
from harness.dock import Dock, query
from harness.sni_watcher import Watcher, panel_listing
from harness.tray import DUE_TASKS, tray_item

MAIN_MENUS = ["Tidewick", "Edit", "View", "Window"]
WITH_TASKS = MAIN_MENUS + ["Tasks"]
# The main menus as drawn: each entry's text, "----" for a separator.
MAIN_MENU_ENTRIES = {
    "Tidewick": ["About Tidewick", "Keyboard Shortcut…", "Print…", "----", "Hide Tidewick", "Quit Tidewick"],
    "Edit": ["Undo", "Redo", "----", "Cut", "Copy", "Paste", "Select All", "----", "Find…", "Find Next",
             "Find Previous"],
    "View": ["Reload", "Back", "Zoom In", "Zoom Out", "Actual Size"],
    "Window": ["Minimize", "Close"],
}
APP_URI = "application://app.tidewick.Tidewick.desktop"
AUTOSTART_NAME = "app.tidewick.Tidewick.desktop"

# Titles a menu library could mangle: an underscore (a mnemonic marker to GTK), markup, a second line (shown on one
# line).
LITERAL = {"today": "2026-12-16", "tasks": [
    {"id": "u/1", "title": "Ship_release __now", "date": "2026-12-16", "priority": "must"},
    {"id": "m/2", "title": "<b>bold</b> &amp; %s", "date": "2026-12-15"},
    {"id": "n/3", "title": "first line\nsecond line", "date": "2026-12-16"},
]}
LITERAL_TASKS = [  # as the menu lists them
    "1. Ship_release __now", "2. <b>bold</b> &amp; %s  (late)", "3. first line second line"]


def tasks_menu(session):
    return menu_bar(session.app.pid).child("Tasks")


@afresh
def header(session):
    """The Tasks menu's first entry (the count); None until the menu is there with its entries: the window gets
    it only once the first page has loaded."""
    menus = [menu for menu in menu_bar(session.app.pid).children() if menu.name == "Tasks"]
    entries = menus[0].children() if menus else []
    return entries[0].name if entries else None


def window_listing_of(tray_lines):
    """The Tasks menu a tray menu listing (sni_watcher.panel_listing, less its label) makes: the same lines less
    "Open Tidewick" and the separator and "Quit Tidewick" that close it."""
    check(tray_lines[-2:] == ["  ----", "  Quit Tidewick"], f"the tray menu ends {tray_lines[-2:]}")
    return [line for line in tray_lines[:-2] if line != "  Open Tidewick  (Alt+Space)"]


def key(session, *names):
    for name in names:
        session.xdotool("key", "--clearmodifiers", name)


@afresh
def selected(session):
    """The names of the selected entries from the menu bar down: the open menus' path."""
    return [item.name for item in menu_bar(session.app.pid).walk() if item.selected]


def open_tasks_menu(session):
    """F10 opens the first menu; Left wraps around to the last, the Tasks menu, with its first task selected
    (Down)."""
    session.activate(session.main_window())
    key(session, "F10")
    settle("F10 to open the first menu", lambda: selected(session), ["Tidewick"])
    key(session, "Left")
    settle("Left to reach the Tasks menu", lambda: selected(session), ["Tasks"])


def select_down_to(session, name, within):
    """Presses Down until the entry called `name` of the menu `within` (a path of names) is selected."""
    for _ in range(30):
        path = selected(session)
        if path == within + [name]:
            return
        key(session, "Down")
        wait_for("the selection to move", lambda: selected(session) != path, timeout=5)
    raise Failure(f"Down never reached {name!r}; selected {selected(session)}")


# Scenarios


def tasks_menu_is_the_tray_menu(dock, _):
    """Without a tray host the window has the Tasks menu; read through the accessibility bus, it is the tray's
    menu for the same document less the window's own commands; every entry of every menu is named by its text and
    has a menu entry's role. A panel appearing then shows the same menu."""
    with Session(home_query="e2e=signin", tasks=json.dumps(LITERAL), prepare=with_accessibility) as session:
        settle("the Tasks menu", lambda: menu_titles(session.app.pid), WITH_TASKS)
        settle("the Tasks menu to count the tasks", lambda: header(session), "Today: 3 tasks")
        window_lines = tasks_menu(session).listing()
        for title in LITERAL_TASKS:
            check(f"  {title}" in window_lines, f"{title!r} not shown literally in {window_lines}")

        bar = menu_bar(session.app.pid)
        for menu in bar.children():
            check(menu.kind == "menu", f"{menu.name}: a {menu.kind}")
            if menu.name in MAIN_MENU_ENTRIES:
                entries = ["----" if e.separator else e.name for e in menu.children()]
                check(entries == MAIN_MENU_ENTRIES[menu.name], f"{menu.name} reads {entries}")
            for entry in menu.walk():
                if entry.separator:
                    continue
                # An entry that opens a submenu is read as a menu, the check box as one; any other is a menu item.
                expected = ("menu" if entry.children() else
                            "check menu item" if entry.name == "Open at login" else "menu item")
                check(entry.kind == expected, f"{entry.name!r}: a {entry.kind}")
        first = tasks_menu(session).children()[0]
        check(not first.enabled, "the header can be chosen")

        with Watcher() as watcher:
            item = tray_item(watcher, session)
            settle("the Tasks menu to leave the window", lambda: menu_titles(session.app.pid), MAIN_MENUS)
            tray_lines = panel_listing(item)[1:]
        check(window_lines == window_listing_of(tray_lines),
              f"the window's menu\n{window_lines}\nis not the tray's\n{tray_lines}")
        settle("the Tasks menu to come back", lambda: menu_titles(session.app.pid), WITH_TASKS)
        check(tasks_menu(session).listing() == window_lines, "the menu came back different")


def a_panel_takes_the_menu_and_gives_it_back(dock, _):
    """A watcher appearing (a panel starting, an extension enabled) gets the item registered and takes the Tasks
    menu out of the window; its going brings the menu back; and so again."""
    with Session(home_query="e2e=signin", prepare=with_accessibility) as session:
        settle("the Tasks menu", lambda: menu_titles(session.app.pid), WITH_TASKS)
        for round in (1, 2):
            with Watcher() as watcher:
                item = tray_item(watcher, session)
                settle(f"the Tasks menu to go, round {round}", lambda: menu_titles(session.app.pid), MAIN_MENUS)
                settle("the label to count the due tasks", item.label, f"✦ {len(DUE_TASKS)}")
            settle(f"the Tasks menu to come back, round {round}", lambda: menu_titles(session.app.pid), WITH_TASKS)
            settle("the header", lambda: header(session), f"Today: {len(DUE_TASKS)} tasks")


def a_watcher_without_a_host_leaves_the_menu(dock, _):
    """A watcher whose hosts are gone (a panel stopped, its watcher left running) shows nothing: the item
    registers with it, and the Tasks menu stays until the watcher says a host registered; it comes back when the
    watcher says the host left."""
    with Session(home_query="e2e=signin", prepare=with_accessibility) as session:
        settle("the Tasks menu", lambda: menu_titles(session.app.pid), WITH_TASKS)
        with Watcher(host_registered=False) as watcher:
            tray_item(watcher, session)
            wait_for("the program to ask the watcher about hosts", watcher.host_questions)
            # Item registered and answer given; two more trips through the window's accessible tree let a wrong
            # move show.
            for _ in range(2):
                check(menu_titles(session.app.pid) == WITH_TASKS, "the menu left for a watcher without a host")
            watcher.set_host_registered(True)
            settle("the Tasks menu to go as a host registers", lambda: menu_titles(session.app.pid), MAIN_MENUS)
            watcher.set_host_registered(False)
            settle("the Tasks menu to come back as the host leaves", lambda: menu_titles(session.app.pid),
                   WITH_TASKS)
            watcher.set_host_registered(True)
            settle("the Tasks menu to go again", lambda: menu_titles(session.app.pid), MAIN_MENUS)
        settle("the Tasks menu to come back with the watcher gone", lambda: menu_titles(session.app.pid), WITH_TASKS)


def mark_done_from_the_keyboard(dock, _):
    """F10, the arrows and Enter reach a task's "Mark done": the service gets the task the entry carried, and the
    menu then drops it."""
    with Session(home_query="e2e=signin", prepare=with_accessibility) as session:
        settle("the Tasks menu to count the tasks", lambda: header(session), f"Today: {len(DUE_TASKS)} tasks")
        done_id, done_title, late = DUE_TASKS[2]
        label = f"3. {done_title}" + ("  (late)" if late else "")
        open_tasks_menu(session)
        select_down_to(session, label, ["Tasks"])
        key(session, "Right")
        settle("Right to open the task's submenu", lambda: selected(session),
               ["Tasks", label, "Go: start it with Vesk"])
        key(session, "Down")
        settle("Down to reach Mark done", lambda: selected(session), ["Tasks", label, "Mark done"])
        key(session, "Return")
        settle("the service to mark the task done", lambda: session.log_entries("DONE"), [done_id])
        settle("the menu to close", lambda: selected(session), [])
        settle("the header to count one task less", lambda: header(session), f"Today: {len(DUE_TASKS) - 1} tasks")
        names = [entry.name for entry in tasks_menu(session).children()]
        check(not any(done_title in name for name in names), f"{done_title!r} is still listed: {names}")


def open_menu_keeps_its_entries(dock, _):
    """An open Tasks menu is not changed under the user: a refresh meanwhile shows once it closes. It is drawn
    anew as it opens: an autostart entry written behind the program's back shows as the check mark then."""
    before = {"today": "2026-12-16", "tasks": [{"id": "old-1", "title": "Old one", "date": "2026-12-16"},
                                                {"id": "old-2", "title": "Old two", "date": "2026-12-16"}]}
    after = {"today": "2026-12-16", "tasks": [{"id": "new-1", "title": "New one", "date": "2026-12-16"}]}
    with Session(home_query="e2e=signin", tasks=json.dumps(before), prepare=with_accessibility) as session:
        settle("the Tasks menu to count the tasks", lambda: header(session), "Today: 2 tasks")
        open_tasks_menu(session)
        select_down_to(session, "2. Old two", ["Tasks"])
        shown = tasks_menu(session).listing()

        session.tasks_file.write_text(json.dumps(after))
        check(session.run_second_instance("tidewick://join/ABCDEFGHIJ") == 0, "second instance failed")
        settle("the refresh to land", lambda: [u.count() for u in program_updates(dock, session)][-1:], [(1, True)])
        check(tasks_menu(session).listing() == shown, "the open menu changed under the user")
        check(selected(session) == ["Tasks", "2. Old two"], f"the selection moved: {selected(session)}")

        key(session, "Escape", "Escape")
        settle("the menu to close", lambda: selected(session), [])
        settle("the menu to follow once closed", lambda: header(session), "Today: 1 task")
        check("  1. New one" in tasks_menu(session).listing(), "the new task is not listed")

        autostart = Path(session.env["XDG_CONFIG_HOME"]) / "autostart"
        autostart.mkdir(parents=True, exist_ok=True)
        (autostart / AUTOSTART_NAME).write_text("[Desktop Entry]\nType=Application\nName=Tidewick\nExec=tidewick\n")
        login = lambda: tasks_menu(session).child("Open at login").checked
        check(not login(), "the mark changed before the menu opened")
        open_tasks_menu(session)
        settle("the mark to show the entry as the menu opens", login, True)
        key(session, "Escape", "Escape")
        settle("the menu to close", lambda: selected(session), [])


def dock_count(dock, _):
    """Docks get the due count after each published list, only when it changes, and hidden at zero; the entry
    answers a query with the same. The menu's "Refresh tasks", chosen as a screen reader does, refreshes."""
    with Session(home_query="e2e=signin", tasks=json.dumps(LITERAL), prepare=with_accessibility) as session:
        counts = lambda: [u.count() for u in program_updates(dock, session)]
        settle("the due count", counts, [(3, True)])
        update = program_updates(dock, session)[0]
        check(update.app_uri == APP_URI, f"app URI {update.app_uri!r}")
        check(update.types == {"count": "x", "count-visible": "b"}, f"property types {update.types}")
        check(query(update.sender, update.path) == (APP_URI, {"count": 3, "count-visible": True},
                                                    {"count": "x", "count-visible": "b"}), "Query answers otherwise")

        def refresh_with(document):
            session.tasks_file.write_text(json.dumps(document))
            before = len(session.requests("GET", "/api/tasks"))
            # As a screen reader's user does: the menu opened, the entry chosen through its action.
            open_tasks_menu(session)
            wait_for("Refresh tasks to be chosen", afresh(lambda: tasks_menu(session).child("Refresh tasks").do() or True))
            settle("the menu to close", lambda: selected(session), [])
            wait_for("the refresh", lambda: len(session.requests("GET", "/api/tasks")) > before)

        refresh_with(LITERAL)  # the same count: nothing to send
        refresh_with({"today": "2026-12-16", "tasks": []})
        settle("the count to go at zero", counts, [(3, True), (0, False)])
        check(query(update.sender, update.path)[1] == {"count": 0, "count-visible": False}, "Query still counts")
        refresh_with({"today": "2026-12-16", "tasks": []})  # nothing to send
        refresh_with({"today": "2026-12-16", "tasks": [{"id": "x", "title": "X", "date": "2026-12-16"}]})
        # Signals from one sender arrive in order: one sent for an unchanged count would stand before this one.
        settle("the count to come back", counts, [(3, True), (0, False), (1, True)])
        check(all(u.path == update.path for u in program_updates(dock, session)), "the entry moved")


def program_updates(dock, session):
    """The LauncherEntry updates the session's program sent."""
    return [u for u in dock.updates() if owner_pid(u.sender) == session.app.pid]


if __name__ == "__main__":
    # The accessibility bus and the dock serve every scenario; no tray watcher is on the bus.
    run([tasks_menu_is_the_tray_menu, a_panel_takes_the_menu_and_gives_it_back,
         a_watcher_without_a_host_leaves_the_menu, mark_done_from_the_keyboard,
         open_menu_keeps_its_entries, dock_count], Dock(), AccessibilityBus())
