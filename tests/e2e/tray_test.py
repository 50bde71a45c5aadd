"""The tray item from outside, as a panel sees it on the session bus: its label, its menu and what the menu's
entries do to the service, the window and the login items."""

import json
import os
import re
import subprocess
import signal
from pathlib import Path

from gi.repository import Gio, GLib

from harness import BUILD, Session, check, run, settle, wait_for
from harness.png import png_colour_count, png_facts
from harness.session import hide_installed_launcher
from harness.sni_watcher import Watcher
from harness.tray import (DUE_TASKS, TASK_ACTIONS, TRICKY_TITLE, chat_request, choose, choose_task_action, menu_title,
                          entry_labelled, go_then_mark_done, signed_in, task_entry, tray_item)

FIXED_ENTRIES = ["---", "Open Tidewick  (Alt+Space)", "Refresh tasks", "Open at login", "---", "Quit Tidewick"]
TOOLTIP = "Tidewick: today's tasks (Alt+Space opens the app)"
AUTOSTART_NAME = "app.tidewick.Tidewick.desktop"
ICON_NAME = "app.tidewick.Tidewick"
BADGE_RED = (0xD9, 0x30, 0x25)  # the badge's fill, a colour the plain drawing does not have


def due_document(titles):
    return json.dumps({"today": "2026-12-16", "tasks": [{"id": f"t{i}", "title": title, "date": "2026-12-16"}
                                                         for i, title in enumerate(titles)]})


def all_entries(menu):
    """Every entry of the menu and its submenus, depth first."""
    for entry in menu.shown():
        yield entry
        yield from all_entries(entry)


def check_descriptions(menu):
    """Every entry but the separators carries its literal text as its accessible description."""
    for entry in all_entries(menu):
        if entry.separator:
            check("accessible-desc" not in entry.props, f"a separator has a description: {entry.props!r}")
        else:
            description = entry.props.get("accessible-desc")
            check(description == entry.text, f"{entry.label!r} is described as {description!r}")


def expected_menu(tasks):
    count = f"Today: {len(tasks)} task" + ("" if len(tasks) == 1 else "s")
    entries = [f"{k}. {menu_title(title)}" + ("  (late)" if late else "") for k, (_, title, late) in enumerate(tasks, 1)]
    return [count] + entries + FIXED_ENTRIES


# Scenarios


def signing_in_shows_count_and_ordered_menu(watcher):
    with Session(home_query="e2e=signin") as session:
        item = signed_in(watcher, session)
        check(item.prop("Title") == TOOLTIP, f"title {item.prop('Title')!r}")
        check((item.prop("Id"), item.prop("Category"), item.prop("Status")) ==
              ("app.tidewick.Tidewick", "ApplicationStatus", "Active"),
              f"item {item.prop('Id')!r}, {item.prop('Category')!r}, {item.prop('Status')!r}")
        guide = item.prop("XAyatanaLabelGuide")
        check(guide == "✦ 99", f"label guide {guide!r}")
        menu = item.layout()
        check(menu.describe() == expected_menu(DUE_TASKS), f"menu {menu.describe()!r}")

        header = entry_labelled(menu, f"Today: {len(DUE_TASKS)} tasks")
        tasks = [task_entry(menu, title) for _, title, _ in DUE_TASKS]
        check(not header.enabled, "the header can be chosen")
        for task in tasks:
            check(task.enabled, f"{task.label!r} is disabled")
            check(task.props.get("children-display") == "submenu", f"{task.label!r} has no submenu")
            check(task.describe() == TASK_ACTIONS, f"submenu of {task.label!r}: {task.describe()!r}")
            check(all(action.enabled for action in task.shown()), f"a disabled action under {task.label!r}")
        commands = [entry_labelled(menu, label) for label in FIXED_ENTRIES if label != "---"]
        check(all(entry.enabled for entry in commands), "a disabled command")
        login = entry_labelled(menu, "Open at login")
        check(login.props.get("toggle-type") == "checkmark", f"Open at login: {login.props!r}")
        check(login.props.get("toggle-state") == 0, "Open at login is checked without an autostart entry")
        others = [entry for entry in [header] + tasks + commands if entry is not login]
        check(not any("toggle-type" in entry.props for entry in others), "a check box besides Open at login")
        quit_entry = entry_labelled(menu, "Quit Tidewick")
        check(quit_entry.props.get("shortcut") == [["Control", "q"]], f"Quit Tidewick: {quit_entry.props!r}")


