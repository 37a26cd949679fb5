#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A random player for the real game: it presses keys and clicks through the X server (XTest), reads
the screen as a screen reader does (AT-SPI), and after every event checks what must always hold.

Runs inside a display with a window manager and a private session bus (run_monkey.sh sets them up).

  monkey.py --game build/zandavo --source . [--events N | --seconds S] [--seed S]
  monkey.py --game build/zandavo --source . --replay tests/monkey/replays/NAME.replay

A failure prints the seed and the events, shrinks them to a short sequence that still fails and
writes it as a replay file (--keep DIR); a replay is a list of events, one JSON array a line."""

import argparse
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi
from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

# Where the controls the player meets lie in the window's client area, as the window builds them
# (app/glform_layout.cpp): x, y, width, height.
PLACES = {
    "SpiBitBtn": (408, 256, 193, 33), "RekBitBtn": (408, 296, 193, 33), "SaveBtn": (408, 336, 89, 33),
    "LoadBtn": (512, 336, 89, 33), "BitBtn1": (408, 376, 193, 33),
    "staButton1": (32, 328, 89, 33), "stoButton1": (32, 328, 89, 33),
    "staButton2": (152, 328, 89, 33), "stoButton2": (152, 328, 89, 33),
    "staButton3": (272, 328, 89, 33), "stoButton3": (272, 328, 89, 33),
    "SetzEdit": (408, 328, 193, 40), "SetzOkBtn": (464, 384, 89, 33),
    "BitBtn2": (120, 368, 137, 33), "BitBtn3": (160, 360, 153, 33),
    "Gameov2Btn": (296, 344, 121, 33), "Gameov1Btn": (424, 344, 113, 33),
    "TschueButton": (56, 184, 505, 169),
    "InitBox": (24, 198, 249, 209), "InitnewBtn": (304, 198, 201, 41), "InitloadBtn": (304, 254, 201, 41),
    "InitclearBtn": (304, 310, 201, 41), "InitChangeBtn": (304, 366, 201, 41),
    "InitabortButton": (520, 222, 81, 49), "InitquitButton": (520, 326, 81, 57),
    "InitEdit": (312, 268, 161, 24), "InitOkBtn": (496, 244, 59, 49), "ChangeOkBtn": (496, 244, 59, 49),
    "getEdit": (112, 144, 129, 24), "OkgetButton": (248, 144, 41, 25), "abortgetButton": (296, 144, 57, 25),
    "GetBitBtn": (520, 88, 91, 41), "PunkteEdit": (408, 208, 193, 36),
}
LIST_ROW = 20  # a generous guess at a list line's height; the list's own rows are read when needed

# Qt's messages on standard error, typed by the message pattern the monkey gives the game.
QT_LINE = re.compile(r"^QTMSG (debug|info|warning|critical|fatal) ([^:]*): (.*)$")
# Lines Qt prints as warnings that say nothing wrong about the game, each with its reason.
HARMLESS = [
    # The virtual X server has no RandR outputs and no physical size: Qt guesses a density.
    (re.compile(r"^qt\.qpa\.xcb: .*(physical size|XRandR|RANDR)"), "the virtual screen has no physical size"),
    # The window manager answers a focus request the game did not make when a second top-level
    # window (message box, about box) takes the focus; nothing the game could act on.
    (re.compile(r"^qt\.qpa\.xcb: QXcbConnection: XCB error: 3 \(BadWindow\)"),
     "a window that openbox or the screen reader asked about had just been destroyed"),
    # The accessibility bridge asks for objects that were deleted between two of the reader's calls.
    (re.compile(r"^qt\.accessibility\.atspi: (Could not find accessible|Invalid object)"),
     "the reader asked about a control that had just gone; the game is not at fault"),
]
# Faults the random player found whose mend lies with another part of the game: counted and named at
# the end of a run, not failed on, until the mend lands (each has its replay in tests/monkey/pending/).
PENDING = []
ALT_CRASH = "alt-after-a-letter: the focus ring crashes the game on Alt (app/keyboard.cpp)"
# The sanitizers and the C library speak without Qt's pattern.
FATAL_TEXT = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|Segmentation fault|"
                        r"terminate called|Aborted|SUMMARY: (Address|Undefined|Leak)Sanitizer)")

SCREENS = ["players", "name entry", "rename", "idle", "stake", "reels", "progress", "evaluation",
           "game over", "champion", "goodbye", "withdrawal", "message box", "about box", "cheque",
           "restart", "remove", "save", "withdrawn"]

MAX_BALANCE = 2147483647
STOP = []  # SIGTERM or SIGINT: end the run after the event under way, with its figures


class Failure(Exception):
    def __init__(self, kind, detail):
        super().__init__("%s: %s" % (kind, detail))
        self.kind = kind
        self.detail = detail


def log(*args):
    print(*args, flush=True)


# ----------------------------------------------------------------------------------------------
# The roster file


UNASSIGNED_CP1252 = (0x81, 0x8D, 0x8F, 0x90, 0x9D)  # the game keeps these bytes as the same code points


def from_cp1252(data):
    return "".join(chr(b) if b in UNASSIGNED_CP1252 else bytes([b]).decode("cp1252") for b in data)


def to_cp1252(text):
    """As the game stores a name: each UTF-16 unit one byte, '?' for what Windows-1252 cannot hold."""
    out = bytearray()
    units = text.encode("utf-16-le")
    for i in range(0, len(units), 2):
        u = units[i] | units[i + 1] << 8
        if 0xD800 <= u <= 0xDFFF:
            out.append(0x3F)
            continue
        try:
            out += chr(u).encode("cp1252")
        except UnicodeEncodeError:
            out.append(u if u in UNASSIGNED_CP1252 else 0x3F)
    return bytes(out)


def read_roster(path):
    """Records of the roster file as (name bytes, balance, rounds, date); None when it cannot be read."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    records = []
    for n in range(len(data) // 44):
        rec = data[44 * n:44 * n + 44]
        name = rec[1:1 + min(rec[0], 20)]
        balance, rounds = struct.unpack("<ii", rec[24:32])
        date = rec[33:33 + min(rec[32], 10)]
        records.append((name, balance, rounds, date))
    return records


def line_matches(line, record):
    """A list line shows a record: its name, a space, the balance, " $". A renamed entry's line keeps
    the name as typed until it is saved again: longer than a record holds, or with characters that
    Windows-1252 lacks; the record holds its first 20 characters as the game stores them."""
    name, balance = record[0], record[1]
    tail = " %d $" % balance
    if not line.endswith(tail):
        return False
    shown = line[:-len(tail)]
    return shown == from_cp1252(name) or to_cp1252(shown)[:20] == name


def round_outcome(symbols, stake, balance):
    """What the evaluation must show for three symbol texts, the stake and the balance before:
    (new balance, payout line, balance line). Three different lose the stake, two equal pay nothing,
    three equal pay four times the stake; the balance stops at the largest the money field holds."""
    t = symbols
    matches = 3 if t[0] == t[1] == t[2] else 2 if (t[0] == t[1] or t[0] == t[2] or t[1] == t[2]) else 1
    payout = (matches - 2) * stake
    if payout > 0:
        payout *= 4
    new = min(balance + payout, MAX_BALANCE)
    line = "Your %s is %d" % ("loss" if matches == 1 else "profit", new - balance)
    return new, line, "haha" if new == 0 else '"%d"' % new


# ----------------------------------------------------------------------------------------------
# The private print server


CUPSD_CONF = """Listen {sock}
LogLevel warn
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
"""
CUPS_FILES = """ServerRoot {root}/conf
RequestRoot {root}/spool
TempDir {root}/tmp
CacheDir {root}/cache
StateDir {root}/state
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
SystemGroup {group}
FileDevice Yes
"""
PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CHEQUES.PPD"
*Manufacturer: "Zandavo"
*Product: "(Cheque file)"
*ModelName: "Cheque file"
*ShortNickName: "Cheque file"
*NickName: "Cheque file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*DefaultResolution: 300dpi
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
"""


class PrintServer:
    """A CUPS scheduler of the run's own with one PDF file queue, the default; never the machine's."""

    def __init__(self, root):
        self.proc = None
        self.root = root
        self.env = {}
        cupsd = shutil.which("cupsd") or ("/usr/sbin/cupsd" if os.path.exists("/usr/sbin/cupsd") else None)
        if not cupsd or not shutil.which("lpadmin"):
            log("monkey: no cupsd: withdrawals meet a machine without a printer")
            return
        os.makedirs(root, exist_ok=True)
        # The scheduler runs its filters as its own user, who must reach the spool inside.
        os.chmod(os.path.dirname(root), 0o755)
        os.chmod(root, 0o755)
        for sub in ("conf", "spool", "tmp", "cache", "state", "log"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        sock = os.path.join(root, "cups.sock")
        import grp
        group = grp.getgrgid(os.getgid()).gr_name
        with open(os.path.join(root, "conf/cupsd.conf"), "w") as f:
            f.write(CUPSD_CONF.format(sock=sock))
        with open(os.path.join(root, "conf/cups-files.conf"), "w") as f:
            f.write(CUPS_FILES.format(root=root, group=group))
        with open(os.path.join(root, "cheques.ppd"), "w") as f:
            f.write(PPD)
        self.env = {"CUPS_SERVER": sock, "CUPS_SERVERROOT": os.path.join(root, "conf")}
        env = dict(os.environ, **self.env)
        self.proc = subprocess.Popen([cupsd, "-f", "-c", os.path.join(root, "conf/cupsd.conf"),
                                      "-s", os.path.join(root, "conf/cups-files.conf")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            r = subprocess.run(["lpstat", "-r"], env=env, capture_output=True, text=True)
            if "scheduler is running" in r.stdout:
                break
            time.sleep(0.2)
        out = os.path.join(root, "cheques.pdf")
        r1 = subprocess.run(["lpadmin", "-p", "cheques", "-v", "file://" + out, "-P",
                             os.path.join(root, "cheques.ppd"), "-E"], env=env, capture_output=True, text=True)
        r2 = subprocess.run(["lpadmin", "-d", "cheques"], env=env, capture_output=True, text=True)
        if r1.returncode or r2.returncode:
            log("monkey: the private printer could not be set up:", r1.stderr, r2.stderr)

    def printed(self):
        """How many cheques the private printer has taken (jobs completed or still queued)."""
        if not self.proc:
            return 0
        env = dict(os.environ, **self.env)
        r = subprocess.run(["lpstat", "-W", "all", "-o"], env=env, capture_output=True, text=True)
        return len([l for l in r.stdout.splitlines() if l.strip()])

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


# ----------------------------------------------------------------------------------------------
# The game under test, as the player and the screen reader meet it


class Game:
    DEADLINE = 90.0  # seconds the window may take to answer, on a loaded machine, under ASan

    def __init__(self, program, workdir, env, stderr_path):
        self.program = program
        self.workdir = workdir
        self.env = env
        self.stderr_path = stderr_path
        self.proc = None
        self.app = None
        self.frame = None
        self.nodes = {}
        self.origin = (0, 0)
        self.stderr_pos = 0
        self.starts = 0
        self.xwindow = None

    # -- life

    def start(self):
        self.starts += 1
        with open(self.stderr_path, "a") as err:
            err.write("--- start %d\n" % self.starts)
        self.stderr_pos = os.path.getsize(self.stderr_path)
        self.start_pos = self.stderr_pos
        err = open(self.stderr_path, "a")
        self.proc = subprocess.Popen([self.program], cwd=self.workdir, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=err)
        err.close()
        self.app = None
        self.frame = None
        self.nodes = {}
        self.xwindow = None
        deadline = time.monotonic() + self.DEADLINE
        while time.monotonic() < deadline:
            self.check_alive()
            self.app = self._find_app()
            if self.app is not None:
                self.frame = self._main_frame()
                if self.frame is not None and self._map_controls():
                    return
            time.sleep(0.2)
        raise Failure("unresponsive", "the game's window did not come up on the accessibility bus within %d s"
                      % self.DEADLINE)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def answers(self, kb):
        """True when the window answered a ping within the deadline; False when the game has ended."""
        if self.xwindow is None:
            self.xwindow = kb.window_of(self.proc.pid)
            if self.xwindow is None:
                return self.alive()
        t0 = time.monotonic()
        while time.monotonic() - t0 < self.DEADLINE:
            if kb.ping(self.xwindow, 5.0):
                return True
            if not self.alive():
                return False
            # The window may have been closed and made again, or the game be inside a long handler.
            w = kb.window_of(self.proc.pid)
            if w is not None:
                self.xwindow = w
        if not self.alive():
            return False
        raise Failure("unresponsive", "the window did not answer within %d s" % self.DEADLINE)

    def check_alive(self):
        if self.proc.poll() is not None:
            code = self.proc.returncode
            if code != 0:
                raise Failure("crash", "the game ended with %s" % describe_status(code))

    def wait_end(self, seconds):
        try:
            self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            return False
        return True

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    # -- the accessibility tree

    def _find_app(self):
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.proc.pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
        except Exception:
            return None
        return None

    def _main_frame(self):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.name == "Zandavo 3.0":
                return child
        return None

    def _map_controls(self):
        """Finds the controls the monkey watches, once per start: each by its spoken name, each "OK"
        by the named field beside it, the start and stop buttons in the order they were made."""
        found = {}
        starts, stops = [], []
        by_name = {"money": "PunkteEdit", "stake": "SetzEdit", "player name": "InitEdit", "players": "InitBox",
                   "amount to withdraw": "getEdit", "verdict": "AuswertEdit1", "payout": "AuswertEdit2",
                   "balance": "AuswertEdit4", "champion's name": "NameEdit", "champion's money": "GeldEdit",
                   "champion's rounds": "SpieleEdit", "champion's date": "DatumEdit",
                   "evaluating profit": "ProgressBar1", "symbol of reel 1": "Edit1", "symbol of reel 2": "Edit2",
                   "symbol of reel 3": "Edit3", "new player": "InitnewBtn", "Abort": "InitabortButton",
                   "play again!!": "Gameov2Btn", "GOOOODBYE": "TschueButton", "Get dollars": "GetBitBtn",
                   "Ok": "ChangeOkBtn", "play": "SpiBitBtn", "load": "LoadBtn"}
        ok_beside = {"SetzEdit": "SetzOkBtn", "AuswertEdit1": "BitBtn2", "NameEdit": "BitBtn3",
                     "InitEdit": "InitOkBtn", "getEdit": "OkgetButton"}

        def walk(node, parent_children):
            role = node.getRoleName()
            name = node.name
            if name in by_name and by_name[name] not in found:
                found[by_name[name]] = node
            if role == "push button" and name == "start":
                starts.append(node)
            if role == "push button" and name == "stop":
                stops.append(node)
            kids = [node.getChildAtIndex(i) for i in range(node.childCount)]
            kids = [k for k in kids if k is not None]
            names = {k.name: k for k in kids}
            for field, ok in ok_beside.items():
                for spoken, control in by_name.items():
                    if control == field and spoken in names and "OK" in names:
                        found[ok] = names["OK"]
            for k in kids:
                walk(k, kids)

        walk(self.frame, [])
        for i, node in enumerate(starts[:3]):
            found["staButton%d" % (i + 1)] = node
        for i, node in enumerate(stops[:3]):
            found["stoButton%d" % (i + 1)] = node
        needed = ["PunkteEdit", "SetzEdit", "InitEdit", "InitBox", "getEdit", "AuswertEdit1", "AuswertEdit2",
                  "AuswertEdit4", "NameEdit", "ProgressBar1", "Edit1", "Edit2", "Edit3", "InitnewBtn",
                  "Gameov2Btn", "TschueButton", "GetBitBtn", "ChangeOkBtn", "SetzOkBtn", "BitBtn2",
                  "staButton3", "stoButton3"]
        if any(n not in found for n in needed):
            return False
        self.nodes = found
        # The window manager maximises the window after it is first shown: wait until it stays put.
        places = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.locate():
                places.append(self.origin)
                if len(places) >= 3 and places[-1] == places[-2] == places[-3]:
                    return True
            time.sleep(0.2)
        return self.locate()

    def locate(self):
        """The client area's place on the screen, from the money field's."""
        try:
            box = self.nodes["PunkteEdit"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except Exception:
            return False
        if box.width <= 0:
            return False
        self.origin = (box.x - PLACES["PunkteEdit"][0], box.y - PLACES["PunkteEdit"][1])
        return True

    def enabled(self, control):
        return self.nodes[control].getState().contains(pyatspi.STATE_ENABLED)

    def showing(self, control):
        return self.nodes[control].getState().contains(pyatspi.STATE_SHOWING)

    def text(self, control):
        return self.nodes[control].queryText().getText(0, -1)

    def windows(self):
        """The game's other windows in view: (role, name, node)."""
        out = []
        for i in range(self.app.childCount):
            w = self.app.getChildAtIndex(i)
            if w is None or w.name == "Zandavo 3.0":
                continue
            try:
                if w.getState().contains(pyatspi.STATE_SHOWING):
                    out.append((w.getRoleName(), w.name, w))
            except Exception:
                pass
        return out

    def list_lines(self):
        box = self.nodes["InitBox"]
        lines = []
        for i in range(box.childCount):
            item = box.getChildAtIndex(i)
            if item is not None and item.getRoleName() in ("list item", "table cell"):
                lines.append(item.name)
        return lines

    # -- standard error

    def new_stderr(self):
        try:
            with open(self.stderr_path, "r", errors="replace") as f:
                f.seek(self.stderr_pos)
                text = f.read()
                self.stderr_pos = f.tell()
        except OSError:
            return []
        return text.splitlines()


def g_origin(game):
    return "@%d,%d" % game.origin


def describe_status(code):
    if code < 0:
        try:
            return "signal %s" % signal.Signals(-code).name
        except ValueError:
            return "signal %d" % -code
    return "exit status %d" % code


class Snapshot:
    """What the screen shows, read over AT-SPI when first asked: a screen reader's question costs a
    round trip through the game's event loop, so only what the choice and the checks need is read."""

    FLAGS = {"players": "InitnewBtn", "name_entry": "InitEdit", "rename": "ChangeOkBtn", "stake": "SetzEdit",
             "progress": "ProgressBar1", "evaluation": "AuswertEdit1", "game_over": "Gameov2Btn",
             "champion": "NameEdit", "goodbye": "TschueButton", "withdrawal": "getEdit", "get_button": "GetBitBtn"}

    def __init__(self, game):
        self.g = game
        self.cache = {}

    def __getattr__(self, name):
        if name in ("g", "cache"):
            raise AttributeError(name)
        cache = self.__dict__["cache"]
        if name not in cache:
            cache[name] = self._read(name)
        return cache[name]

    def _read(self, name):
        g = self.g
        if name in self.FLAGS:
            return g.showing(self.FLAGS[name])
        if name == "windows":
            return g.windows()
        if name == "box":
            return next((w for w in self.windows if w[0] in ("dialog", "alert") and w[1] not in ("Info", "PrintForm")), None)
        if name == "about":
            return any(w[1] == "Info" for w in self.windows)
        if name == "cheque":
            return any(w[1] == "PrintForm" for w in self.windows)
        if name == "play_enabled":
            return g.enabled("SpiBitBtn")
        if name == "start":
            return [k for k in (1, 2, 3) if g.showing("staButton%d" % k)]
        if name == "stop":
            return [k for k in (1, 2, 3) if g.showing("stoButton%d" % k)]
        if name == "balance_text":
            return g.text("PunkteEdit")
        if name == "symbols":
            return [g.text("Edit%d" % k) for k in (1, 2, 3)]
        if name == "stake_text":
            return g.text("SetzEdit")
        if name == "payout_line":
            return g.text("AuswertEdit2")
        if name == "balance_line":
            return g.text("AuswertEdit4")
        if name == "list_count":
            return g.nodes["InitBox"].childCount if self.players else None
        raise AttributeError(name)

    def read_all(self):
        for name in list(self.FLAGS) + ["windows", "start", "stop", "balance_text", "play_enabled"]:
            getattr(self, name)
        return self

    def balance(self):
        try:
            return int(self.balance_text)
        except ValueError:
            return None

    def screen(self):
        """The screen the player faces, the topmost in the order the monkey looks."""
        if self.box:
            return "message box"
        if self.about:
            return "about box"
        if self.goodbye:
            return "goodbye"
        if self.withdrawal:
            return "withdrawal"
        if self.players:
            return "rename" if self.rename else "name entry" if self.name_entry else "players"
        if self.champion:
            return "champion"
        if self.game_over:
            return "game over"
        if self.evaluation:
            return "evaluation"
        if self.progress:
            return "progress"
        if self.stake:
            return "stake"
        if (self.start or self.stop) and not self.play_enabled:
            # A stopped reel keeps its stop button in view after the round: the round runs while
            # "play" is locked.
            return "reels"
        return "idle"

    def screens(self):
        return [self.screen()]


# ----------------------------------------------------------------------------------------------
# Input through the X server


class Keyboard:
    def __init__(self):
        self.d = xdisplay.Display()
        self.root = self.d.screen().root
        # A window that went between two requests is no news: the game may end at any moment.
        self.d.set_error_handler(lambda *args: None)
        # The game's answers to pings arrive on the root window.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.serial = 1
        self.scratch = self.find_scratch()

    def window_of(self, pid, title="Zandavo 3.0"):
        """The game's main window (the client window, inside the window manager's frame)."""
        stack = [self.root]
        while stack:
            w = stack.pop()
            try:
                prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
                if prop and prop.value and prop.value[0] == pid and w.get_wm_name() == title:
                    return w
                stack.extend(w.query_tree().children)
            except Exception:
                pass
        return None

    def ping(self, window, seconds):
        """Sends the window manager's ping to the window and waits for the answer. The game answers from
        its event loop after every input event sent before, so on return the game has taken them in.
        False when no answer came within the deadline."""
        from Xlib.protocol import event as xevent
        self.serial = (self.serial + 1) & 0x7FFFFFFF
        token = self.serial
        ev = xevent.ClientMessage(window=window, client_type=self.protocols,
                                  data=(32, [self.ping_atom, token, window.id, 0, 0]))
        try:
            window.send_event(ev, event_mask=0)
            self.d.flush()
        except Exception:
            return False
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.ClientMessage and e.client_type == self.protocols:
                    fmt, data = e.data
                    if data[0] == self.ping_atom and data[1] == token:
                        return True
            time.sleep(0.002)
        return False

    def code(self, name):
        sym = XK.string_to_keysym(name)
        if sym == 0 and len(name) == 1:
            sym = ord(name)
        return self.d.keysym_to_keycode(sym)

    def press(self, combo):
        """combo: key names joined by '+', e.g. 'Alt_L+q', 'Return', 'F10'."""
        parts = combo.split("+")
        codes = [self.code(p) for p in parts]
        if any(c == 0 for c in codes):
            return
        shifted = len(parts[-1]) == 1 and parts[-1].isupper()
        if shifted:
            codes.insert(0, self.code("Shift_L"))
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def click(self, x, y, button=1):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def type(self, text):
        """Types text key by key through XTest. A character the keyboard lacks (Cyrillic, CJK, an
        emoji) is put for the moment on a spare key that no modifier uses, as xdotool does."""
        for ch in text:
            if ch == "\t":
                sym = XK.XK_Tab
            elif ch == "\n":
                sym = XK.XK_Return
            else:
                sym = ord(ch) if ord(ch) < 0x100 else 0x01000000 + ord(ch)
            found = [(c, i) for c, i in self.d.keysym_to_keycodes(sym) if i in (0, 1)]
            if found and found[0][0] != self.scratch:
                code, index = found[0]
                shift = self.code("Shift_L") if index == 1 else None
            elif self.scratch:
                self.d.change_keyboard_mapping(self.scratch, [(sym, sym)])
                self.d.sync()
                code, shift = self.scratch, None
            else:
                continue
            if shift:
                xtest.fake_input(self.d, X.KeyPress, shift)
            xtest.fake_input(self.d, X.KeyPress, code)
            xtest.fake_input(self.d, X.KeyRelease, code)
            if shift:
                xtest.fake_input(self.d, X.KeyRelease, shift)
            self.d.sync()
        self.release_all()

    def find_scratch(self):
        """A key with no symbols that no modifier uses."""
        used = {c for codes in self.d.get_modifier_mapping() for c in codes if c}
        first = self.d.display.info.min_keycode
        last = self.d.display.info.max_keycode
        mapping = self.d.get_keyboard_mapping(first, last - first + 1)
        for i in range(len(mapping) - 1, -1, -1):
            code = first + i
            if code not in used and all(sym == 0 for sym in mapping[i]):
                return code
        return None

    def release_all(self):
        """Lets go of every key still down: a key left down (Alt above all) would turn the next click
        into the window manager's move."""
        self.d.sync()
        keys = self.d.query_keymap()
        released = False
        for byte, bits in enumerate(keys):
            for bit in range(8):
                if bits & (1 << bit):
                    xtest.fake_input(self.d, X.KeyRelease, byte * 8 + bit)
                    released = True
        if released:
            self.d.sync()


# ----------------------------------------------------------------------------------------------
# The player


NOISE_KEYS = ["Alt_L", "F10", "Escape", "Tab", "Shift_L+Tab", "Return", "space", "Alt_L+Tab", "Alt_L+f",
              "Alt_L+q", "q", "Q", "Alt_L+i", "Alt_L+x", "Up", "Down", "Home", "End", "BackSpace", "Delete",
              "F1", "Menu", "Control_L+a", "Control_L+c", "Control_L+v", "Control_L+z", "KP_Enter",
              "Alt_L+space", "Alt_L+F4", "Super_L"]
NOISE_KEYS += list("0123456789") + list("abcdefghijklmnopqrstuvwxyz")
NAMES = ["Ann", "Bob", "Ann", "", " ", "unknown", "xxx", "A" * 20, "B" * 21, "Zoë Ñandú", "Ærøskøbing Måge",
         "Иван Петров", "李小龙", "ΑΒΓΔ", "🎰🎰🎰", "a\tb", "%s%d'\"", "Very long name of a player indeed, " * 3,
         "O'Neil", "-5", "0", "Ann ", "ann"]


def stake_texts(rng, balance):
    b = balance if balance is not None else 250
    return rng.choice([
        str(b), str(b), str(max(b // 2, 0)), str(rng.randint(0, max(b, 0))), str(rng.randint(0, max(b, 0))),
        "0", "", str(b + 1), "-1", "-250", "2147483647", "2147483648", "99999999999999", "abc", " 5",
        "007", "+3", "٣", "1e3", "  ", "5 5", str(rng.randint(1, 50)),
    ])


class Monkey:
    def __init__(self, args, seed):
        self.args = args
        self.seed = seed
        self.rng = random.Random(seed)
        self.events = []          # what was done, for the replay
        self.counts = {s: 0 for s in SCREENS}
        self.checked_rounds = 0
        self.checked_saves = 0
        self.checked_champions = 0
        self.pending = {}         # known faults met, by name
        self.unread = 0           # events after which the screen was not read
        self.times = {"input": 0.0, "answer": 0.0, "reading": 0.0}  # seconds spent on each part of a step
        self.last = None          # the last snapshot
        self.before_eval = None   # the snapshot before the evaluation box came up
        self.tmp = tempfile.mkdtemp(prefix="zandavo-monkey-")
        self.work = os.path.join(self.tmp, "play")
        os.makedirs(self.work)
        shutil.copytree(os.path.join(args.source, "assets", "data"), os.path.join(self.work, "data"))
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.printer = PrintServer(os.path.join(self.tmp, "cups")) if not args.no_printer else None
        env = dict(os.environ)
        env.update(self.printer.env if self.printer else {})
        env.update({
            "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": "0",
            "SDL_AUDIODRIVER": "dummy", "XDG_RUNTIME_DIR": runtime, "HOME": self.tmp,
            "QT_MESSAGE_PATTERN": "QTMSG %{type} %{category}: %{message}",
            "LC_ALL": "C.UTF-8",
        })
        env.pop("LPDEST", None)
        env.pop("PRINTER", None)
        env.pop("QT_SCALE_FACTOR", None)
        self.stderr_path = os.path.join(self.tmp, "stderr.txt")
        open(self.stderr_path, "w").close()
        self.game = Game(args.game, self.work, env, self.stderr_path)
        self.kb = Keyboard()
        self.sav = os.path.join(self.work, "sav")

    def cleanup(self, keep=False):
        if self.game:
            self.game.kill()
        if self.printer:
            self.printer.stop()
        if not keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- checks

    def check_stderr_quietly(self):
        try:
            self.check_stderr()
        except Failure:
            pass

    def check_stderr(self):
        for line in self.game.new_stderr():
            if line.startswith("--- start"):
                continue
            m = QT_LINE.match(line)
            if m:
                kind, category, message = m.groups()
                if kind in ("debug", "info"):
                    continue
                text = ("%s: %s" % (category, message)) if category and category != "default" else message
                if any(p.search(text) for p, _ in HARMLESS):
                    continue
                pending = next((why for p, why in PENDING if p.search(text) and not self.args.strict), None)
                if pending:
                    self.pending[pending] = self.pending.get(pending, 0) + 1
                    continue
                raise Failure("qt %s %s" % (kind, category), text)
            if FATAL_TEXT.search(line):
                raise Failure("sanitizer", line)

    def check_round(self, before, snap):
        """The evaluation box: the payout follows from the symbols and the stake, the balance from the
        balance before and the payout."""
        try:
            stake = int(snap.stake_text.strip() or "0")
        except ValueError:
            return
        new = snap.balance()
        if new is None:
            raise Failure("rule", "the money field reads %r" % snap.balance_text)
        valid = before is not None and before.screen() in ("reels", "progress")
        old = before.balance() if valid else None
        if old is None:
            return
        symbols = snap.symbols
        want, payout_line, balance_line = round_outcome(symbols, stake, old)
        if new != want:
            raise Failure("rule", "symbols %s, stake %d, balance %d: want %d, the money field shows %d"
                          % (symbols, stake, old, want, new))
        if snap.payout_line != payout_line:
            raise Failure("rule", "symbols %s, stake %d: payout line %r, want %r"
                          % (symbols, stake, snap.payout_line, payout_line))
        if snap.balance_line != balance_line:
            raise Failure("rule", "the evaluation shows the balance as %r, want %r" % (snap.balance_line, balance_line))
        self.checked_rounds += 1

    def check_roster(self):
        """The roster file's player records equal the player list's lines, read between two readings
        of the list that agree (the game may save in between)."""
        for _ in range(3):
            a = self.game.list_lines()
            records = read_roster(self.sav)
            b = self.game.list_lines()
            if a == b:
                break
        else:
            return
        if records is None:
            return
        players = records[1:]
        if len(players) != len(a) or not all(line_matches(l, r) for l, r in zip(a, players)):
            raise Failure("roster", "list %r, file %r" % (a, players))
        self.checked_saves += 1

    def check_champion(self):
        """The champion panel shows record 0 of the roster file: the champion in memory is the file's."""
        records = read_roster(self.sav)
        if not records:
            return
        g = self.game
        shown = [g.text(c) for c in ("NameEdit", "GeldEdit", "SpieleEdit", "DatumEdit")]
        name, balance, rounds, date = records[0]
        want = [from_cp1252(name), str(balance), str(rounds), from_cp1252(date)]
        if shown != want:
            raise Failure("champion", "the champion panel shows %r, record 0 holds %r" % (shown, want))
        self.checked_champions += 1

    # -- choosing

    def noise(self, gentle=False):
        """A key or a click anywhere, or a text typed into whatever has the focus. Gentle noise keeps
        off the keys and places that end the game, to let a round run to its evaluation."""
        r = self.rng
        k = r.random()
        if gentle:
            if k < 0.7:
                return ["key", r.choice([x for x in NOISE_KEYS if x not in ("q", "Q", "Alt_L+q", "Alt_L+F4")])]
            # The reels and the lamps, away from the options group and the frame.
            return ["clickxy", r.randint(0, 390), r.randint(0, 240)]
        if k < 0.55:
            key = r.choice(NOISE_KEYS)
            if key == "Alt_L+F4" and r.random() < 0.8:
                key = "Escape"
            return ["key", key]
        if k < 0.9:
            return ["clickxy", r.randint(-8, 640), r.randint(-28, 460)]
        return ["type", r.choice(NAMES + ["12", "-", "999999"])]

    def choose(self, snap):
        r = self.rng
        if r.random() < self.args.noise:
            return self.noise()
        if snap.box:
            return r.choice([["key", "Return"], ["key", "Escape"], ["key", "space"], ["clickbox"], ["clickbox"]])
        if snap.about and r.random() < 0.7:
            return r.choice([["key", "Escape"], ["key", "Return"], ["clickabout"]])
        if snap.goodbye:
            return ["click", "TschueButton"] if r.random() < 0.8 else ["key", r.choice(["space", "Return", "Tab"])]
        if snap.withdrawal and r.random() < 0.8:
            return r.choice([["click", "getEdit"], ["typeamount", "getEdit"], ["click", "OkgetButton"],
                             ["click", "OkgetButton"], ["click", "abortgetButton"], ["key", "Return"]])
        if snap.players:
            if snap.name_entry:
                return r.choice([["click", "InitEdit"], ["key", "Control_L+a"], ["typename"], ["typename"],
                                 ["click", "ChangeOkBtn" if snap.rename else "InitOkBtn"],
                                 ["click", "ChangeOkBtn" if snap.rename else "InitOkBtn"], ["key", "Return"],
                                 ["click", "InitnewBtn"], ["clickrow"]])
            choices = [["click", "InitnewBtn"]] * 4 + [["clickrow"]] * 3 + [["click", "InitloadBtn"]] * 3
            if snap.list_count:
                choices += [["click", "InitclearBtn"], ["click", "InitChangeBtn"], ["click", "InitChangeBtn"]]
            choices += [["click", "InitabortButton"], ["key", "Down"], ["key", "Up"]]
            if r.random() < 0.04:
                choices = [["click", "InitquitButton"]]
            return r.choice(choices)
        if snap.champion and r.random() < 0.7:
            return r.choice([["click", "BitBtn3"], ["key", "Return"]])
        if snap.game_over:
            if r.random() < 0.06:
                return ["click", "Gameov1Btn"]
            return ["click", "Gameov2Btn"] if r.random() < 0.7 else ["key", r.choice(["Return", "space", "Tab"])]
        if snap.evaluation:
            return r.choice([["click", "BitBtn2"], ["key", "Return"], ["key", "space"], ["pause", 200]])
        if snap.progress:
            return ["waitevaluation"] if r.random() < 0.3 else self.noise(gentle=True)
        if snap.stake:
            return r.choice([["typeamount", "SetzEdit"], ["typeamount", "SetzEdit"], ["key", "Return"],
                             ["click", "SetzOkBtn"], ["key", "BackSpace"]])
        if (snap.start or snap.stop) and not snap.play_enabled:
            # A stopped reel keeps its stop button in view until the next round: the reel in play is
            # the last one with a button.
            if snap.start and r.random() < 0.8:
                return ["click", "staButton%d" % max(snap.start)]
            if snap.stop and not snap.start:
                x = r.random()
                if x < 0.3:
                    return ["click", "stoButton%d" % max(snap.stop)] if r.random() < 0.8 else ["key", "space"]
                if x < 0.4:
                    # The reel slows down for seconds after its stop click: wait, or play about meanwhile.
                    return ["waitreel"]
                return self.noise(gentle=True)
            return ["pause", r.choice([80, 200, 400])]
        # idle
        x = r.random()
        if x < 0.5:
            return ["click", "SpiBitBtn"]
        if x < 0.58:
            return ["click", "SaveBtn"]
        if x < 0.64:
            return ["click", "LoadBtn"]
        if x < 0.70:
            return ["click", "RekBitBtn"]
        if x < 0.78 and snap.get_button:
            return ["click", "GetBitBtn"]
        if x < 0.80:
            return ["click", "BitBtn1"] if r.random() < 0.5 else ["key", "Alt_L+q"]
        if x < 0.84:
            return ["key", "Alt_L+f"]
        return ["key", r.choice(["Return", "space", "Tab", "Escape", "F10", "Alt_L"])]

    def resolve(self, event, snap):
        """Turns a choice that depends on the moment (a typed amount, a name) into a fixed event."""
        r = self.rng
        if self.args.no_alt and event[0] == "key" and "Alt" in event[1]:
            event = ["key", "Escape"]
        if event[0] == "typeamount":
            text = stake_texts(r, snap.balance() if snap else None)
            return ["fill", event[1], text]
        if event[0] == "typename":
            return ["fill", "InitEdit", r.choice(NAMES)]
        if event[0] == "clickrow":
            n = (snap.list_count or 1) if snap else 1
            return ["clickrow", r.randint(0, max(n - 1, 0))]
        return event

    # -- doing

    def do(self, event):
        g = self.game
        kind = event[0]
        ox, oy = g.origin
        if kind == "key":
            self.kb.press(event[1])
        elif kind == "click":
            x, y, w, h = PLACES[event[1]]
            self.kb.click(ox + x + w // 2, oy + y + h // 2)
        elif kind == "clickxy":
            self.kb.click(ox + event[1], oy + event[2])
        elif kind == "clickrow":
            x, y, w, h = PLACES["InitBox"]
            self.kb.click(ox + x + 40, oy + y + 8 + LIST_ROW * min(event[1], 9))
        elif kind == "fill":
            # Into the field as a player does: click it, select what is there, type.
            x, y, w, h = PLACES[event[1]]
            self.kb.click(ox + x + w // 2, oy + y + h // 2)
            self.kb.press("Control_L+a")
            if event[2]:
                self.kb.type(event[2])
            else:
                self.kb.press("BackSpace")
        elif kind == "type":
            self.kb.type(event[1])
        elif kind == "pause":
            time.sleep(event[1] / 1000.0)
        elif kind in ("clickbox", "clickabout"):
            self.click_window(kind == "clickbox")
        elif kind == "waitreel":
            # Until the next reel's start button or the progress panel comes up, or a few seconds
            # have passed: a reel not yet stopped turns on until it is.
            deadline = time.monotonic() + 8
            while time.monotonic() < deadline and g.alive():
                try:
                    if g.showing("ProgressBar1") or any(g.showing("staButton%d" % k) for k in (2, 3)) \
                            or not g.showing("stoButton1") or g.enabled("SpiBitBtn"):
                        break
                except Exception:
                    break
                time.sleep(0.1)
        elif kind == "waitevaluation":
            deadline = time.monotonic() + Game.DEADLINE
            while time.monotonic() < deadline and g.alive():
                try:
                    if not g.showing("ProgressBar1"):
                        break
                except Exception:
                    break
                time.sleep(0.1)

    def click_window(self, box):
        """Clicks the OK of the message box (or about box) in view, found by the screen reader."""
        try:
            for role, name, w in self.game.windows():
                if w.name == "Zandavo 3.0" or (box and (role not in ("dialog", "alert") or name == "Info")) \
                        or (not box and name != "Info"):
                    continue
                stack = [w]
                while stack:
                    n = stack.pop()
                    if n.getRoleName() == "push button" and n.name in ("OK", "&OK", "Close"):
                        e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        self.kb.click(e.x + e.width // 2, e.y + e.height // 2)
                        return
                    stack.extend(c for c in (n.getChildAtIndex(i) for i in range(n.childCount)) if c is not None)
        except Exception:
            pass

    # -- the run

    def step(self, event, index):
        self.events.append(event)
        t0 = time.monotonic()
        self.do(event)
        t1 = time.monotonic()
        g = self.game
        if g.alive() and not g.answers(self.kb):
            # It is ending: give it the time to go.
            g.wait_end(Game.DEADLINE)
        t2 = time.monotonic()
        self.times["input"] += t1 - t0
        self.times["answer"] += t2 - t1
        try:
            self.check_stderr()
            if not g.alive():
                g.check_alive()  # raises on a crash
                self.restart()
                return
        except Failure as f:
            if not self.known_crash(f, event):
                raise
            self.pending[ALT_CRASH] = self.pending.get(ALT_CRASH, 0) + 1
            g.kill()
            self.restart()
            return
        if index % 10 == 0:
            g.locate()
        t3 = time.monotonic()
        last = self.last.screen() if self.last is not None else None
        if event[0] == "key" and last in ("idle", "players", "name entry", "stake", "champion") \
                and self.rng.random() < 0.5:
            # Reading costs more than a key: now and then the next event is chosen from what was read
            # before this one (never while a round or a box is in view, where the checks read).
            try:
                self.next = self.resolve(self.choose(self.last), self.last)
                self.unread += 1
                return
            except Failure:
                raise
            except Exception:
                pass  # what was read before is gone (the game started again): read afresh
        self.look()
        self.times["reading"] += time.monotonic() - t3

    def known_crash(self, failure, event):
        """The Alt crash, which waits for its mend elsewhere: on the address-sanitizer build its report
        names the focus ring; on the normal build it is a SIGSEGV right after an Alt key."""
        if self.args.strict or failure.kind not in ("crash", "sanitizer"):
            return False
        self.game.wait_end(30)
        try:
            with open(self.stderr_path, errors="replace") as f:
                said = f.read()
        except OSError:
            said = ""
        # The last sanitizer report, whichever start of the game it came from.
        report = said.rfind("ERROR: AddressSanitizer")
        if failure.kind == "sanitizer" or report > said.rfind("--- start"):
            block = said[report:] if report >= 0 else ""
            return "FocusRing::follow" in block and "SEGV" in block
        # The focus ring moves from a posted event: the crash may come a few events after the Alt key.
        recent = [e for e in self.events[-5:] if e != ["restart"]][-4:]
        return failure.kind == "crash" and "SIGSEGV" in failure.detail \
            and any(e[0] == "key" and "Alt" in e[1] for e in recent)

    def look(self):
        """Reads the screen, checks it and chooses the next event. A control that goes while it is
        read is read again; a game that ends meanwhile is started again."""
        error = None
        for _ in range(3):
            snap = Snapshot(self.game)
            try:
                self.observe(snap)
                self.next = self.resolve(self.choose(snap), snap)
                return
            except Failure:
                raise
            except Exception as e:
                error = e
                if self.game.alive():
                    self.game.wait_end(2.0)
                if not self.game.alive():
                    self.game.check_alive()
                    self.restart()
                    return
        raise Failure("unresponsive", "the screen reader could not read the window: %s" % error)

    def observe(self, snap):
        last = self.last
        screen = snap.screen()
        self.counts[screen] += 1
        last_screen = last.screen() if last is not None else None
        if screen in ("reels", "progress"):
            snap.balance_text
            self.before_eval = snap
        elif screen == "evaluation" and last_screen in ("reels", "progress"):
            self.check_round(self.before_eval, snap)
            self.before_eval = None
        elif screen != "evaluation":
            self.before_eval = None
        if screen in ("players", "name entry", "rename"):
            count = snap.list_count
            before = last.list_count if last_screen in ("players", "name entry", "rename") else None
            if before is not None and count < before:
                self.counts["remove"] += 1
            if before != count or self.rng.random() < 0.1:
                self.check_roster()
        if screen == "champion" and last_screen != "champion":
            self.check_champion()
        if screen == "message box" and last_screen != "message box":
            try:
                texts = self.box_texts(snap.box[2])
            except Exception:
                texts = []
            if "saved" in texts:
                self.counts["save"] += 1
                self.check_roster()
        self.last = snap

    def box_texts(self, node):
        out = []
        stack = [node]
        while stack:
            n = stack.pop()
            if n.name:
                out.append(n.name)
            if n.getRoleName() in ("label", "text"):
                try:
                    out.append(n.queryText().getText(0, -1))
                except Exception:
                    pass
            stack.extend(c for c in (n.getChildAtIndex(i) for i in range(n.childCount)) if c is not None)
        return out

    def restart(self):
        """The game has ended as a player may end it: start it again on the same roster file."""
        self.check_stderr()
        self.counts["restart"] += 1
        self.last = None
        self.before_eval = None
        self.events.append(["restart"])
        self.game.start()
        self.check_stderr()
        self.check_roster()
        self.look()

    def run(self, events=None, seconds=None, replay=None):
        self.game.start()
        self.check_stderr()
        self.check_roster()
        self.look()
        t0 = time.monotonic()
        self.reported = t0
        n = 0
        script = list(replay) if replay is not None else None
        while True:
            if script is not None:
                if not script:
                    break
                event = script.pop(0)
                if event == ["restart"]:
                    continue
            else:
                if STOP:
                    log("monkey: asked to stop after %d events" % n)
                    break
                if events is not None and n >= events:
                    break
                if seconds is not None and time.monotonic() - t0 >= seconds:
                    break
                event = self.next
            n += 1
            try:
                self.step(event, n)
            except Failure as f:
                if not self.known_crash(f, event):
                    raise
                self.pending[ALT_CRASH] = self.pending.get(ALT_CRASH, 0) + 1
                self.game.kill()
                self.restart()
            if self.args.screenshots and n % self.args.screenshots == 0:
                subprocess.run(["import", "-window", "root", os.path.join(self.args.screenshot_dir, "monkey-%05d.png" % n)])
            if self.args.verbose:
                box = ""
                if self.last is not None and self.last.screen() == "message box":
                    try:
                        box = " | ".join(self.box_texts(self.last.box[2]))
                    except Exception:
                        pass
                log(n, g_origin(self.game), json.dumps(event, ensure_ascii=False), self.last.screen() if self.last else "-", box,
                    self.last.start if self.last else "", self.last.stop if self.last else "")
            if script is None and time.monotonic() - self.reported >= 60:
                self.reported = time.monotonic()
                elapsed = time.monotonic() - t0
                log("monkey: %d events in %.0f s (%.1f/s), rounds checked %d, roster checks %d; %s"
                    % (n, elapsed, n / elapsed, self.checked_rounds, self.checked_saves,
                       ", ".join("%s %d" % kv for kv in self.counts.items() if kv[1])))
        # Leave as a player does at the end: the window's own close, then look at what it said.
        self.game.kill()
        self.check_stderr()
        return n, time.monotonic() - t0


# ----------------------------------------------------------------------------------------------
# Shrinking


def replay_fails(args, events, kind):
    m = Monkey(args, 0)
    try:
        m.run(replay=events)
        return False
    except Failure as f:
        return f.kind == kind
    finally:
        m.cleanup()


def shrink(args, events, kind, budget, seconds):
    """Delta debugging (ddmin) over the events, each trial a fresh game; stops at the budget of trials
    or of seconds, with the shortest sequence found so far."""
    trials = 0
    n = 2
    t0 = time.monotonic()
    # What went wrong is most often in the last few events: try them alone first.
    for tail in (3, 10, 30):
        if tail < len(events) and trials < budget:
            trials += 1
            if replay_fails(args, events[-tail:], kind):
                log("monkey: still fails with the last %d events" % tail)
                events = events[-tail:]
                break
    while len(events) >= 2 and trials < budget and time.monotonic() - t0 < seconds:
        chunk = max(len(events) // n, 1)
        reduced = False
        for start in range(0, len(events), chunk):
            if trials >= budget or time.monotonic() - t0 >= seconds:
                break
            candidate = events[:start] + events[start + chunk:]
            trials += 1
            if candidate and replay_fails(args, candidate, kind):
                log("monkey: still fails with %d events" % len(candidate))
                events = candidate
                n = max(n - 1, 2)
                reduced = True
                break
        if not reduced:
            if chunk == 1:
                break
            n = min(n * 2, len(events))
    return events


def write_replay(path, events, seed, failure):
    with open(path, "w") as f:
        f.write("# SPDX-FileCopyrightText: 2026 Zandavo developers\n")
        f.write("# SPDX-License-Identifier: GPL-3.0-or-later\n")
        f.write("# seed %d: %s\n" % (seed, str(failure).replace("\n", " ")[:300]))
        for e in events:
            f.write(json.dumps(e, ensure_ascii=False) + "\n")


def read_replay(path):
    """The events of a replay file, and how many times to play them (a "# repeat N" line): a fault
    that needs the right moment shows only in some of the plays."""
    events = []
    repeat = 1
    with open(path) as f:
        for line in f:
            line = line.strip()
            m = re.match(r"^# repeat (\d+)$", line)
            if m:
                repeat = int(m.group(1))
            elif line and not line.startswith("#"):
                events.append(json.loads(line))
    return events, repeat


def log_stderr(m, lines=60):
    """The end of what the game said on standard error (a sanitizer's report among it)."""
    # Give a dying game's sanitizer the time to finish its report.
    m.game.wait_end(10)
    log("monkey: the game's standard error ends:")
    try:
        with open(m.stderr_path, errors="replace") as e:
            for line in e.read().splitlines()[-lines:]:
                log("  " + line)
    except OSError:
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--events", type=int)
    p.add_argument("--seconds", type=float)
    p.add_argument("--seed", type=int)
    p.add_argument("--replay", action="append", default=[])
    p.add_argument("--keep", help="folder for the replay of a failure")
    p.add_argument("--shrink-trials", type=int, default=60)
    p.add_argument("--shrink-seconds", type=float, default=900)
    p.add_argument("--noise", type=float, default=0.25)
    p.add_argument("--no-alt", action="store_true")
    p.add_argument("--no-printer", action="store_true")
    p.add_argument("--strict", action="store_true", help="fail on the pending faults too")
    p.add_argument("--lenient", action="store_true", help="replays count the pending faults as random runs do")
    p.add_argument("--verbose", action="store_true")
    p.add_argument("--screenshots", type=int, default=0, help="a picture of the screen every N events")
    p.add_argument("--screenshot-dir", default="/tmp")
    args = p.parse_args()
    Atspi.set_timeout(int(Game.DEADLINE * 1000), int(Game.DEADLINE * 1000))
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *a: STOP.append(True))

    if args.replay:
        args.strict = not args.lenient
        status = 0
        for path in args.replay:
            events, repeat = read_replay(path)
            for play in range(repeat):
                m = Monkey(args, 0)
                try:
                    n, secs = m.run(replay=events)
                    for why, count in m.pending.items():
                        log("monkey: known fault met %d times: %s" % (count, why))
                    log("monkey: replay %s (play %d of %d): %d events, passed" % (os.path.basename(path), play + 1, repeat, n))
                except Failure as f:
                    log("monkey: replay %s (play %d of %d) FAILED: %s" % (os.path.basename(path), play + 1, repeat, f))
                    m.check_stderr_quietly()
                    log_stderr(m)
                    status = 1
                    break
                finally:
                    m.cleanup()
        return status

    seed = args.seed if args.seed is not None else int.from_bytes(os.urandom(4), "little")
    if args.events is None and args.seconds is None:
        args.events = 300
    log("monkey: seed %d (repeat with --seed %d)" % (seed, seed))
    m = Monkey(args, seed)
    try:
        n, secs = m.run(events=args.events, seconds=args.seconds)
    except Failure as f:
        log("monkey: FAILED after %d events, seed %d: %s" % (len(m.events), seed, f))
        log_stderr(m)
        log("monkey: events:")
        for e in m.events[-60:]:
            log("  " + json.dumps(e, ensure_ascii=False))
        events = [e for e in m.events if e != ["restart"]]
        m.cleanup()
        if args.shrink_trials > 0:
            log("monkey: shrinking %d events (at most %d trials)" % (len(events), args.shrink_trials))
            events = shrink(args, events, f.kind, args.shrink_trials, args.shrink_seconds)
        log("monkey: shortest failing sequence (%d events):" % len(events))
        for e in events:
            log("  " + json.dumps(e, ensure_ascii=False))
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            path = os.path.join(args.keep, "seed-%d.replay" % seed)
            write_replay(path, events, seed, f)
            log("monkey: replay written to %s" % path)
        return 1
    m.counts["withdrawn"] = m.printer.printed() if m.printer else 0
    m.cleanup()
    log("monkey: passed: seed %d, %d events in %.0f s (%.1f events/s), %d game starts, "
        "%d rounds checked against the rules, %d roster checks, %d champion checks"
        % (seed, n, secs, n / secs if secs else 0, m.game.starts, m.checked_rounds, m.checked_saves,
           m.checked_champions))
    log("monkey: screens reached: " + ", ".join("%s %d" % (s, c) for s, c in m.counts.items()))
    log("monkey: time spent: " + ", ".join("%s %.0f s" % kv for kv in m.times.items()))
    for why, count in m.pending.items():
        log("monkey: known fault met %d times, not failed on: %s" % (count, why))
    log("MONKEY-COUNTS " + json.dumps({"seed": seed, "events": n, "seconds": round(secs, 1), "counts": m.counts,
                                       "rounds": m.checked_rounds, "roster": m.checked_saves,
                                       "champions": m.checked_champions,
                                       "pending": m.pending}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
