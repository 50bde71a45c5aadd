"""Handing the service's chat what the user has: an image pasted from the clipboard, files dragged in from another
program's window, the clipboard read by the page's own script. The demo's /compose page reports what it received as
notes; a clipboard owner and a drag source (harness/clipboard_owner.py, harness/drag_source.py) stand in for a
screenshot tool and a file manager."""

import os
import subprocess
import time

from harness import Session, check, run, wait_for
from harness.session import SOURCE

HARNESS = SOURCE / "tests" / "e2e" / "harness"
PYTHON = "/usr/bin/python3"  # the system's, with the GObject bindings


def own_clipboard(session, *what):
    """Starts a program that owns the clipboard with `what` (see clipboard_owner.py) and waits until it does."""
    name = f"clipboard{time.monotonic_ns()}"
    session.spawn([PYTHON, str(HARNESS / "clipboard_owner.py"), *map(str, what)], name)
    wait_for("the clipboard owner", lambda: "owned" in (session.root / f"{name}.log").read_text(), timeout=30)


def compose(session, query=""):
    """The compose page, loaded and focused in its text field; its main window."""
    window = session.main_window()
    wait_for("the compose page", lambda: session.notes("compose-ready"), timeout=60)
    session.activate(window)
    return window


def notes_after(session, count, prefix):
    return [note for note in session.notes()[count:] if note.startswith(prefix)]


def paste_with_ctrl_v(session, window, field_click=None):
    session.activate(window)
    if field_click:
        session.xdotool("mousemove", "--window", window, *map(str, field_click), "click", "1")
    session.xdotool("key", "--clearmodifiers", "ctrl+v")


def image_paste_arrives_as_a_png_file():
    with Session(home_path="compose") as session:
        window = compose(session)
        own_clipboard(session, "image", 37, 23)
        before = len(session.notes())
        paste_with_ctrl_v(session, window)
        pasted = wait_for("the page's report of the paste", lambda: notes_after(session, before, "paste:"), timeout=30)
        check(pasted == ["paste:compose-text:types=Files:items=file:image/png:files=1:image.png:image/png:37x23"
                         ":item-file=true"], f"the text field got {pasted}")
        after = wait_for("the field after the paste", lambda: notes_after(session, before, "after-paste:"))
        check(after == ["after-paste:compose-text:"], f"the image left text in the field: {after}")

        # Text goes as before, with the engine's own paste into the field.
        own_clipboard(session, "text", "plain words")
        before = len(session.notes())
        paste_with_ctrl_v(session, window)
        pasted = wait_for("the text paste", lambda: notes_after(session, before, "after-paste:"), timeout=30)
        check(notes_after(session, before, "paste:") == [
            "paste:compose-text:types=text/plain:items=string:text/plain:files=0:text=plain words"],
            f"text paste reported {notes_after(session, before, 'paste:')}")
        check(pasted == ["after-paste:compose-text:plain words"], f"the field holds {pasted}")


def editable_element_and_the_edit_menu_paste_the_image():
    """Edit, Paste into an editable element: the image arrives there as a file, and nothing is inserted by the
    engine's own paste (the page did not insert it)."""
    with Session(home_path="compose") as session:
        window = compose(session)
        own_clipboard(session, "image", 64, 48)
        session.activate(window)
        # Focus the editable element from the page's keyboard order: Tab from the text field.
        session.xdotool("key", "--clearmodifiers", "Tab")
        time.sleep(0.5)
        before = len(session.notes())
        session.xdotool("key", "--clearmodifiers", "F10")
        session.xdotool("key", "--clearmodifiers", "Right", "Down", "Down", "Down", "Down", "Down", "Return")
        pasted = wait_for("the page's report of the paste", lambda: notes_after(session, before, "paste:"), timeout=30)
        check(pasted == ["paste:compose-editable:types=Files:items=file:image/png:files=1:image.png:image/png:64x48"
                         ":item-file=true"], f"the editable element got {pasted}")
        after = wait_for("the element after the paste", lambda: notes_after(session, before, "after-paste:"))
        check(after == ["after-paste:compose-editable:Notes"], f"the engine inserted something: {after}")