def titles_show_literally(watcher):
    """Titles reach the panel as text: underscores are no mnemonics (the exported label doubles them, which a panel
    shows as one), markup stays text, long titles are cut by characters, and line breaks and tabs are spaces."""
    titles = ["snake_case _x_", "<b>bold</b> &amp; %s", "\u00e9" * 61, "Call Anna\r\nabout\tit\u2028now\n"]
    document = {"today": "2026-12-16",
                "tasks": [{"id": f"t{i}", "title": title, "date": "2026-12-16"} for i, title in enumerate(titles)]}
    with Session(home_query="e2e=signin", tasks=json.dumps(document)) as session:
        item = tray_item(watcher, session)
        settle("the label", item.label, "✦ 4")
        expected = ["1. snake__case __x__", "2. <b>bold</b> &amp; %s", "3. " + "\u00e9" * 58 + "…",
                    "4. Call Anna about it now "]
        menu = item.layout()
        for label in expected:
            entry_labelled(menu, label)
        # A screen reader reads the description where the label would lose its underscores.
        check_descriptions(menu)
        check(entry_labelled(menu, expected[0]).props.get("accessible-desc") == "1. snake_case _x_",
              f"described as {entry_labelled(menu, expected[0]).props.get('accessible-desc')!r}")


def mark_done_removes_the_task(watcher):
    with Session(home_query="e2e=signin") as session:
        item = signed_in(watcher, session)
        done_id, done_title, _ = DUE_TASKS[2]
        choose_task_action(item, done_title, "Mark done")
        settle("the service to mark the task done", lambda: session.log_entries("DONE"), [done_id])

        remaining = [task for task in DUE_TASKS if task[0] != done_id]
        settle("the label to count one task less", item.label, f"✦ {len(remaining)}")
        # The menu follows the refresh by itself, for panels that never announce opening it...
        settle("the entry to leave the menu", lambda: item.layout(about_to_show=False).describe(),
               expected_menu(remaining))
        # ...and stays so when one does.
        check(item.layout().describe() == expected_menu(remaining), "the menu changed on opening")


def go_types_the_request_into_the_chat(watcher):
    with Session(home_query="e2e=signin") as session:
        item = signed_in(watcher, session)
        # Closed first, so that the window coming back is the entry's doing.
        window = session.main_window()
        session.hide_with_ctrl_w(window)

        choose_task_action(item, TRICKY_TITLE, "Go: start it with Vesk")
        wait_for("the window to come back", lambda: window in session.visible_windows())
        request = chat_request(TRICKY_TITLE)
        settle("the chat to receive the request", lambda: session.log_entries("CHAT"), [request])
        check(not session.log_entries("DONE"), "Go marked the task done")


def crashed_page_comes_back_and_the_tray_keeps_working(watcher):
    with Session(home_query="e2e=signin") as session:
        item = signed_in(watcher, session)
        # After signing in the page on top is the bare home page.
        loads_before = len(session.page_loads())
        crashed = wait_for("the web process", session.web_processes)
        for pid in crashed:
            os.kill(pid, signal.SIGKILL)
        wait_for("the page to load again", lambda: len(session.page_loads()) > loads_before, timeout=60)
        wait_for("a new web process", lambda: set(session.web_processes()) - set(crashed), timeout=60)
        check(session.app.poll() is None, "the program ended with its web process")

        # The reloaded page takes the chat, and the tray still marks tasks done and follows the list.
        go_then_mark_done(session, item, DUE_TASKS[0])
        loads = len(session.page_loads()) - loads_before
        check(loads == 1, f"the page loaded {loads} times after one crash")


