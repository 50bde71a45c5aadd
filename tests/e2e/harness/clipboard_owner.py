"""A program that owns the clipboard as a screenshot tool does, run by a test on the session's display:

    clipboard_owner.py image WIDTH HEIGHT   an image (GTK's gtk_clipboard_set_image: image/png among its targets)
    clipboard_owner.py text TEXT            plain text

It prints "owned" once the clipboard is its own and keeps it until it is stopped."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, Gtk  # noqa: E402


def main():
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if sys.argv[1] == "image":
        image = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, True, 8, int(sys.argv[2]), int(sys.argv[3]))
        image.fill(0x3366ccff)
        clipboard.set_image(image)
    else:
        clipboard.set_text(sys.argv[2], -1)
    print("owned", flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
