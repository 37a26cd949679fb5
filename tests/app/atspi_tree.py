#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the accessibility tree of the application with the given process id, as a screen reader
sees it over AT-SPI: one line per object, tab-separated: depth, role, showing (1/0), name,
description. Exits 2 when the application is not found on the accessibility bus."""

import sys
import time

import pyatspi


def find_app(pid, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def walk(node, depth, out):
    states = node.getState()
    showing = states.contains(pyatspi.STATE_SHOWING)
    out.append("%d\t%s\t%d\t%s\t%s" % (depth, node.getRoleName(), int(showing),
                                       clean(node.name), clean(node.description)))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    app = find_app(int(sys.argv[1]))
    if app is None:
        print("application %s not on the accessibility bus" % sys.argv[1], file=sys.stderr)
        return 2
    out = []
    walk(app, 0, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
