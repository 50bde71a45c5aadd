"""The program in the user's language, as a German, French, English or Hebrew desktop runs it: the window's menus
read through the accessibility bus (AT-SPI), the tray's menu read over D-Bus as a panel reads it, --help, the
installed launcher entry and AppStream metadata, and spell checking in the chat's text field with the suggestions
of its context menu.

The locales are made by the test (Debian's `locales`, with LOCPATH): a C locale ignores LANGUAGE. The expected
German and French are read from the built catalogues with Python's own gettext, so that a text the program shows
untranslated, or looked up under another message, fails.
"""

import gettext
import json
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import BUILD, Failure, Session, check, run, settle, wait_for
from harness import accessibility
from harness.accessibility import AccessibilityBus, Item, afresh, application, menu_bar, with_accessibility
from harness.sni_watcher import Watcher
from harness.tray import DUE_TASKS, tray_item

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
DESKTOP_ID = "app.tidewick.Tidewick.desktop"
INSPECT = "Inspect Element"

# Today's English texts, as the program showed them before it spoke other languages.
MAIN_MENUS = ["Tidewick", "Edit", "View", "Window"]
MAIN_MENU_ENTRIES = {
    "Tidewick": ["About Tidewick", "Keyboard Shortcut…", "Print…", "----", "Hide Tidewick", "Quit Tidewick"],
    "Edit": ["Undo", "Redo", "----", "Cut", "Copy", "Paste", "Select All", "----", "Find…", "Find Next",
             "Find Previous"],
    "View": ["Reload", "Back", "Zoom In", "Zoom Out", "Actual Size"],
    "Window": ["Minimize", "Close"],
}
TOOLTIP = "Tidewick: today's tasks (Alt+Space opens the app)"
TASK_ACTIONS = ["Go: start it with Vesk", "Mark done"]
FIXED_ENTRIES = ["---", "Open Tidewick  (Alt+Space)", "Refresh tasks", "Open at login", "---", "Quit Tidewick"]
HEADERS = {1: "Today: 1 task", 2: "Today: 2 tasks"}

# Titles as the service writes them, shown unchanged whatever the language: one late, one with words a catalogue
# has ("Edit", "Tasks"), one with a format directive.
TWO_TASKS = {"today": "2026-12-16", "tasks": [
    {"id": "t/1", "title": "Angebot für Müller & Söhne prüfen", "date": "2026-12-15", "priority": "must"},
    {"id": "t/2", "title": "Edit Tasks %s", "date": "2026-12-16"},
]}
ONE_TASK = {"today": "2026-12-16", "tasks": [TWO_TASKS["tasks"][1]]}


class Locales:
    """Makes the locales the scenarios ask for, once each, in a folder of the test's own (LOCPATH): no root needed,
    and the machine's own locales stay as they are."""

    def __enter__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="tidewick-locales-"))
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def environment(self, locale, language):
        """A session in `locale` ("de_DE"), its UTF-8 form made now if not yet, with LANGUAGE `language`."""
        name = f"{locale}.UTF-8"
        if not (self.folder / name).exists():
            result = subprocess.run(["localedef", "-i", locale, "-f", "UTF-8", str(self.folder / name)],
                                    capture_output=True, text=True, timeout=300)
            check((self.folder / name / "LC_MESSAGES").exists(),
                  f"localedef made no {name} (Debian's locales package): {result.stderr}")
        return {"LOCPATH": str(self.folder), "LANG": name, "LANGUAGE": language}


class Catalogue:
    """A language's texts as the built catalogue has them, or English's as written in the sources."""

    def __init__(self, language=None):
        if language is None:
            self.translations = gettext.NullTranslations()
            return
        path = BUILD / "share" / "locale" / language / "LC_MESSAGES" / "tidewick.mo"
        with open(path, "rb") as catalogue:
            self.translations = gettext.GNUTranslations(catalogue)

    def text(self, english):
        return self.translations.gettext(english)

    def texts(self, english):
        return [english if english in ("----", "---", "Tidewick") else self.text(english) for english in english]

    def count(self, count):
        return self.translations.ngettext("Today: %zu task", "Today: %zu tasks", count).replace("%zu", str(count))

    def with_key(self, english):
        return self.text(english).replace("%s", "Alt+Space")

    def late(self, entry):
        return self.text("%s  (late)").replace("%s", entry)


ENGLISH = Catalogue()


def expected_tray_menu(words, tasks):
    entries = [f"{k}. {task['title']}" for k, task in enumerate(tasks, 1)]
    entries = [words.late(entry) if task["date"] < "2026-12-16" else entry for entry, task in zip(entries, tasks)]
    fixed = ["---", words.with_key("Open Tidewick  (%s)")] + words.texts(FIXED_ENTRIES[2:])
    return [words.count(len(tasks))] + entries + fixed