def the_pages_prevent_default_is_kept():
    """A page that cancels the paste gets the image still, and the text it cancelled stays out of the field."""
    with Session(home_path="compose", home_query="prevent=paste") as session:
        window = compose(session)
        own_clipboard(session, "text", "kept out")
        before = len(session.notes())
        paste_with_ctrl_v(session, window)
        after = wait_for("the cancelled paste", lambda: notes_after(session, before, "after-paste:"), timeout=30)
        check(after == ["after-paste:compose-text:"], f"the cancelled text reached the field: {after}")
        own_clipboard(session, "image", 5, 7)
        before = len(session.notes())
        paste_with_ctrl_v(session, window)
        pasted = wait_for("the image paste", lambda: notes_after(session, before, "paste:"), timeout=30)
        check(pasted and pasted[0].endswith(":image.png:image/png:5x7:item-file=true"), f"the page got {pasted}")


def another_sites_frame_gets_no_image():
    """A paste into a field of another host's frame is the engine's alone: the program hands it no image."""
    with Session(home_path="compose", home_query="frame=other") as session:
        window = compose(session)
        wait_for("the other host's frame", lambda: session.requests("GET", "/clipboard-frame"))
        own_clipboard(session, "image", 37, 23)
        left, top = place_of(session, window, "frame", middle=False)
        session.activate(window)
        session.xdotool("mousemove", str(left + 20), str(top + 15), "click", "1")
        before = len(session.notes())
        session.xdotool("key", "--clearmodifiers", "ctrl+v")
        pasted = wait_for("the frame's paste", lambda: notes_after(session, before, "frame-paste:"), timeout=30)
        time.sleep(1)  # a second, handed-over paste would follow the engine's
        check(notes_after(session, before, "frame-paste:") == ["frame-paste:types=:files=0"],
              f"the frame got {pasted}")


def place_of(session, window, element, middle=True):
    """The screen position of the middle of one of the compose page's elements (its top left corner without
    `middle`)."""
    # xwininfo, not xdotool: xdotool counts the window manager's frame in twice.
    info = dict(line.strip().split(": ", 1) for line in subprocess.run(
        ["xwininfo", "-id", window], env=session.env, capture_output=True, text=True,
        timeout=30).stdout.splitlines() if ": " in line)
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    width, height = int(info["Width"]), int(info["Height"])
    ready = session.notes("compose-ready")[-1]
    fields = dict(part.split("=", 1) for part in ready.split(":")[1:])
    page_width, page_height = map(float, fields["view"].split(","))
    x, y, w, h = map(float, fields[element].split(","))
    # The page fills the window below its menu bar.
    if not middle:
        w = h = 0
    return int(left + (width - page_width) + x + w / 2), int(top + (height - page_height) + y + h / 2)


