#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zandavo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The random player's own yardsticks against cases worked out by hand: what an evaluation must show,
and when a player list line shows a roster record. A wrong yardstick would pass a wrong game."""

import sys
import unittest

try:
    import monkey
except ImportError as e:  # pyatspi or python3-xlib missing: ctest maps 77 to skipped
    print("skipped: %s" % e)
    sys.exit(77)


class RoundOutcome(unittest.TestCase):
    CASES = [
        # symbols, stake, balance before -> balance, payout line, balance line
        (("ROCK", "ON", "BUDDY!!!!!"), 50, 250, 200, "Your loss is -50", '"200"'),
        (("ROCK", "ROCK", "ON"), 50, 250, 250, "Your profit is 0", '"250"'),
        (("ON", "ROCK", "ROCK"), 50, 250, 250, "Your profit is 0", '"250"'),
        (("ROCK", "ON", "ROCK"), 50, 250, 250, "Your profit is 0", '"250"'),
        (("ON", "ON", "ON"), 50, 250, 450, "Your profit is 200", '"450"'),
        (("ROCK", "ON", "BUDDY!!!!!"), 250, 250, 0, "Your loss is -250", "haha"),
        (("ROCK", "ON", "BUDDY!!!!!"), 0, 250, 250, "Your loss is 0", '"250"'),
        (("ON", "ON", "ON"), 0, 7, 7, "Your profit is 0", '"7"'),
        # Case matters: "on" is not "ON".
        (("ON", "on", "On"), 10, 10, 0, "Your loss is -10", "haha"),
        # The payout stops where the money field does.
        (("ON", "ON", "ON"), 2000000000, 2000000000, 2147483647, "Your profit is 147483647", '"2147483647"'),
    ]

    def test_cases(self):
        for symbols, stake, before, balance, line, shown in self.CASES:
            with self.subTest(symbols=symbols, stake=stake, before=before):
                self.assertEqual(monkey.round_outcome(symbols, stake, before), (balance, line, shown))


class ListLines(unittest.TestCase):
    CASES = [
        # line, record name bytes, balance -> shows the record
        ("Ann 250 $", b"Ann", 250, True),
        ("Ann 251 $", b"Ann", 250, False),
        ("Bob 250 $", b"Ann", 250, False),
        ("Ann -5 $", b"Ann", -5, True),
        (" 250 $", b"", 250, True),
        ("Zo\u00eb 3 $", b"Zo\xeb", 3, True),
        # A rename keeps the typed name in the line; the record holds 20 characters of it.
        ("B" * 25 + " 250 $", b"B" * 20, 250, True),
        ("B" * 25 + " 250 $", b"B" * 19, 250, False),
        # Characters Windows-1252 lacks are stored as '?', one a UTF-16 unit.
        ("\u0418\u0432\u0430\u043d 250 $", b"????", 250, True),
        ("\U0001F3B0 1 $", b"??", 1, True),
        ("\U0001F3B0 1 $", b"?", 1, False),
        # A line must not pass for a record whose name only starts like it.
        ("Ann 250 $", b"An", 250, False),
    ]

    def test_cases(self):
        for line, name, balance, shows in self.CASES:
            with self.subTest(line=line, name=name):
                self.assertEqual(monkey.line_matches(line, (name, balance, 0, b"")), shows)


if __name__ == "__main__":
    unittest.main()