def alt_space_hides_and_shows(watcher):
    with Session() as session:
        tray_item(watcher, session)  # the hot key is bound in the same start-up step that sets up the tray item
        window = session.main_window()
        session.activate(window)
        session.xdotool("key", "alt+space")
        wait_for("Alt+Space to hide the window", lambda: window not in session.visible_windows())
        session.xdotool("key", "alt+space")
        wait_for("Alt+Space to show the window", lambda: window in session.visible_windows())

        # "tidewick --toggle" does the same from a second launch, which hands it over and exits.
        session.activate(window)
        check(session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_for("--toggle to hide the window", lambda: window not in session.visible_windows())
        check(session.run_second_instance("--toggle") == 0, "--toggle failed")
        wait_for("--toggle to show the window", lambda: window in session.visible_windows())
        check(session.app.poll() is None, "the first instance ended")


def open_at_login_writes_and_removes_the_entry(watcher):
    # Not installed: the entry must name the running program.
    with Session(prepare=hide_installed_launcher) as session:
        item = tray_item(watcher, session)
        entry_file = Path(session.env["XDG_CONFIG_HOME"]) / "autostart" / AUTOSTART_NAME
        login_state = lambda **how: entry_labelled(item.layout(**how), "Open at login").props.get("toggle-state")
        check(login_state() == 0, "Open at login starts checked")

        choose(item, "Open at login")
        wait_for("the autostart entry", entry_file.exists)  # written whole, then renamed into place
        keys = GLib.KeyFile()
        keys.load_from_file(str(entry_file), GLib.KeyFileFlags.NONE)
        group = GLib.KEY_FILE_DESKTOP_GROUP
        check(keys.get_string(group, "Type") == "Application", "the entry is not an application")
        argv = GLib.shell_parse_argv(keys.get_string(group, "Exec"))[1]
        check(Path(argv[0]).resolve() == session.program.resolve(), f"Exec starts {argv[0]!r}")
        check(argv[1:] == ["--background"], f"Exec's arguments {argv[1:]!r}: a login starts quietly")
        try:
            hidden = keys.get_boolean(group, "Hidden")
        except GLib.Error:  # no such key
            hidden = False
        check(not hidden, "the entry is hidden")
        # What a desktop starting the session makes of it.
        info = Gio.DesktopAppInfo.new_from_filename(str(entry_file))
        check(info is not None, "the autostart entry is not a valid desktop entry")
        command = GLib.shell_parse_argv(info.get_commandline())[1]
        check(Path(command[0]).resolve() == session.program.resolve(), f"the desktop would start {command!r}")
        settle("the check mark", lambda: login_state(about_to_show=False), 1)
        check(login_state() == 1, "the check mark went on opening the menu")

        choose(item, "Open at login")
        wait_for("the autostart entry to go", lambda: not entry_file.exists())
        settle("the check mark to go", lambda: login_state(about_to_show=False), 0)
        check(login_state() == 0, "the check mark came back on opening the menu")


def menu_moments(watcher):
    """An open menu keeps its entries and their tasks while a refresh lands; the "Open at login" mark shows the
    truth after a failed toggle; the entry runs the installed launcher's command."""
    def prepare(session):
        config = Path(session.env["XDG_CONFIG_HOME"])
        (config / "autostart").write_text("a file where the autostart folder belongs")
        # An installed copy and its launcher (the desktop only lists launchers whose program exists).
        installed = session.root / "installed" / "bin" / "tidewick"
        installed.parent.mkdir(parents=True)
        installed.write_text("#!/bin/sh\n")
        installed.chmod(0o755)
        applications = Path(session.env["XDG_DATA_HOME"]) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / AUTOSTART_NAME).write_text(
            f'[Desktop Entry]\nType=Application\nName=Tidewick\nExec="{session.root}/installed/bin/tidewick" %u\n')

    before = {"today": "2026-12-16", "tasks": [{"id": "old-1", "title": "Old one", "date": "2026-12-16"},
                                                {"id": "old-2", "title": "Old two", "date": "2026-12-16"}]}
    after = {"today": "2026-12-16", "tasks": [{"id": "new-1", "title": "New one", "date": "2026-12-16"}]}
    with Session(home_query="e2e=signin", tasks=json.dumps(before), prepare=prepare) as session:
        item = tray_item(watcher, session)
        settle("the label", item.label, "✦ 2")
        opened = item.open()
        shown = opened.describe()
        for label in ["1. Old one", "2. Old two"]:
            entry_labelled(opened, label)

        session.tasks_file.write_text(json.dumps(after))
        check(session.run_second_instance("tidewick://join/ABCDEFGHIJ") == 0, "second instance failed")
        settle("the label to follow the refresh", item.label, "✦ 1")
        check(item.layout(about_to_show=False).describe() == shown, "the open menu changed under the user")
        old_entry = task_entry(item.layout(about_to_show=False), "Old two")  # the open menu, not a new opening
        item.about_to_show(old_entry.id)
        item.click(entry_labelled(old_entry, "Mark done").id)
        settle("the service to mark the old entry's task done", lambda: session.log_entries("DONE"), ["old-2"])
        item.event(0, "closed")
        settle("the menu to follow once closed",
               lambda: [label for label in item.layout(about_to_show=False).describe() if re.match(r"\d+\. ", label)],
               ["1. New one"])

        # With the main window closed, the failure alert still shows, on its own.
        main = session.main_window()
        session.hide_with_ctrl_w(main)
        login_state = lambda: entry_labelled(item.layout(about_to_show=False), "Open at login").props.get(
            "toggle-state")
        choose(item, "Open at login")
        alert = wait_for("the failure alert", lambda: next((w for w in session.visible_windows() if w != main), None))
        check(session.transient_for(alert) is None, f"the alert is attached to {session.transient_for(alert)}")
        check(login_state() == 0, "the mark shows a registration that failed")
        session.xdotool("windowactivate", "--sync", alert)
        session.xdotool("key", "Return")
        wait_for("the alert to close", lambda: alert not in session.visible_windows())
        check(login_state() == 0, "the mark shows a registration that failed")

        (Path(session.env["XDG_CONFIG_HOME"]) / "autostart").unlink()
        choose(item, "Open at login")
        entry_file = Path(session.env["XDG_CONFIG_HOME"]) / "autostart" / AUTOSTART_NAME
        wait_for("the autostart entry", entry_file.exists)
        settle("the mark", login_state, 1)
        keys = GLib.KeyFile()
        keys.load_from_file(str(entry_file), GLib.KeyFileFlags.NONE)
        exec_line = keys.get_string(GLib.KEY_FILE_DESKTOP_GROUP, "Exec")
        check(exec_line == f'"{session.root}/installed/bin/tidewick" --background', f"Exec={exec_line}")


