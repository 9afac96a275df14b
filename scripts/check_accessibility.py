"""Walks a running Mernalt Lirvane through the AT-SPI bus, as a screen reader
would, and checks what the status bar and the result list's headers say.

Usage: check_accessibility.py PID [SECONDS]
Exits 0 when all is well, 1 on a wrong role or name, 2 when the program never
showed up on the bus within SECONDS.
"""

import sys
import time

import pyatspi

STATUS_CHILD_COUNT = 5
# The fixed start of each part's text; a status may be appended after it.
STATUS_PREFIXES = ["状态：", "歌曲数量：", "作者：Mernalt"]
AUTHOR_PART = 2
COLUMN_HEADERS = ["歌曲名/歌手", "歌曲地址"]


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application leaving the bus mid-walk
            continue
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def first_with_role(node, role_name):
    return next((n for n in descendants(node) if n.getRoleName() == role_name), None)


def wait_for_window(pid, seconds):
    """The application once its window, with both parts we check, is on the bus."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        app = find_application(pid)
        if app is not None:
            try:
                if first_with_role(app, "status bar") or first_with_role(app, "table"):
                    return app
            except Exception:  # the tree is still being built
                pass
        time.sleep(0.2)
    return None


def check_status_bar(app, problems):
    bar = first_with_role(app, "status bar")
    if bar is None:
        # Say what the bar looks like instead, to help whoever reads this.
        labels = [n for n in descendants(app) if n.name == STATUS_PREFIXES[AUTHOR_PART]]
        seen = labels[0].parent.getRoleName() if labels else "nothing"
        problems.append(f"no node with role 'status bar' (the parts sit in a '{seen}')")
        return
    print(f"status bar: role={bar.getRoleName()!r} name={bar.name!r} "
          f"parent={bar.parent.getRoleName()!r}")
    parts = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
    for i, part in enumerate(parts):
        print(f"  part {i}: role={part.getRoleName()!r} name={part.name!r}")
    if len(parts) != STATUS_CHILD_COUNT:
        problems.append(f"status bar has {len(parts)} children, expected {STATUS_CHILD_COUNT}")
        return
    for i, prefix in enumerate(STATUS_PREFIXES):
        name = parts[i].name
        ok = name == prefix if i == AUTHOR_PART else name.startswith(prefix)
        if not ok:
            problems.append(f"status part {i} is named {name!r}, expected {prefix!r}")


def check_column_headers(app, problems):
    table = first_with_role(app, "table")
    if table is None:
        problems.append("no node with role 'table' (the result list)")
        return
    headers = [table.getChildAtIndex(i) for i in range(table.childCount)]
    headers = [h for h in headers if h is not None and h.getRoleName() == "table column header"]
    names = [h.name for h in headers]
    info = table.queryTable()
    descriptions = [info.getColumnDescription(c) for c in range(info.nColumns)]
    print(f"table: role={table.getRoleName()!r} columns={info.nColumns} rows={info.nRows}")
    for c, header in enumerate(headers):
        print(f"  column {c} header: role={header.getRoleName()!r} name={header.name!r}")
    for c, description in enumerate(descriptions):
        print(f"  column {c} description: {description!r}")
    if names != COLUMN_HEADERS:
        problems.append(f"column header names are {names!r}, expected {COLUMN_HEADERS!r}")
    if descriptions != COLUMN_HEADERS:
        problems.append(f"column descriptions are {descriptions!r}, expected {COLUMN_HEADERS!r}")


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    app = wait_for_window(pid, seconds)
    if app is None:
        print(f"program (pid {pid}) did not show its window on the accessibility bus "
              f"within {seconds:g} s", file=sys.stderr)
        return 2
    print(f"application: {app.name!r} (pid {pid})")
    problems = []
    check_status_bar(app, problems)
    check_column_headers(app, problems)
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    if not problems:
        print("accessibility check passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