def main_menus(session):
    """The menu bar's menus and their entries as a screen reader reads them, "----" for a separator."""
    return {menu.name: ["----" if entry.separator else entry.name for entry in menu.children()]
            for menu in menu_bar(session.app.pid).children()}


@afresh
def tasks_menu_header(session, title):
    menus = [menu for menu in menu_bar(session.app.pid).children() if menu.name == title]
    entries = menus[0].children() if menus else []
    return entries[0].name if entries else None


def check_session_texts(session, words, expected_main):
    """The window's menus, the Tasks menu, the tray's menu (its count for two tasks, then one) and its tooltip read
    as `words` has them; the task titles as the service wrote them."""
    tasks_title = words.text("Tasks")
    settle("the Tasks menu to count the tasks", lambda: tasks_menu_header(session, tasks_title), words.count(2))
    shown = main_menus(session)
    check(list(shown) == list(expected_main) + [tasks_title], f"the menu bar reads {list(shown)}")
    for title, entries in expected_main.items():
        check(shown[title] == entries, f"the menu {title!r} reads {shown[title]}, not {entries}")
    expected_tray = expected_tray_menu(words, TWO_TASKS["tasks"])
    # The Tasks menu is the tray's less "Open Tidewick", the separator before "Quit" and "Quit".
    open_entry = words.with_key("Open Tidewick  (%s)")
    expected_window = ["----" if e == "---" else e for e in expected_tray[:-2] if e != open_entry]
    check(shown[tasks_title] == expected_window, f"the Tasks menu reads {shown[tasks_title]}, not {expected_window}")

    with Watcher() as watcher:
        item = tray_item(watcher, session)
        settle("the label to count the tasks", item.label, "✦ 2")
        check(item.prop("Title") == words.with_key("Tidewick: today's tasks (%s opens the app)"),
              f"the tooltip reads {item.prop('Title')!r}")
        menu = item.layout()
        check(menu.describe() == expected_tray, f"the tray's menu reads {menu.describe()}, not {expected_tray}")
        for task in menu.shown()[1:3]:
            check(task.describe() == words.texts(TASK_ACTIONS), f"{task.label!r} offers {task.describe()}")

        session.tasks_file.write_text(json.dumps(ONE_TASK))
        check(session.run_second_instance("--refresh") == 0, "tidewick --refresh failed")
        settle("the tray's header to count one task", lambda: item.layout().describe()[0], words.count(1))
        check(item.layout().describe() == expected_tray_menu(words, ONE_TASK["tasks"]), "the tray's menu for one task")


def usage(program, env):
    result = subprocess.run([str(program), "--help"], env=env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0 and not result.stderr, f"--help: {result.returncode} {result.stderr!r}")
    return result.stdout


# Scenarios


def german_session_speaks_german(locales, _):
    """A German desktop: the menus, the Tasks menu, the tray's menu with its plural for two tasks and for one, the
    tooltip and --help are the catalogue's German; the task titles stay as the service wrote them."""
    german = Catalogue("de")
    # The catalogue itself says what a German desktop says.
    check(german.texts(["Edit", "Undo", "Redo", "Cut", "Copy", "Paste", "Select All"]) ==
          ["Bearbeiten", "Rückgängig", "Wiederholen", "Ausschneiden", "Kopieren", "Einfügen", "Alles auswählen"],
          "the German catalogue's Edit menu")
    expected_main = {german.text(title) if title != "Tidewick" else title: german.texts(entries)
                     for title, entries in MAIN_MENU_ENTRIES.items()}
    env = locales.environment("de_DE", "de_DE:de")
    with Session(home_query="e2e=signin", tasks=json.dumps(TWO_TASKS), extra_env=env,
                 prepare=with_accessibility) as session:
        check_session_texts(session, german, expected_main)
        text = usage(session.program, {**session.env, **env})
    check(text.startswith("Aufruf: tidewick [--toggle]"), f"--help in German begins {text[:60]!r}")
    headings = [line for line in text.splitlines() if line.endswith(":")]
    check(headings == ["Optionen:", "Links:", "Konfiguration:"], f"--help's headings in German: {headings}")
    long = [line for line in text.splitlines() if len(line) > 80]
    check(not long, f"--help in German is wider than 80 columns: {long}")