def drag_files(session, window, element, paths):
    """Drags `paths` with the pointer from a drag source window onto the compose page's `element`."""
    session.xdotool("windowmove", window, "400", "0")
    time.sleep(0.5)
    name = f"drag{time.monotonic_ns()}"
    session.spawn([PYTHON, str(HARNESS / "drag_source.py"), "0", "700", *map(str, paths)], name)
    wait_for("the drag source", lambda: "ready" in (session.root / f"{name}.log").read_text(), timeout=30)
    source = wait_for("the drag source's window",
                      lambda: next(iter(session.xdotool("search", "--onlyvisible", "--name", "^Drag source$",
                                                        check_result=False)), None))
    session.activate(source)
    target_x, target_y = place_of(session, window, element)
    session.xdotool("mousemove", "--window", source, "120", "80")
    session.xdotool("mousedown", "1")
    # A drag starts once the pointer has moved past the toolkit's threshold, and the target hears each motion.
    for step in range(1, 21):
        session.xdotool("mousemove", str(60 + (target_x - 60) * step // 20), str(780 + (target_y - 780) * step // 20))
        time.sleep(0.05)
    time.sleep(1)
    session.xdotool("mousemove", str(target_x + 3), str(target_y + 2))
    time.sleep(1)
    session.xdotool("mouseup", "1")


def files(session):
    folder = session.root / "home" / "Documents"
    folder.mkdir(parents=True, exist_ok=True)
    first, second = folder / "notes.txt", folder / "plan.md"
    first.write_text("first file\n")
    second.write_text("# second\n")
    return first, second


def dropped_files_arrive_with_their_contents():
    """Two files and, among them, a folder and a named pipe, which are no files to read (a pipe would hold the
    reader up for as long as no one writes to it)."""
    with Session(home_path="compose") as session:
        window = compose(session)
        first, second = files(session)
        folder = first.parent / "Pictures"
        folder.mkdir()
        pipe = first.parent / "pipe"
        os.mkfifo(pipe)
        before = len(session.notes())
        drag_files(session, window, "zone", [first, folder, pipe, second])
        dropped = wait_for("both files read by the page",
                           lambda: (lambda n: n if len(n) == 2 else None)(notes_after(session, before, "dropped:")),
                           timeout=30)
        check(dropped == ["dropped:notes.txt:11:text/plain:first file\n", "dropped:plan.md:9:text/markdown:# second\n"],
              f"the drop zone read {dropped}")
        drop = notes_after(session, before, "drop:")
        check(drop == ["drop:files=2:other="], f"the drop carried more than the files: {drop}")
        check(str(first.parent) not in "".join(session.notes()), "a local path reached the page")


def a_drop_outside_the_zone_leaves_the_page():
    with Session(home_path="compose") as session:
        window = compose(session)
        first, second = files(session)
        session.xdotool("type", "--delay", "20", "unsent words")
        loads = len(session.page_loads()) + len(session.requests("GET", "/compose"))
        before = len(session.notes())
        drag_files(session, window, "heading", [first])
        time.sleep(3)
        check(notes_after(session, before, "drop") == [], f"the page heard of a drop {session.notes()[before:]}")
        check(len(session.page_loads()) + len(session.requests("GET", "/compose")) == loads, "the page was replaced")
        # The same page, with the unsent text, answers still.
        session.activate(window)
        session.xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
        before = len(session.notes())
        session.xdotool("key", "--clearmodifiers", "End", "ctrl+v")
        after = wait_for("the field after a paste", lambda: notes_after(session, before, "after-paste:"), timeout=30)
        check(after == ["after-paste:compose-text:unsent wordsunsent words"], f"the field holds {after}")


def a_drop_on_a_file_input_fills_it():
    with Session(home_path="compose") as session:
        window = compose(session)
        first, second = files(session)
        before = len(session.notes())
        drag_files(session, window, "input", [first, second])
        read = wait_for("the input's files read by the page",
                        lambda: (lambda n: n if len(n) == 2 else None)(notes_after(session, before, "input:")),
                        timeout=30)
        check(notes_after(session, before, "input-change:") == ["input-change:2"], "the input did not change once")
        check(read == ["input:notes.txt:11:text/plain:first file\n", "input:plan.md:9:text/markdown:# second\n"],
              f"the input holds {read}")


def clipboard_reads_are_the_services_alone():
    """The page's own button reads the clipboard. With another host's frame in the page, nothing reads it: not the
    frame when clicked, not after it moved the focus to the page, and not the page itself (the engine does not say
    which frame asks)."""
    def read_by_clicking(session, window, element, prefix):
        x, y = place_of(session, window, element)
        before = len(session.notes())
        session.activate(window)
        session.xdotool("mousemove", str(x), str(y), "click", "1")
        return wait_for(f"the {element}'s read", lambda: notes_after(session, before, prefix), timeout=30)

    with Session(home_path="compose") as session:
        window = compose(session)
        own_clipboard(session, "text", "copied earlier")
        answer = read_by_clicking(session, window, "read", "read")
        check(answer == ["read:copied earlier"], f"the service's page got {answer}")

    with Session(home_path="compose", home_query="frame=other") as session:
        window = compose(session)
        wait_for("the other host's frame", lambda: session.requests("GET", "/clipboard-frame"))
        own_clipboard(session, "text", "copied earlier")
        for element, prefix in (("frame", "frame-read"), ("frame", "frame-read-after-focusing-parent"),
                                ("read", "read")):
            answer = read_by_clicking(session, window, element, prefix)
            check(answer == [prefix + "-refused:NotAllowedError"], f"the {element} got {answer}")


if __name__ == "__main__":
    run([image_paste_arrives_as_a_png_file, editable_element_and_the_edit_menu_paste_the_image,
         the_pages_prevent_default_is_kept, dropped_files_arrive_with_their_contents,
         a_drop_outside_the_zone_leaves_the_page, a_drop_on_a_file_input_fills_it,
         clipboard_reads_are_the_services_alone, another_sites_frame_gets_no_image])
