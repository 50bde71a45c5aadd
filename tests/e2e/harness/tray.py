"""The program's tray item as a panel uses it: finding it among the registered items, choosing its menu's entries,
and the demo service's sample tasks as the menu must list them."""

import re

from .bus import owner_pid
from .checks import check, settle, wait_for
from .sni_watcher import Item

# The demo's built-in sample (tools/demo-service/demo_content.cc) as the tray must list it on 2026-12-16: due tasks
# only (tomorrow's, next week's and the undated one are left out), by priority rank, then date, then document order.
TRICKY_TITLE = "Reply to Ana's \"quick\" question \\ path/to\nsecond line \U0001F680"
DUE_TASKS = [  # (id, title, late)
    ("demo-4", "Send the signed contract to the notary", True),  # "Due today" ranks first, 3 days late
    ("demo-2", "Pay the electricity bill", False),  # "must", today
    ("demo-1", "Prepare the quarterly report", False),  # "High", today
    ("demo-3", "Return the library books", True),  # no priority, yesterday
    ("inbox/8", TRICKY_TITLE, False),  # "Medium", today
]
TASK_ACTIONS = ["Go: start it with Vesk", "Mark done"]


def menu_title(title):
    """A task's title as the menus show it: on one line, each line break (CR LF as one) and other control character
    a space."""
    return re.sub(r"\r\n|[\x00-\x1f\x7f-\x9f\u2028\u2029]", " ", title)


def chat_request(title):
    """What "Go" must type into the chat for a task with this title."""
    return ("Let's start this task now: \"" + title +
            "\". Walk me through it step by step and do whatever you can for me.")


def tray_item(watcher, session):
    """The item the session's program registered with the watcher (a sni_watcher.Watcher)."""
    return wait_for("the tray item to register", lambda: next(
        (Item(name, path) for name, path in reversed(watcher.items()) if owner_pid(name) == session.app.pid), None))


def signed_in(watcher, session):
    """The session's tray item, once it counts the demo's due tasks."""
    item = tray_item(watcher, session)
    settle("the label to count the due tasks", item.label, f"✦ {len(DUE_TASKS)}")
    return item


def entry_labelled(menu, label):
    entry = next((child for child in menu.shown() if child.label == label), None)
    check(entry is not None, f"no entry {label!r} in {menu.describe()}")
    return entry


def task_entry(menu, title):
    """The entry of the task called `title`, wherever the menu puts it."""
    pattern = re.compile(r"\d+\. " + re.escape(menu_title(title)) + r"(  \(late\))?")
    entry = next((child for child in menu.shown() if pattern.fullmatch(child.label)), None)
    check(entry is not None, f"no entry for {title!r} in {menu.describe()}")
    return entry


def choose_task_action(item, title, action):
    """Opens the menu and the task's submenu as a panel does, and clicks `action` there."""
    entry = task_entry(item.layout(), title)
    item.about_to_show(entry.id)
    item.click(entry_labelled(entry, action).id)


def go_then_mark_done(session, item, done):
    """The task actions at work: "Go" on the task with the tricky title types its request into the chat, and "Mark
    done" on `done` (an entry of DUE_TASKS) has the service mark it and the label count one task less."""
    choose_task_action(item, TRICKY_TITLE, "Go: start it with Vesk")
    settle("the chat to receive the request", lambda: session.log_entries("CHAT"), [chat_request(TRICKY_TITLE)])
    done_id, done_title, _ = done
    choose_task_action(item, done_title, "Mark done")
    settle("the service to mark the task done", lambda: session.log_entries("DONE"), [done_id])
    settle("the label to count one task less", item.label, f"✦ {len(DUE_TASKS) - 1}")


def choose(item, label):
    """Opens the menu as a panel does and clicks a top-level entry."""
    item.click(entry_labelled(item.layout(), label).id)
