#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays Zandavo by keyboard while the screen reader Orca listens, and checks what Orca said.

Run by run_orca.sh inside a private X server, window manager and session bus:
    orca_round.py GAME WORKDIR
It starts the accessibility bus, switches the screen reader on, starts Orca with its debug log and
then the game in WORKDIR/game (its recordings are there; the roster file is written here first).
Every step is a key a player presses (xdotool, through XTest); the driver waits for what the screen
shows by reading the game's accessibility tree, as a second assistive program would, and never
asserts how long anything took. At the end Orca is stopped and its log read: what Orca would have
spoken is in its "SPEECH OUTPUT" lines.

Exit status: 0 when everything was said, 1 when something was not, 77 when Orca cannot run here.
"""

import datetime
import os
import re
import signal
import struct
import subprocess
import sys
import time

import pyatspi

SKIP = 77
WAIT = 90.0  # seconds; a generous bound for a loaded machine, never expected


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The roster file: record 0 the champion, then the players (44 bytes each, little-endian).

def record(name, balance, rounds, date):
    raw = name.encode("cp1252")[:20]
    day = date.encode("cp1252")[:10]
    return (bytes([len(raw)]) + raw.ljust(20, b"\0") + b"\0" * 3 + struct.pack("<ii", balance, rounds)
            + bytes([len(day)]) + day.ljust(10, b"\0") + b"\0")


# ---------------------------------------------------------------------------------------------
# What the screen shows, read over AT-SPI.

def walk(node):
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            yield from walk(child)


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def showing(node):
    s = states(node)
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except Exception:
        return ""


def wait_for(what, predicate, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = predicate()
        except Exception:
            result = None
        if result:
            return result
        time.sleep(0.1)
    raise Failure("never happened: " + what)


class Game:
    def __init__(self, pid):
        self.pid = pid
        self.app = None

    def find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    self.app = app
                    return app
            except Exception:
                pass
        return None

    def nodes(self):
        return walk(self.app)

    def shown(self, name, role=None):
        """The showing object of that name (and role name), or None."""
        for n in self.nodes():
            if n.name == name and (role is None or n.getRoleName() == role) and showing(n):
                return n
        return None

    def focused_names(self):
        """The names of the objects in the focused state. A list keeps its current line focused
        after the list lost the focus, so the control that has it is one of these."""
        names = []
        for n in self.nodes():
            s = states(n)
            if s is not None and s.contains(pyatspi.STATE_FOCUSED) and n.getRoleName() != "frame":
                names.append(n.name)
        return names

    def has_focus(self, *names):
        focused = self.focused_names()
        return any(name in focused for name in names)

    def start_offered(self, reel):
        """Reel's start button is in view. It is named for what it starts ("start reel 2"), after
        where the reel before came to rest ("reel 1: Tiq, start reel 2")."""
        return any(n.name.endswith("start reel %d" % reel) and n.getRoleName() == "push button" and showing(n)
                   for n in self.nodes())

    def start_has_focus(self, reel):
        return any(name.endswith("start reel %d" % reel) for name in self.focused_names())

    def field(self, name):
        n = self.shown(name)
        return text_of(n) if n is not None else None

    def enabled(self, name):
        n = self.shown(name)
        s = states(n) if n is not None else None
        return s is not None and s.contains(pyatspi.STATE_SENSITIVE)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "120"] + list(keys), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)


# ---------------------------------------------------------------------------------------------
# Orca's speech lines, with the time each was written.

SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)'")


def speech_lines(log):
    lines = []
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = SPEECH.match(line)
            if m:
                # The voice follows the closing quote; the text itself may hold quotes.
                text = m.group(2)
                cut = max(text.rfind("'{"), text.rfind("' {"), text.rfind("'[{"))
                if cut >= 0:
                    text = text[:cut]
                voice = text.rfind("' voice=")
                if voice >= 0:
                    text = text[:voice]
                lines.append((m.group(1), text.strip()))
    return lines


class Steps:
    def __init__(self):
        self.marks = []

    def mark(self, title):
        self.marks.append((datetime.datetime.now().strftime("%H:%M:%S.%f"), title))
        print("step: " + title, flush=True)


# ---------------------------------------------------------------------------------------------

def main():
    game_path, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = os.path.join(work, "game")
    log = os.path.join(work, "orca.log")
    with open(os.path.join(folder, "sav"), "wb") as f:
        # The champion has more than a new player; "Nil" has nothing left, so a round ends the game.
        f.write(record("Ada", 300, 7, "1.2.03") + record("Nil", 0, 4, "2.3.04"))

    procs = []

    def stop_all():
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    try:
        bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(bus)
        switch = ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                  "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled",
                  "<true>"]
        try:
            wait_for("the accessibility bus answers",
                     lambda: subprocess.run(switch, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
                     30)
        except Failure:
            skip("the accessibility bus did not start")

        orca_out = open(os.path.join(work, "orca.out"), "wb")
        orca = subprocess.Popen(["orca", "--replace", "--debug", "--debug-file=" + log],
                                stdout=orca_out, stderr=subprocess.STDOUT)
        procs.append(orca)

        def orca_ready():
            if orca.poll() is not None:
                raise Failure("orca ended")
            with open(log, encoding="utf-8", errors="replace") as f:
                return "registering listener for: window:destroy" in f.read()
        try:
            wait_for("Orca listens", lambda: os.path.exists(log) and orca_ready(), 60)
        except Failure as e:
            skip("Orca cannot run here (%s); its output: %s" % (e, open(os.path.join(work, "orca.out"), errors="replace").read()[-800:]))

        game_proc = subprocess.Popen([game_path], cwd=folder, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(work, "game.err"), "wb"))
        procs.append(game_proc)
        g = Game(game_proc.pid)
        wait_for("the game on the accessibility bus", g.find)
        steps = Steps()
        expected = []  # (what happened, what must be said), in the order they come up
        expected_verdict = [None]
        failures = []

        def check(ok, what):
            if not ok:
                failures.append(what)
                print("FAIL: " + what, flush=True)

        def tab_to(name):
            """Tab until the named control has the focus, as a player listens for it."""
            for _ in range(40):
                if g.has_focus(name):
                    return
                key("Tab")
                time.sleep(0.3)
            raise Failure("Tab never reached " + name + "; the focus is on " + str(g.focused_names()))

        wait_for("the player selection", lambda: g.shown("new player", "push button"))
        # The window comes up with the focus; a player starts with Tab.
        steps.mark("new player")
        tab_to("new player")
        key("space")
        wait_for("the name field has the focus", lambda: g.has_focus("player name"))
        type_text("Kim")
        tab_to("OK")
        key("space")
        wait_for("the player selection closes", lambda: not g.shown("new player", "push button"))
        wait_for("the money field shows 250", lambda: g.field("money") == "250")

        steps.mark("play")
        tab_to("play")
        key("space")
        wait_for("the stake field has the focus", lambda: g.has_focus("stake"))
        expected.append(("play", "How much do you want"))

        steps.mark("a stake above the balance")
        type_text("999")
        key("Return")
        wait_for("the message box", lambda: g.shown("That`s really impossible!!!") or any(
            "impossible" in (n.name or "") + text_of(n) for n in g.nodes() if showing(n) and n.getRoleName() == "label"))
        expected.append(("a stake above the balance", "That`s really impossible!!!"))
        steps.mark("the message box closed with Enter")
        key("Return")
        wait_for("the stake field has the focus again", lambda: g.has_focus("stake"))

        steps.mark("stake 10")
        key("ctrl+a")
        type_text("10")
        key("Return")
        for reel in (1, 2, 3):
            wait_for("reel %d's start button has the focus" % reel, lambda: g.start_has_focus(reel))
            steps.mark("reel %d started" % reel)
            key("space")
            wait_for("reel %d's stop button has the focus" % reel, lambda: g.has_focus("stop reel %d" % reel))
            time.sleep(0.8)  # the reel turns a few pictures
            steps.mark("reel %d stopped" % reel)
            key("space")
            if reel < 3:
                wait_for("reel %d's start button" % (reel + 1), lambda: g.start_offered(reel + 1))
            symbol = wait_for("reel %d rests" % reel, lambda: reel_rests(g, reel))
            expected.append(("reel %d stopped" % reel, symbol))

        wait_for("the evaluation", lambda: g.field("verdict"))
        steps.mark("evaluation")
        verdict, payout, money = g.field("verdict"), g.field("payout"), g.field("balance")
        expected_verdict[0] = verdict
        expected += [("evaluation", verdict), ("evaluation", payout), ("evaluation", money)]
        wait_for("the load button comes back after the spoken balance", lambda: g.enabled("load"))
        steps.mark("evaluation closed with Enter")
        key("Return")
        wait_for("the evaluation closes", lambda: not g.field("verdict"))

        steps.mark("save")
        tab_to("save")
        key("space")
        expected.append(("save", "saved"))
        wait_for("the message box", lambda: g.shown("saved"))
        key("Return")

        steps.mark("champion")
        tab_to("champion")
        key("space")
        wait_for("the champion panel", lambda: g.field("champion's name"))
        expected += [("champion", "Ada"), ("champion", "300"), ("champion", "7"), ("champion", "1.2.03")]
        steps.mark("champion closed with Enter")
        key("Return")
        wait_for("the champion panel closes", lambda: not g.shown("champion's name"))

        steps.mark("load Nil")
        tab_to("load")
        key("space")
        wait_for("the player list", lambda: g.shown("players"))
        tab_to("players")
        key("Down")
        time.sleep(0.5)
        tab_to("load player")
        key("space")
        wait_for("Nil's money", lambda: g.field("money") == "0")
        steps.mark("play with nothing")
        tab_to("play")
        key("space")
        wait_for("the stake field has the focus", lambda: g.has_focus("stake"))
        key("ctrl+a")
        type_text("0")
        key("Return")
        for reel in (1, 2, 3):
            wait_for("reel %d's start button has the focus" % reel, lambda: g.start_has_focus(reel))
            key("space")
            wait_for("reel %d's stop button has the focus" % reel, lambda: g.has_focus("stop reel %d" % reel))
            key("space")
            if reel < 3:
                wait_for("reel %d's start button" % (reel + 1), lambda: g.start_offered(reel + 1))
        wait_for("the evaluation", lambda: g.field("verdict"))
        steps.mark("evaluation with nothing left")
        expected.append(("evaluation with nothing left", "haha"))
        wait_for("the load button comes back after the spoken balance", lambda: g.enabled("load"))
        steps.mark("game over")
        key("Return")
        wait_for("the game-over panel", lambda: g.shown("play again!!"))
        expected += [("game over", "GAME OVER"), ("game over", "play again!!")]
        steps.mark("play again")
        # The way on from game over: "play again!!".
        if not g.has_focus("play again!!"):
            tab_to("play again!!")
        key("space")
        wait_for("250 again", lambda: g.field("money") == "250")

        steps.mark("quit")
        key("alt+q")
        wait_for("the goodbye panel", lambda: g.shown("GOOOODBYE"))
        expected.append(("quit", "GOOOODBYE"))
        steps.mark("end")
        # Orca works through the events at its own pace: its last words reach its log in a while.
        try:
            wait_for("Orca's last words", lambda: any("GOOOODBYE" in t for _, t in speech_lines(log)), 120)
        except Failure:
            pass
    except Failure as e:
        failures_now = str(e)
        stop_all()
        print_transcript(log)
        print("FAIL: " + failures_now)
        return 1
    finally:
        stop_all()

    lines = [text for _, text in speech_lines(log)]
    print_transcript(log)
    # Everything must be heard in the order it came up on the screen.
    at = 0
    for what, words in expected:
        found = next((i for i in range(at, len(lines)) if words in lines[i]), None)
        check(found is not None, "%s: %r was not said (after line %d)" % (what, words, at))
        if found is not None:
            at = found
    # While the reels come to rest, the focus never passes a button the round does not need.
    first = next((i for i, t in enumerate(lines) if "stop reel 1" in t or t.startswith("stop")), 0)
    verdict_at = next((i for i, t in enumerate(lines) if expected_verdict[0] and expected_verdict[0] in t), len(lines))
    check(not any("Get dollars" in t for t in lines[first:verdict_at]),
          "Orca announced \"Get dollars\" while the reels came to rest")
    if failures:
        print("%d things were not said" % len(failures))
        return 1
    print("PASS: Orca said every result")
    return 0


def reel_rests(g, reel):
    """The symbol text of a reel once its start button for the next reel (or the progress) is up."""
    text = g.field("symbol of reel %d" % reel)
    if reel < 3:
        return text if g.start_offered(reel + 1) else None
    return text if (g.shown("evaluating profit") or g.field("verdict")) else None


def print_transcript(log):
    if not os.path.exists(log):
        print("(Orca wrote no log)")
        return
    print("What Orca said, in order (keys it echoed in brackets):")
    for _, text in speech_lines(log):
        echo = len(text) <= 1 or text in KEY_ECHOES
        print("    " + ("[%s]" % text if echo else text))


KEY_ECHOES = {"space", "return", "tab", "left shift", "left control", "left alt", "down", "up", "backspace"}


if __name__ == "__main__":
    sys.exit(main())
