"""The page looks the same in the rendering mode chosen for this machine as in WebKit's compositing mode.

Each page is shown twice, once as the program chooses and once with WEBKIT_FORCE_COMPOSITING_MODE=1, and the
screen is captured from the X server once the page has settled: what a person would see, not the engine's own
snapshot. The captures must match within a small tolerance for anti-aliasing."""

import os
import subprocess
import sys
import time

from harness import Failure, Session, check, run, wait_for
from harness.png import read_png

# A pixel counts as different when a channel moves by more than this; anti-aliased edges move by less.
CHANNEL_TOLERANCE = 40
# At most this share of the screen may differ (1,600 pixels of 1600 x 1000). On the rendering page the two modes
# differ by about 1,350 pixels, nearly all in the perspective-rotated card: without compositing WebKit draws a 3D
# perspective flat (a parallelogram where the compositor draws a trapezoid). A view that has not drawn the page
# differs by tens of thousands.
MAX_DIFFERENT_SHARE = 0.001

# Captures the X screen named by DISPLAY into a PNG, in a process of its own so that each display is opened once.
CAPTURE = """import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
root = Gdk.get_default_root_window()
Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(sys.argv[1], "png", [], [])
"""


def capture(session, name):
    """The whole X screen as (width, height, rowstride, channels, bytes)."""
    path = session.root / name
    subprocess.run([sys.executable, "-c", CAPTURE, str(path)], env=session.env, check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pixbuf = read_png(path)
    return (pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(), pixbuf.get_n_channels(),
            bytes(pixbuf.get_pixels()))


def different_pixels(a, b):
    (width, height, stride, channels, pixels_a), (_, _, stride_b, channels_b, pixels_b) = a, b
    check((stride, channels) == (stride_b, channels_b), "captures of different formats")
    count = 0
    for y in range(height):
        row_a = pixels_a[y * stride:y * stride + width * channels]
        row_b = pixels_b[y * stride:y * stride + width * channels]
        if row_a == row_b:
            continue
        for x in range(0, width * channels, channels):
            if any(abs(row_a[x + c] - row_b[x + c]) > CHANNEL_TOLERANCE for c in range(3)):
                count += 1
    return count


def gl_compositing(session):
    """Whether the program's web process composites through GL: its compositor and llvmpipe threads exist only
    then (the GL libraries themselves are mapped either way)."""
    # The program runs in a session of its own, and its web engine's processes stay in its process group.
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rpartition(")")[2].split()
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read()
            if int(fields[2]) != session.app.pid or not name.startswith("WebKitWebProces"):
                continue
            threads = []
            for task in os.listdir(f"/proc/{entry}/task"):
                with open(f"/proc/{entry}/task/{task}/comm") as comm:
                    threads.append(comm.read().strip())
        except OSError:
            continue
        return any(thread.endswith("Compositor") or thread.startswith("llvmpipe") for thread in threads)
    raise Failure("no web process found")


def show(home_path, home_query, force_compositing, until):
    """Shows the page and captures the screen until `until(capture)` holds or a minute has passed; returns the
    last capture and whether the web process composites through GL."""
    env = {"WEBKIT_FORCE_COMPOSITING_MODE": "1"} if force_compositing else {}
    with Session(home_path=home_path, home_query=home_query, snapshot="shot.png", extra_env=env) as session:
        # The engine's snapshot is written 3 s after the load: by then the page has settled and scrollbars faded.
        wait_for("the page to settle", lambda: (session.root / "shot.png").exists(), timeout=60)
        session.main_window()
        deadline = time.monotonic() + 60
        while True:
            time.sleep(1)
            screen = capture(session, "screen.png")
            if until(screen) or time.monotonic() > deadline:
                return screen, gl_compositing(session)


def compare(home_path, home_query=""):
    # The chosen mode's picture, once two captures a second apart agree; on a loaded machine a software GL
    # compositor may take a while to present its first frame, so the composited one is awaited the same way.
    previous = []

    def steady(screen):
        same = bool(previous) and different_pixels(previous[-1], screen) == 0
        previous.append(screen)
        return same

    chosen, chosen_gl = show(home_path, home_query, force_compositing=False, until=steady)
    width, height = chosen[0], chosen[1]
    counts = []

    def matches(screen):
        counts.append(different_pixels(chosen, screen))
        return counts[-1] <= MAX_DIFFERENT_SHARE * width * height

    _, composited_gl = show(home_path, home_query, force_compositing=True, until=matches)
    check(composited_gl, "with compositing forced the web process does not composite: the comparison shows nothing")
    if not os.path.exists("/dev/dri"):
        check(not chosen_gl, "no GPU here, yet the web process composites through a software GL")
    print(f"  /{home_path}: {counts[-1]} of {width * height} pixels differ ({counts[-1] / (width * height):.4%})",
          flush=True)
    check(counts[-1] <= MAX_DIFFERENT_SHARE * width * height,
          f"{counts[-1]} pixels differ between the chosen mode and compositing")


def demo_page_looks_the_same():
    compare("")


def transforms_video_and_scrolled_list_look_the_same():
    compare("rendering")


if __name__ == "__main__":
    run([demo_page_looks_the_same, transforms_video_and_scrolled_list_look_the_same])
