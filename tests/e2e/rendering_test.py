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


def web_process_environment(session):
    """The environment the program handed its web process."""
    pids = wait_for("a web process", lambda: session.web_processes(), timeout=60)
    return session.process_environment(pids[0])


def show(home_path, home_query, force_compositing, until, same_scrollbars_as=None):
    """Shows the page and captures the screen until `until(capture)` holds or a minute has passed; returns the
    last capture, whether the web process composites through GL, and the web process's scrollbar switch.
    `same_scrollbars_as` is the switch to give a composited run, so that only compositing differs."""
    env = {"WEBKIT_FORCE_COMPOSITING_MODE": "1"} if force_compositing else {}
    if same_scrollbars_as is not None:
        env["GTK_OVERLAY_SCROLLING"] = same_scrollbars_as
    with Session(home_path=home_path, home_query=home_query, snapshot="shot.png", extra_env=env) as session:
        # The engine's snapshot is written 3 s after the load: by then the page has settled and scrollbars faded.
        wait_for("the page to settle", lambda: (session.root / "shot.png").exists(), timeout=60)
        session.main_window()
        deadline = time.monotonic() + 60
        while True:
            time.sleep(1)
            screen = capture(session, "screen.png")
            if until(screen) or time.monotonic() > deadline:
                return screen, gl_compositing(session), web_process_environment(session).get("GTK_OVERLAY_SCROLLING")


def compare(home_path, home_query=""):
    # The chosen mode's picture, once two captures a second apart agree; on a loaded machine a software GL
    # compositor may take a while to present its first frame, so the composited one is awaited the same way.
    previous = []

    def steady(screen):
        same = bool(previous) and different_pixels(previous[-1], screen) == 0
        previous.append(screen)
        return same

    chosen, chosen_gl, scrollbars = show(home_path, home_query, force_compositing=False, until=steady)
    width, height = chosen[0], chosen[1]
    counts = []

    def matches(screen):
        counts.append(different_pixels(chosen, screen))
        return counts[-1] <= MAX_DIFFERENT_SHARE * width * height

    # Without compositing the scrollbars are the classic ones (a known difference, checked on its own below): the
    # composited run draws the same ones, so that the comparison is of the drawing of the page alone.
    _, composited_gl, _ = show(home_path, home_query, force_compositing=True, until=matches,
                               same_scrollbars_as=scrollbars)
    check(composited_gl, "with compositing forced the web process does not composite: the comparison shows nothing")
    if not os.path.exists("/dev/dri"):
        check(not chosen_gl, "no GPU here, yet the web process composites through a software GL")
    print(f"  /{home_path}: {counts[-1]} of {width * height} pixels differ ({counts[-1] / (width * height):.4%})",
          flush=True)
    check(counts[-1] <= MAX_DIFFERENT_SHARE * width * height,
          f"{counts[-1]} pixels differ between the chosen mode and compositing")


def scrollbar_width(extra_env):
    with Session(home_path="conversation", home_query="e2e=scrollbar", extra_env=extra_env) as session:
        note = wait_for("the page's scrollbar note", lambda: next(iter(session.notes("scrollbar-width:")), None),
                        timeout=60)
        return int(note.partition(":")[2])


def scrollbars_are_classic_only_without_compositing():
    """The one difference the program makes to what a page shows: where nothing composites, the scrollbars are the
    classic ones, beside the page (never animated); where WebKit composites they stay the overlay ones, over it."""
    composited = scrollbar_width({"WEBKIT_FORCE_COMPOSITING_MODE": "1"})
    check(composited == 0, f"with compositing the scrollbar takes {composited} px: not an overlay one")
    if os.path.exists("/dev/dri"):
        print("  a GPU renders here: the program composites, with overlay scrollbars", flush=True)
        return
    chosen = scrollbar_width({})
    print(f"  a classic scrollbar takes {chosen} px of the page's width", flush=True)
    check(0 < chosen <= 30, f"without compositing the scrollbar takes {chosen} px: not a classic one")


# What a GL driver brings into a process: the vendor libraries and Mesa's software rasteriser with its LLVM.
GL_DRIVER_LIBRARIES = ("libLLVM", "swrast_dri", "libGLX_mesa", "libEGL_mesa")


def gl_driver_libraries(pid):
    with open(f"/proc/{pid}/maps") as maps:
        paths = {line.split()[-1] for line in maps if "/" in line}
    return sorted({os.path.basename(path) for path in paths
                   if any(os.path.basename(path).startswith(name) for name in GL_DRIVER_LIBRARIES)})


def graphics_notes(session):
    webgl, video = session.notes("webgl:"), session.notes("video:")
    return (webgl[0], video[0]) if webgl and video else None


def gl_stays_out_of_the_program_where_nothing_composites(display):
    """Without a GPU no GL driver is loaded into the program itself, and the page still draws WebGL and plays a
    video (in the web process, which loads what it needs)."""
    with Session(display=display, home_query="e2e=graphics") as session:
        webgl, video = wait_for("the page's WebGL and video notes", lambda: graphics_notes(session), timeout=60)
        check(webgl == "webgl:0,255,0", f"WebGL did not draw: {webgl}")
        _, played, colour = video.split(":")
        red, blue = map(int, colour.split(","))
        check(float(played) > 0, f"the video did not play: {video}")
        check((red > 200 and blue < 60) or (blue > 200 and red < 60), f"the video's frame is not drawn: {video}")
        if os.path.exists("/dev/dri"):
            print("  a GPU renders here: the program may composite through GL", flush=True)
            return
        loaded = gl_driver_libraries(session.app.pid)
        check(not loaded, f"the program maps GL driver libraries: {', '.join(loaded)}")


def no_gl_in_the_program_on_x11():
    gl_stays_out_of_the_program_where_nothing_composites("x11")


def no_gl_in_the_program_on_wayland():
    gl_stays_out_of_the_program_where_nothing_composites("wayland")


def demo_page_looks_the_same():
    compare("")


def transforms_video_and_scrolled_list_look_the_same():
    compare("rendering")


if __name__ == "__main__":
    run([demo_page_looks_the_same, transforms_video_and_scrolled_list_look_the_same,
         scrollbars_are_classic_only_without_compositing, no_gl_in_the_program_on_x11,
         no_gl_in_the_program_on_wayland])