def tray_icon_shows_the_count(watcher):
    """Panels that draw the icon alone see the count in it: each count names an icon of its own, drawn with the
    badge into a folder of the program's under the runtime folder, old ones removed; at zero the plain icon, which
    the item's icon theme path holds. Menus rebuilt on the way keep their descriptions."""
    with Session(home_query="e2e=signin", tasks=due_document(["Ship_release", "Two"])) as session:
        item = tray_item(watcher, session)
        settle("the label", item.label, "✦ 2")
        theme = item.prop("IconThemePath")
        check(Path(theme) == (session.program.parent.parent / "share" / "icons").resolve(),
              f"icon theme path {theme!r}")
        runtime = Path(session.env["XDG_RUNTIME_DIR"])

        def badge_icon(count_name):
            name = str(runtime / "tidewick" / "tray-icons" / f"{ICON_NAME}-badge-{count_name}.png")
            settle("the icon to carry the count", lambda: item.prop("IconName"), name)
            width, height, colours = png_facts(name)
            check(width == height >= 22 and colours > 1, f"{name} is {width}x{height}, {colours} colours")
            check(png_colour_count(name, BADGE_RED) > width, f"{name} has no badge")
            return Path(name)

        def badge_icons():
            return sorted((runtime / "tidewick" / "tray-icons").glob(f"{ICON_NAME}-badge-*"))

        two = badge_icon("2")
        check_descriptions(item.layout())
        check(entry_labelled(item.layout(), "1. Ship__release").props.get("accessible-desc") == "1. Ship_release",
              "the task entry is not described by its literal title")

        session.tasks_file.write_text(due_document(["One_more"]))
        choose(item, "Refresh tasks")
        settle("the label to follow", item.label, "✦ 1")
        one = badge_icon("1")
        check(badge_icons() == sorted([one, two]), f"badge icons {badge_icons()}: the shown and the previous one")
        check_descriptions(item.layout(about_to_show=False))

        session.tasks_file.write_text(due_document([f"Task {n}" for n in range(120)]))
        choose(item, "Refresh tasks")
        settle("the label to follow", item.label, "✦ 120")
        many = badge_icon("99plus")
        settle("the older badge icons to go", badge_icons, sorted([one, many]))

        session.tasks_file.write_text(due_document([]))
        choose(item, "Refresh tasks")
        settle("the label to follow", item.label, "✦")
        settle("the plain icon at zero", lambda: item.prop("IconName"), ICON_NAME)
        found = [path for path in Path(theme).glob(f"hicolor/*/apps/{ICON_NAME}.*") if path.suffix in (".png", ".svg")]
        check(any(path.parent.parent.name == "scalable" for path in found), f"no scalable icon in {theme}: {found}")
        settle("only the last badge icon to stay", badge_icons, [many])
        check_descriptions(item.layout())


