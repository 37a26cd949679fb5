#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays Zandavo by keyboard while the screen reader Orca listens, and checks what Orca said.

Run by run_orca.sh inside a private X server, window manager and session bus:
    orca_round.py GAME WORKDIR
It starts the accessibility bus, switches the screen reader on, starts Orca with its debug log and
then the game in WORKDIR/game (its recordings are there; the roster file is written here first).
Every step is a key a player presses (xdotool, through XTest); then the driver waits, as a blind
player does, until Orca has said what the step brings ("SPEECH OUTPUT" lines of Orca's log), with a
generous deadline and never asserting how long it took. The game's own fields are read over AT-SPI
only to compare them with what Orca said.

Exit status: 0 when everything was said, 1 when something was not, 77 when Orca cannot run here.
"""

import os
import re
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


class Orca:
    """What Orca has said so far, read from its debug log (written line by line), waited for as a
    blind player waits to hear something."""

    def __init__(self, log):
        self.log = log
        self.heard = 0  # lines already waited past

    def lines(self):
        if not os.path.exists(self.log):
            return []
        return [text for _, text in speech_lines(self.log)]

    def wait(self, what, match, seconds=WAIT):
        """Waits until a line said after the last one waited past matches; returns the line."""
        def found():
            lines = self.lines()
            for i in range(self.heard, len(lines)):
                if match(lines[i]):
                    self.heard = i + 1
                    return lines[i]
            return None
        try:
            return wait_for(what, found, seconds)
        except Failure:
            raise Failure("Orca never said %s; after line %d it said: %s"
                          % (what, self.heard, " | ".join(self.lines()[self.heard:])))

    def says(self, words, seconds=WAIT):
        return self.wait(repr(words), lambda line: words in line, seconds)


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

    orca_said = Orca(log)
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
        # Orca itself, its debug log written line by line (it writes it in blocks otherwise), so
        # that the driver can wait for each thing to be said.
        starter = ("import builtins, runpy, sys\n"
                   "plain = builtins.open\n"
                   "def by_line(file, mode='r', *args, **kwargs):\n"
                   "    if file == sys.argv[-1].split('=', 1)[1] and mode == 'w':\n"
                   "        return plain(file, mode, 1, *args, **kwargs)\n"
                   "    return plain(file, mode, *args, **kwargs)\n"
                   "builtins.open = by_line\n"
                   "sys.argv[0] = '/usr/bin/orca'\n"
                   "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
        orca = subprocess.Popen([sys.executable, "-c", starter, "--replace", "--debug", "--debug-file=" + log],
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
        say = orca_said.says

        def step(title):
            print("step: " + title, flush=True)

        def tab_to(name):
            """Tab until Orca names the control, as a player listens for it: what Orca says after
            the Tab, up to the control's role, holds the control's name."""
            for _ in range(30):
                start = orca_said.heard = max(orca_said.heard, len(orca_said.lines()))
                key("Tab")
                # Nothing said for a while (a Tab Orca did not announce): the player presses Tab again.
                try:
                    orca_said.wait("the control Tab reached",
                                   lambda line: re.search(r"(push button|text|List with \d+ items?)\.?$", line), 15)
                except Failure:
                    continue
                if any(name in line for line in orca_said.lines()[start:orca_said.heard]):
                    return
            raise Failure("Tab never reached " + name)

        step("the window comes up")
        say("Zandavo 3.0 frame")
        step("new player")
        tab_to("new player push button")
        key("space")
        say("player name text")
        type_text("Kim")
        tab_to("OK push button")
        key("space")
        step("play")
        tab_to("play push button")
        key("space")
        say("stake text")
        say("How much do you want to risk?")

        step("a stake above the balance")
        type_text("999")
        key("Return")
        say("alert Zandavo")
        say("That`s really impossible!!!")
        key("Return")
        say("stake text")

        step("stake 10")
        key("ctrl+a")
        type_text("10")
        key("Return")
        symbols = []
        for reel in (1, 2, 3):
            if reel == 1:
                say("start reel 1 push button")
            step("reel %d started" % reel)
            key("space")
            say("stop reel %d push button" % reel)
            time.sleep(0.8)  # the reel turns a few pictures
            step("reel %d stopped" % reel)
            key("space")
            if reel < 3:
                line = orca_said.wait("where reel %d rests" % reel,
                                      lambda line: re.search(r"reel %d: .*, start reel %d" % (reel, reel + 1), line))
                symbols.append(re.search(r"reel %d: (.*), start reel" % reel, line).group(1))
            else:
                line = orca_said.wait("where reel 3 rests", lambda line: re.search(r"notification reel 3: ", line))
                symbols.append(re.search(r"reel 3: (.*?)\.?$", line).group(1))
        step("evaluation")
        line = orca_said.wait("the evaluation", lambda line: line.startswith("Evaluation:"))
        shown = {name: g.field(name) for name in ("symbol of reel 1", "symbol of reel 2", "symbol of reel 3",
                                                  "verdict", "payout", "bank manager", "balance")}
        for reel in (1, 2, 3):
            if symbols[reel - 1] != shown["symbol of reel %d" % reel]:
                raise Failure("Orca said reel %d rests on %r; the screen shows %r"
                              % (reel, symbols[reel - 1], shown["symbol of reel %d" % reel]))
        for name in ("verdict", "payout", "bank manager", "balance"):
            if not shown[name] or shown[name] not in line:
                raise Failure("the evaluation said %r, without the %s %r" % (line, name, shown[name]))
        say("OK push button")
        wait_for("the load button comes back after the spoken balance", lambda: g.enabled("load"))
        step("evaluation closed with Enter")
        key("Return")

        step("save")
        tab_to("save push button")
        key("space")
        say("alert Zandavo")
        say("saved")
        key("Return")

        step("champion")
        tab_to("champion push button")
        key("space")
        say("champion. name: Ada. money: 300. rounds: 7. date: 1.2.03")
        say("OK push button")
        step("champion closed with Enter")
        key("Return")
        say("champion push button")

        step("load Nil")
        tab_to("load push button")
        key("space")
        tab_to("players")
        # The first line, whichever line the list had current.
        key("Down")
        key("Up")
        say("Nil 0 $")
        tab_to("load player push button")
        key("space")
        step("play with nothing")
        tab_to("play push button")
        key("space")
        say("stake text")
        key("ctrl+a")
        type_text("0")
        key("Return")
        for reel in (1, 2, 3):
            say("start reel %d push button" % reel)
            key("space")
            say("stop reel %d push button" % reel)
            key("space")
        step("evaluation with nothing left")
        line = orca_said.wait("the evaluation", lambda line: line.startswith("Evaluation:"))
        if "The bank manager says: haha" not in line:
            raise Failure("the evaluation with nothing left said %r, without the bank manager's \"haha\"" % line)
        say("OK push button")
        wait_for("the load button comes back after the spoken balance", lambda: g.enabled("load"))
        step("game over")
        key("Return")
        say("GAME OVER. Good job, you wasted all your MONEY")
        say("play again!! push button")
        step("play again")
        key("space")

        step("quit")
        tab_to("quit? push button")
        key("space")
        say("goodbye")
        say("GOOOODBYE push button")
        step("end")
    except Failure as e:
        stop_all()
        print_transcript(log)
        print("FAIL: " + str(e))
        return 1
    finally:
        stop_all()

    lines = orca_said.lines()
    print_transcript(log)
    # From the first start button to the evaluation, the focus never passes a button the round
    # does not need (Tab presses of the player's own come outside it).
    for begin in [i for i, t in enumerate(lines) if t.startswith("start reel 1 push button")]:
        end = next((i for i in range(begin, len(lines)) if lines[i].startswith("Evaluation:")), len(lines))
        if any("Get dollars" in t for t in lines[begin:end]):
            print("FAIL: Orca announced \"Get dollars\" during the round, a button the round does not need")
            return 1
    print("PASS: Orca said every result, each when it came up")
    return 0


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
