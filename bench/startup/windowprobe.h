// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Linked into both windows that startup_bench starts (the game and a bare QMainWindow): it hooks
// into QApplication as it is constructed, so the program's own main() stays exactly as it is.
//
// Asked for by the environment, so the program's own command line stays as it is:
//   ZANDAVO_PROBE=exit   print "painted <ns>" at the main window's first paint (and "widgets <n>", how
//                        many widgets the program holds then), "frame <ns>" when the
//                        event loop turns again (the whole first frame is on screen), then quit
//   ZANDAVO_PROBE=idle   the same, then stay: after 2 s print "counting <ns>", count the timer
//                        events of the next 3 s, print them and "idle-done <ns>", and wait to be killed
//                        (0.2 s and 0.3 s with ZANDAVO_BENCH_SMOKE=1)
// Times are CLOCK_MONOTONIC nanoseconds, comparable with the bench's own clock.
//
// Timer events (and the kernel timers' notifier events) of a child of a GameTimer count as the
// game's own; every other timer event is Qt's.
