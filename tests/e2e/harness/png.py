"""What a PNG file shows, read with GdkPixbuf: its size, whether it is blank, how much of a colour it holds, how
bright a patch of it is."""

import re
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

from .checks import Failure, check  # noqa: E402

# The last chunk of every PNG (IEND, empty, with its CRC): a file that does not end with it is still being written.
PNG_END = b"\x00\x00\x00\x00IEND\xaeB`\x82"


def png_complete(path):
    """Whether the file at `path` is there and written to its end."""
    try:
        data = Path(path).read_bytes()
    except OSError:
        return False
    return len(data) > len(PNG_END) and data.endswith(PNG_END)


def read_png(path):
    """The PNG at `path` as a GdkPixbuf (8 bits per sample, RGB or RGBA, whatever the file's own format)."""
    check(Path(path).is_file(), f"{path} is missing")
    try:
        kind, _, _ = GdkPixbuf.Pixbuf.get_file_info(str(path))
        check(kind is not None and kind.get_name() == "png", f"{path} is not a PNG")
        return GdkPixbuf.Pixbuf.new_from_file(str(path))
    except GLib.Error as error:
        raise Failure(f"{path} cannot be read: {error.message}") from None


def rows(image):
    """The pixel rows of a pixbuf, as bytes without the padding at their ends."""
    pixels, stride = image.get_pixels(), image.get_rowstride()
    length = image.get_width() * image.get_n_channels()
    return [pixels[row * stride:row * stride + length] for row in range(image.get_height())]


def png_facts(path):
    """(width, height, number of distinct pixel colours, capped at 2) of the PNG at `path`; transparency is no
    colour of its own."""
    image = read_png(path)
    width, height, channels = image.get_width(), image.get_height(), image.get_n_channels()
    lines = rows(image)
    # Every pixel has the first pixel's colour when each colour channel, read across a row, repeats it.
    plain = [bytes([lines[0][channel]]) * width for channel in range(3)]
    for line in lines:
        if any(line[channel::channels] != plain[channel] for channel in range(3)):
            return width, height, 2
    return width, height, 1


def png_colour_count(path, rgb):
    """How many pixels of the PNG at `path` have exactly the colour `rgb` (three bytes)."""
    image = read_png(path)
    channels = image.get_n_channels()
    # A search for the bytes found at the start of a pixel; the lookahead finds overlapping ones too.
    pattern = re.compile(b"(?=" + re.escape(bytes(rgb)) + b")")
    return sum(1 for line in rows(image) for match in pattern.finditer(line) if match.start() % channels == 0)


def png_brightness(path, box):
    """The mean brightness (0 to 255, the mean of red, green and blue) of the pixels of the PNG at `path` in `box`:
    (left, top, right, bottom), the right and bottom edges outside it."""
    left, top, right, bottom = box
    image = read_png(path)
    pixels, stride, channels = image.get_pixels(), image.get_rowstride(), image.get_n_channels()
    total = count = 0
    for row in range(top, bottom):
        for column in range(left, right):
            offset = row * stride + column * channels
            total += sum(pixels[offset:offset + 3]) / 3
            count += 1
    return total / count
