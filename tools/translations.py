#!/usr/bin/env python3
"""The translation template and the catalogues, with GNU gettext's tools.

  translations.py pot [FILE]   writes the template (default po/tidewick.pot) from the sources, the desktop entry
                               and the AppStream metadata
  translations.py update       writes the template and merges it into every catalogue of po/LINGUAS
  translations.py check        fails when po/tidewick.pot is not what the sources make, or a catalogue of
                               po/LINGUAS lacks a message of it, has one it does not have, or has a message
                               untranslated, fuzzy or with a format that does not match

The build runs `pot` and `update` as the targets tidewick_pot and tidewick_update_po; CTest runs `check`.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
PO = SOURCE / "po"
TEMPLATE = PO / "tidewick.pot"
DESKTOP_ENTRY = "data/app.tidewick.Tidewick.desktop.in"
METAINFO = "data/app.tidewick.Tidewick.metainfo.xml.in"
METAINFO_RULES = "po/its/tidewick-metainfo.its"
# The texts the program shows are looked up with these (text/translation.h).
KEYWORDS = ["_", "N_", "C_:1c,2", "NC_:1c,2", "g_dngettext:2,3", "ngettext:1,2"]
# The template's creation date changes with every run; nothing else may.
VOLATILE = ("\"POT-Creation-Date: ",)


def run(argv, **extra):
    """Runs a gettext tool from the source tree's top folder, so that the template names files relative to it, and
    in the C locale, so that what it says is the same everywhere."""
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    return subprocess.run(argv, cwd=SOURCE, env=env, capture_output=True, text=True, **extra)


def tool(argv):
    result = run(argv)
    if result.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed:\n{result.stderr}")
    return result.stdout


def sources():
    """Every C++ file of the program: a file without a text to translate adds nothing."""
    return sorted(str(path.relative_to(SOURCE)) for path in (SOURCE / "src").rglob("*")
                  if path.suffix in (".cc", ".h"))


def languages():
    lines = (PO / "LINGUAS").read_text().splitlines()
    return [word for line in lines if not line.startswith("#") for word in line.split()]


def write_template(target):
    # Messages broken only where they break lines, so that a translator sees the usage text's columns.
    common = ["--from-code=UTF-8", "--add-location=file", "--no-wrap", "--package-name=tidewick",
              "--msgid-bugs-address=developers@tidewick.app", "--copyright-holder=The Tidewick developers",
              "--add-comments=TRANSLATORS:", "-o", str(target)]
    tool(["xgettext", "--language=C++", *[f"--keyword={k}" for k in KEYWORDS], *common, *sources()])
    tool(["xgettext", "--join-existing", "--language=Desktop", *common, DESKTOP_ENTRY])
    # The rules named, not looked up: gettext's own rules for AppStream would match the template's name as well.
    tool(["xgettext", "--join-existing", f"--its={METAINFO_RULES}", *common, METAINFO])
    text = Path(target).read_text()
    text = text.replace("# SOME DESCRIPTIVE TITLE.\n", "# The texts Tidewick shows, for translation.\n", 1)
    text = text.replace("# This file is distributed under the same license as the PACKAGE package.\n",
                        "# This file is distributed under the same license as the tidewick package.\n", 1)
    Path(target).write_text(text)


def messages(po_text):
    """How many messages a catalogue's text holds, less its header: the message with an empty msgid, which a
    message whose msgid starts on the next line only looks like."""
    lines = po_text.splitlines() + [""]
    return sum(1 for line, after in zip(lines, lines[1:])
               if line.startswith("msgid ") and not (line == 'msgid ""' and after.startswith("msgstr")))


def stable(text):
    return [line for line in text.splitlines() if not line.startswith(VOLATILE)]


def check():
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        fresh = Path(scratch) / "tidewick.pot"
        write_template(fresh)
        if stable(fresh.read_text()) != stable(TEMPLATE.read_text()):
            faults.append("po/tidewick.pot is out of date with the sources: run "
                          "`cmake --build build --target tidewick_update_po` and translate what is new")
    for language in languages():
        po = f"po/{language}.po"
        if not (SOURCE / po).exists():
            faults.append(f"{po} is missing (po/LINGUAS lists {language})")
            continue
        # Formats that do not match the English ones, plural forms the header does not declare, a broken header.
        result = run(["msgfmt", "--check", "--statistics", "-o", "/dev/null", po])
        if result.returncode != 0:
            faults.append(f"{po}: msgfmt --check:\n{result.stderr}")
        untranslated = tool(["msgattrib", "--untranslated", "--no-obsolete", "--no-wrap", po])
        if messages(untranslated):
            faults.append(f"{po} has untranslated messages:\n{untranslated}")
        fuzzy = tool(["msgattrib", "--only-fuzzy", "--no-obsolete", "--no-wrap", po])
        if messages(fuzzy):
            faults.append(f"{po} has fuzzy messages:\n{fuzzy}")
        # Nor may the header be: msgfmt would leave out its plural forms.
        header = (SOURCE / po).read_text().split("\nmsgid ", 1)[0].splitlines()
        if any(line.startswith("#,") and "fuzzy" in line for line in header):
            faults.append(f"{po}: the header is marked fuzzy")
        # Every message of the template in the catalogue, and none that the template no longer has.
        missing = run(["msgcmp", "--use-untranslated", "--no-fuzzy-matching", po, "po/tidewick.pot"])
        if missing.returncode != 0:
            faults.append(f"{po} lacks messages of the template:\n{missing.stderr}")
        stale = run(["msgcmp", "--use-untranslated", "--no-fuzzy-matching", "po/tidewick.pot", po])
        if stale.returncode != 0:
            faults.append(f"{po} has messages the template does not have:\n{stale.stderr}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def update():
    write_template(TEMPLATE)
    for language in languages():
        tool(["msgmerge", "--quiet", "--update", "--backup=none", "--previous", "--no-wrap", f"po/{language}.po",
              "po/tidewick.pot"])


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "pot":
        write_template(Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else TEMPLATE)
        return 0
    if command == "update":
        update()
        return 0
    if command == "check":
        return check()
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
