#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the installed game by the command given and plays one round over AT-SPI: a new player,
a stake of 10, the three reels started and stopped, the evaluation. Checks what the player sees:
250 play dollars to start, then the balance the evaluation names, and no error box. Exits 0 when
the round was played."""

import os
import signal
import subprocess
import sys
import time

import pyatspi

GENEROUS = 90.0  # seconds: a reel coming to rest, a balance read aloud, on a loaded machine


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, test, seconds=GENEROUS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = test()
        except Exception:  # the tree changes under a walk; look again
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("no %s after %d s" % (what, seconds))


def game_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Zandavo":
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def find(app, role, name, usable=False):
    """The first showing object of the role with the name (and enabled, when usable), or None: a
    reel's stop button stays in view, greyed, while the next reel's is in use."""
    for node in walk(app):
        if node.getRole() == role and node.name == name and showing(node) and (enabled(node) or not usable):
            return node
    return None


def error_box(app):
    for node in walk(app):
        if node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(node):
            texts = [n.name for n in walk(node) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
            return " ".join(texts) or node.name
    return None


def press(app, name):
    button = wait_for('button "%s"' % name, lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, name, usable=True))
    button.queryAction().doAction(0)
    print('pressed "%s"' % name)


def field(app, name):
    return wait_for('field "%s"' % name, lambda: find(app, pyatspi.ROLE_TEXT, name))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def type_into(app, name, text):
    node = field(app, name)
    node.queryEditableText().setTextContents(text)
    print('typed "%s" into "%s"' % (text, name))


def play_round(app):
    press(app, "new player")
    type_into(app, "player name", "Autopkgtest")
    press(app, "OK")
    money = field(app, "money")
    wait_for("balance of 250", lambda: text_of(money) == "250")

    press(app, "play")
    type_into(app, "stake", "10")
    press(app, "OK")
    for _ in range(3):
        press(app, "start")
        time.sleep(0.3)  # a few steps of the reel; any stop is a fair one
        press(app, "stop")

    verdict = field(app, "verdict")
    balance = field(app, "balance")
    # The balance is read aloud last; "load" comes back when the round is over.
    wait_for("end of the round", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "load", usable=True))
    said = text_of(verdict).strip()
    shown = text_of(money).strip()
    if not said:
        fail("the evaluation says nothing")
    # Three different pictures lose the stake, two equal change nothing, three equal win four times it.
    if shown not in ("240", "250", "290"):
        fail("balance %s after a stake of 10 from 250" % shown)
    if shown not in text_of(balance):
        fail('the evaluation names the balance "%s", the money field shows %s' % (text_of(balance), shown))
    box = error_box(app)
    if box:
        fail("a box came up: " + box)
    print('round played: "%s", balance %s' % (said, shown))


def main():
    game = subprocess.Popen([sys.argv[1]], start_new_session=True)
    try:
        app = wait_for("game on the accessibility bus", game_app)
        play_round(app)
    finally:
        try:
            os.killpg(game.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        game.wait(timeout=30)
    return 0


if __name__ == "__main__":
    sys.exit(main())
