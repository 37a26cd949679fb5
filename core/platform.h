// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Seams to the world outside the game. The game uses the real ones; tests put in their own.

#include <QString>

class QObject;

class SoundOutput;
class Ticker;

/// Message boxes with the caption "Zandavo".
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// The error display: error icon, one OK button, the text with its full stop already added.
    virtual void showError(const QString &text) = 0;
    /// The plain message box: no icon, one OK that is both default and cancel button; waits until closed.
    virtual void showMessage(const QString &text) = 0;
};

/// The clock: the date a champion is given and the time of day that seeds the evaluation sound's pick.
class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since midnight, UTC.
    virtual qint64 msecsSinceMidnightUtc() const = 0;
    /// Today in the user's short date format, whole in 10 characters (roster/datetext.h).
    virtual QString shortDateText() const = 0;
};

/// The timers the machine runs on. The game's tick in real time (GameTimers, system/gametimer.h);
/// a test's tick when the test says so, so a whole round takes no time at all.
class Timers {
public:
    virtual ~Timers() = default;
    /// A stopped ticker with this first interval in milliseconds: a QObject named name, a child of
    /// owner, which deletes it.
    virtual Ticker *make(const QString &name, int interval, QObject *owner) = 0;
};

/// Everything the main window needs from outside, handed to it at creation.
struct Platform {
    Dialogs *dialogs = nullptr;
    SoundOutput *sound = nullptr;
    Clock *clock = nullptr;
    Timers *timers = nullptr;
};
