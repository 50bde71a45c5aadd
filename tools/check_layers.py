#!/usr/bin/env python3
"""Fails when an include arrow points up the layers: gtk -> desktop -> app -> core.

The build already refuses most of that: each library target sees only its own include root and those below it.
What the compiler cannot see is checked here:
- the order among the core's folders, which share one include root: a folder includes only folders below it in
  CORE_ORDER;
- toolkit headers: the core, app/ and desktop/ never include GTK, GDK, WebKitGTK, X11 or the tray library, and
  app/ no GLib either (the controller speaks only in the ports' terms);
- files outside the known layer folders.
"""
import re
import sys
from pathlib import Path

# Lowest first.
CORE_ORDER = ["handles", "text", "net", "shell", "tasks", "links", "web", "tray", "startup"]
LAYERS = ["core", "app", "desktop", "gtk"]
TOOLKIT = re.compile(r"^(gtk|gdk|gdk-pixbuf|webkit2|libayatana-appindicator|libdbusmenu-glib|keybinder|X11|cairo|pango)"
                     r"[/.]")
GLIB = re.compile(r"^(glib|gio|glib-object|gobject|libsoup)[/.-]")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def fault(layer: str, folder: str, quoted: bool, target: str) -> bool:
    """True when a file of `layer` (and core `folder`) may not include `target`."""
    head = target.split("/", 1)[0] if "/" in target else ""
    if not quoted:
        if layer == "gtk":
            return False
        if TOOLKIT.match(target):
            return True
        return layer == "app" and bool(GLIB.match(target))
    if head in ("app", "desktop", "gtk"):
        return LAYERS.index(head) > LAYERS.index(layer)
    if layer == "core" and head in CORE_ORDER:
        return CORE_ORDER.index(head) > CORE_ORDER.index(folder)
    return False


def main() -> int:
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or not path.is_file():
            continue
        parts = path.relative_to(src).parts
        layer = parts[0]
        folder = parts[1] if layer == "core" and len(parts) > 2 else ""
        if layer not in LAYERS or (layer == "core" and folder not in CORE_ORDER):
            faults.append(f"{path}: not in a known layer folder")
            continue
        where = f"core/{folder}" if folder else layer
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and fault(layer, folder, match.group(1) == '"', match.group(2)):
                faults.append(f"{path}:{number}: {where}/ may not include {match.group(2)}")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
