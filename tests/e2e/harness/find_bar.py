"""The find bar of the program's window as a screen reader reads it (over the accessibility bus, see accessibility):
its field, named "Find in page", and the label beside it that counts the matches."""

from .accessibility import afresh, application

FIND_FIELD = "Find in page"


def walk(accessible):
    """Every accessible below `accessible`, depth first; of a notebook (a page tab list) only its first page: GTK 3
    prints criticals when a page a reader has read is taken away (the print dialog's pages, as it closes)."""
    import pyatspi
    count = 1 if accessible.getRole() == pyatspi.ROLE_PAGE_TAB_LIST else accessible.getChildCount()
    for k in range(count):
        child = accessible.getChildAtIndex(k)
        if child is None:
            continue
        yield child
        yield from walk(child)


@afresh
def find_bar(pid):
    """(the find field, the label beside it) of the program's window, or None before the bar was ever built."""
    import pyatspi
    app = application(pid)
    app.clearCache()
    for accessible in walk(app):
        if accessible.name == FIND_FIELD and accessible.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            parent = accessible.parent
            labels = [parent.getChildAtIndex(k) for k in range(parent.getChildCount())]
            labels = [each for each in labels if each is not None and each.getRole() == pyatspi.ROLE_LABEL]
            return accessible, (labels[0] if labels else None)
    return None


def find_bar_showing(pid):
    import pyatspi
    found = find_bar(pid)
    return bool(found) and found[0].getState().contains(pyatspi.STATE_SHOWING)


def find_status(pid):
    """What the label beside the field says ("1 of 3", "No matches", ""), None without a bar."""
    found = find_bar(pid)
    return found[1].name if found and found[1] is not None else None