def english_session_reads_todays_texts(locales, _):
    """An English desktop, the catalogues installed beside the program: every text byte for byte as it was
    written, and --help exactly what the C locale prints."""
    env = locales.environment("en_US", "en_US:en")
    with Session(home_query="e2e=signin", tasks=json.dumps(TWO_TASKS), extra_env=env,
                 prepare=with_accessibility) as session:
        check_session_texts(session, ENGLISH, MAIN_MENU_ENTRIES)
        # The fixed texts once more, written out rather than derived.
        check(expected_tray_menu(ENGLISH, TWO_TASKS["tasks"]) ==
              ["Today: 2 tasks", "1. Angebot für Müller & Söhne prüfen  (late)", "2. Edit Tasks %s"] + FIXED_ENTRIES,
              "the English expectations")
        english = usage(session.program, {**session.env, **env})
        plain = usage(session.program, {**session.env, "LANG": "C.UTF-8"})
    check(english == plain, f"--help in English:\n{english}\nin the C locale:\n{plain}")
    check(english.startswith("Usage: tidewick [--toggle]"), f"--help begins {english[:40]!r}")


def installed_entry_and_metadata_are_translated(locales, _):
    """`cmake --install` to a prefix of its own: the launcher entry carries the German and French name, comment,
    keywords and actions' names, the AppStream metadata the German and French summary and description, both
    validators are content, and the program installed there finds its catalogues beside its bin/."""
    prefix = Path(tempfile.mkdtemp(prefix="tidewick-install-"))
    try:
        result = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], capture_output=True,
                                text=True, timeout=300)
        check(result.returncode == 0, f"cmake --install failed: {result.stderr}")
        catalogues = {language: Catalogue(language) for language in ("de", "fr")}
        for language in catalogues:
            check((prefix / "share/locale" / language / "LC_MESSAGES/tidewick.mo").is_file(),
                  f"no {language} catalogue installed")

        entry_path = prefix / "share/applications" / DESKTOP_ID
        validated = subprocess.run(["desktop-file-validate", str(entry_path)], capture_output=True, text=True)
        check(validated.returncode == 0 and not validated.stdout.strip(), f"desktop-file-validate: {validated.stdout}")
        groups = desktop_groups(entry_path)
        main, toggle, refresh = (groups["Desktop Entry"], groups["Desktop Action toggle"],
                                 groups["Desktop Action refresh"])
        check(main["Name"] == "Tidewick" and toggle["Name"] == "Show or Hide Tidewick", "the English entry changed")
        for language, words in catalogues.items():
            for group, key in ((main, "Name"), (main, "Comment"), (main, "Keywords"), (toggle, "Name"),
                               (refresh, "Name")):
                translated = group.get(f"{key}[{language}]")
                check(translated == words.text(group[key]), f"{key}[{language}]={translated!r}")
            check(toggle[f"Name[{language}]"] != toggle["Name"], f"the toggle action has no {language} name")
        check(toggle["Name[de]"] == "Tidewick anzeigen oder ausblenden", f"Name[de]={toggle['Name[de]']!r}")
        check(refresh["Name[fr]"] == "Actualiser les tâches", f"Name[fr]={refresh['Name[fr]']!r}")

        metainfo = prefix / "share/metainfo" / "app.tidewick.Tidewick.metainfo.xml"
        validated = subprocess.run(["appstreamcli", "validate", "--no-net", str(metainfo)], capture_output=True,
                                   text=True, timeout=120)
        check(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}{validated.stderr}")
        component = ElementTree.parse(metainfo).getroot()
        summaries = {element.get(XML_LANG): element.text for element in component.findall("summary")}
        paragraphs = {}
        for element in component.findall("description//*"):
            if element.tag in ("p", "li"):
                paragraphs.setdefault(element.get(XML_LANG), []).append(" ".join(element.text.split()))
        for language, words in catalogues.items():
            check(summaries.get(language) == words.text(summaries[None]), f"the {language} summary: {summaries}")
            check(paragraphs.get(language) == [words.text(p) for p in paragraphs[None]],
                  f"the {language} description: {paragraphs.get(language)}")

        env = {"PATH": "/usr/bin:/bin", "HOME": str(prefix), **locales.environment("fr_FR", "fr")}
        text = usage(prefix / "bin/tidewick", env)
        check(text.startswith("Usage\u00a0: tidewick") and "\nOptions\u00a0:\n" in text,
              f"the installed program's --help in French:\n{text}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def context_menu_of_typed_word(session, word):
    """Types `word` alone into the page's focused text field, selects it and opens the context menu from the
    keyboard, as a user does with the Menu key; returns the names of the menu's entries as a screen reader reads
    them, and closes it."""
    wait_for("the page's text field", lambda: "keys-ready" in session.log_entries("NOTE"), timeout=60)
    session.activate(session.main_window())
    session.xdotool("type", "--delay", "40", word)
    session.xdotool("key", "--clearmodifiers", "ctrl+a")
    session.xdotool("key", "--clearmodifiers", "Menu")
    entries = wait_for("the context menu", afresh(lambda: shown_popup_menu(session.app.pid)), timeout=30)
    session.xdotool("key", "--clearmodifiers", "Escape")
    return entries


def shown_popup_menu(pid):
    """The entries of the pop-up menu the program shows (not the menu bar's), or None while it shows none."""
    app = application(pid)
    app.clearCache()
    for k in range(app.getChildCount()):
        window = app.getChildAtIndex(k)
        if window is None or window.getRoleName() == "frame":
            continue
        for menu in Item(window).walk():
            if menu.kind == "menu" and menu.has(accessibility.pyatspi.STATE_SHOWING) and menu.children():
                return [entry.name for entry in menu.children() if not entry.separator]
    return None


def check_dictionary(tag, package):
    check(Path(f"/usr/share/hunspell/{tag}.dic").exists(), f"no {tag} dictionary: install Debian's {package}")


def english_misspelling_offers_the_correction(locales, _):
    """In an English session a misspelt word typed into a text field of a service page gets the dictionary's
    correction in its context menu; the menu offers no web inspector."""
    check_dictionary("en_US", "hunspell-en-us")
    env = locales.environment("en_US", "en_US:en")
    with Session(home_query="e2e=keys", extra_env=env, prepare=with_accessibility) as session:
        entries = context_menu_of_typed_word(session, "recieve")
    check("receive" in entries, f"no correction of 'recieve' in the context menu: {entries}")
    check(INSPECT not in entries, f"the context menu offers the web inspector: {entries}")


def german_session_corrects_german(locales, _):
    """In a German session with the German dictionary installed, a misspelt German word gets its correction."""
    check_dictionary("de_DE", "hunspell-de-de")
    env = locales.environment("de_DE", "de_DE:de")
    with Session(home_query="e2e=keys", extra_env=env, prepare=with_accessibility) as session:
        entries = context_menu_of_typed_word(session, "Schreibtsch")
    check("Schreibtisch" in entries, f"no correction of 'Schreibtsch' in the context menu: {entries}")
    check(INSPECT not in entries, f"the context menu offers the web inspector: {entries}")


def web_inspector_only_when_asked(locales, _):
    """Started with TIDEWICK_WEB_INSPECTOR=1, the context menu offers "Inspect Element" (the web engine's own
    words: its processes here lack the test's locale folder, so they are English)."""
    env = {**locales.environment("en_US", "en_US:en"), "TIDEWICK_WEB_INSPECTOR": "1"}
    with Session(home_query="e2e=keys", extra_env=env, prepare=with_accessibility) as session:
        entries = context_menu_of_typed_word(session, "recieve")
    check(INSPECT in entries, f"no web inspector in the context menu: {entries}")


def right_to_left_session_mirrors_the_window(locales, _):
    """A Hebrew session, for which Tidewick has no catalogue: the window opens with its menus, laid out by GTK from
    the right (the application menu rightmost), each with its entries, and the program says nothing."""
    env = locales.environment("he_IL", "he")
    with Session(home_query="e2e=signin", extra_env=env, prepare=with_accessibility) as session:
        settle("the Tasks menu", lambda: tasks_menu_header(session, "Tasks"), f"Today: {len(DUE_TASKS)} tasks")
        shown = main_menus(session)
        check({title: shown.get(title) for title in MAIN_MENU_ENTRIES} == MAIN_MENU_ENTRIES,
              f"the menus read {shown}")
        lefts = [menu.accessible.queryComponent().getExtents(accessibility.pyatspi.DESKTOP_COORDS).x
                 for menu in menu_bar(session.app.pid).children()]
        check(lefts == sorted(lefts, reverse=True) and len(set(lefts)) == len(lefts),
              f"the menus are not laid out from the right: their left edges at {lefts}")


def desktop_groups(path):
    groups, group = {}, None
    for line in path.read_text().splitlines():
        if line.startswith("["):
            group = groups.setdefault(line.strip("[]"), {})
        elif group is not None and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            group[key] = value
    return groups


if __name__ == "__main__":
    run([german_session_speaks_german, english_session_reads_todays_texts, installed_entry_and_metadata_are_translated,
         english_misspelling_offers_the_correction, german_session_corrects_german, web_inspector_only_when_asked,
         right_to_left_session_mirrors_the_window], Locales(), AccessibilityBus())
