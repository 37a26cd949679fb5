// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An interval timer that behaves like the game expects of its timers: setting Enabled or Interval to
// the value it already has changes nothing, and changing the interval of a running timer restarts its
// countdown: from the tick when its own tick handler changes it, so a slowing reel's gaps run from
// step to step whatever the step itself costs, and from now otherwise. Precise, since the reel's 75 ms
// steps and slowing gaps are what the player feels.

#include "core/platform.h"
#include "machine/ticker.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

class GameTimer : public QObject, public Ticker {
    Q_OBJECT
public:
    /// What wakes the timer: a kernel timer at the deadline (Linux), or a precise QTimer (the
    /// reel benchmark measures both).
    enum class Wakeup { KernelTimer, QtTimer };

    explicit GameTimer(const QString &name, int interval, QObject *parent = nullptr, Wakeup wakeup = Wakeup::KernelTimer);
    ~GameTimer() override;

    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    int interval() const override { return m_interval; }
    void setInterval(int ms) override;

    /// When the next tick is due, in nanoseconds of std::chrono::steady_clock; meaningless while off.
    qint64 deadline() const { return m_deadline; }

private:
    void restart();
    void arm();
    void disarm();
    void fire();

    // The wake-up: a kernel timer set to the deadline itself where there is one (Linux), so the tick
    // comes within microseconds; a precise QTimer elsewhere.
    int m_timerFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;

    qint64 m_deadline = 0; // next tick, in nanoseconds of the monotonic clock
    bool m_enabled = false;
    int m_interval;
    // The tick being handled: when it came, and at which depth of event loops its handler runs, so
    // that a change made from a box the handler opened counts from now, not from that tick.
    struct Tick {
        qint64 start = -1;
        int loopLevel = 0;
    } m_tick;
};

/// The game's timers: GameTimers.
class GameTimers final : public Timers {
public:
    explicit GameTimers(GameTimer::Wakeup wakeup = GameTimer::Wakeup::KernelTimer) : m_wakeup(wakeup) {}
    Ticker *make(const QString &name, int interval, QObject *owner) override
    {
        return new GameTimer(name, interval, owner, m_wakeup);
    }

private:
    GameTimer::Wakeup m_wakeup;
};
