"""A window that is the drag source of files, as a file manager is, run by a test on the session's display:

    drag_source.py X Y PATH...

The window, titled "Drag source", sits at X, Y and is one 240x160 button; a drag that starts on it offers
text/uri-list (the files' file:// URIs) and text/plain, for copying or moving. It prints "ready" once shown."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    x, y, paths = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    uris = [GLib.filename_to_uri(path, None) for path in paths]
    window = Gtk.Window(title="Drag source")
    window.set_default_size(240, 160)
    window.move(x, y)
    button = Gtk.Button(label="Files")
    targets = [Gtk.TargetEntry.new("text/uri-list", 0, 0), Gtk.TargetEntry.new("text/plain", 0, 1)]
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets, Gdk.DragAction.COPY | Gdk.DragAction.MOVE)

    def give(_widget, _context, selection, info, _time):
        if info == 0:
            selection.set_uris(uris)
        else:
            selection.set_text("\n".join(paths), -1)

    button.connect("drag-data-get", give)
    window.add(button)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
