#!/usr/bin/env python3
"""Fails when an include arrow points up the layers: gtk -> app -> core subsystems -> handles, net, text.

Core files may include other core folders but never app/ or gtk/ or a toolkit header; app/ files never include
gtk/ or a toolkit header; the ground floor (handles/, net/, text/) includes nothing of the project above it.
"""
import re
import sys
from pathlib import Path

GROUND = {"handles", "net", "text"}
CORE = GROUND | {"startup", "shell", "web", "tasks", "tray", "links"}
TOOLKIT = re.compile(r"^(gtk|gdk|webkit2|libsoup|libayatana-appindicator|libdbusmenu|keybinder)[/.]")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def allowed(layer: str, target: str) -> bool:
    folder = target.split("/", 1)[0] if "/" in target else ""
    if layer == "gtk":
        return True
    if TOOLKIT.match(target) or folder == "gtk":
        return False
    if layer == "app":
        return True
    if folder == "app":
        return False
    if layer in GROUND:
        return folder not in CORE or folder in GROUND
    return True


def main() -> int:
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in CORE | {"app", "gtk"}:
            faults.append(f"{path}: not in a known layer folder")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and not allowed(layer, match.group(1)):
                faults.append(f"{path}:{number}: {layer}/ may not include {match.group(1)}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