def launcher_actions_toggle_and_refresh(watcher):
    """The installed launcher's actions, run as a dock runs them, reach the running program: one shows or hides
    its window, the other fetches the tasks now."""
    with Session(home_query="e2e=signin", tasks=due_document(["First", "Second"])) as session:
        installed = session.root / "installed"
        result = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(installed)],
                                capture_output=True, text=True, timeout=300)
        check(result.returncode == 0, f"cmake --install failed: {result.stdout}{result.stderr}")
        entry = installed / "share" / "applications" / AUTOSTART_NAME
        info = Gio.DesktopAppInfo.new_from_filename(str(entry))
        check(info is not None, "the installed launcher is not a valid desktop entry")
        check(info.list_actions() == ["toggle", "refresh"], f"actions {info.list_actions()}")
        names = {action: info.get_action_name(action) for action in info.list_actions()}
        check(names == {"toggle": "Show or Hide Tidewick", "refresh": "Refresh Tasks"}, f"action names {names}")
        keys = GLib.KeyFile()
        keys.load_from_file(str(entry), GLib.KeyFileFlags.NONE)

        def run_action(action):
            argv = GLib.shell_parse_argv(keys.get_string(f"Desktop Action {action}", "Exec"))[1]
            check(Path(argv[0]) == installed / "bin" / "tidewick", f"{action} runs {argv!r}")
            started = subprocess.run(argv, env=session.env, capture_output=True, text=True, timeout=30,
                                     cwd=session.root)
            check(started.returncode == 0, f"{action} failed: {started.stderr}")

        item = tray_item(watcher, session)
        settle("the label", item.label, "✦ 2")
        window = session.main_window()

        # The refresh comes now, not with the next timer tick minutes later, and leaves the window alone.
        session.activate(window)
        fetched = len(session.requests("GET", "/api/tasks"))
        session.tasks_file.write_text(due_document(["Only"]))
        run_action("refresh")
        settle("the refresh to count the new list", item.label, "✦ 1")
        check(len(session.requests("GET", "/api/tasks")) == fetched + 1, "not one fetch for one refresh")
        check(window in session.visible_windows(), "the refresh hid the window")

        run_action("toggle")
        wait_for("the toggle action to hide the window", lambda: window not in session.visible_windows())
        run_action("toggle")
        wait_for("the toggle action to show the window", lambda: window in session.visible_windows())
        check(session.app.poll() is None, "the first instance ended")


if __name__ == "__main__":
    # One watcher for all: it owns its name before the first program starts, as a panel would.
    run([signing_in_shows_count_and_ordered_menu, titles_show_literally, mark_done_removes_the_task,
         go_types_the_request_into_the_chat, crashed_page_comes_back_and_the_tray_keeps_working,
         alt_space_hides_and_shows, open_at_login_writes_and_removes_the_entry, menu_moments,
         tray_icon_shows_the_count, launcher_actions_toggle_and_refresh], Watcher())
