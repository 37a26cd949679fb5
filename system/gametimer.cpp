// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/gametimer.h"

#include <QSocketNotifier>
#include <QThread>

#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 NsPerMs = 1'000'000;

/// The monotonic clock in nanoseconds; on Linux the clock the kernel timer runs on.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

GameTimer::GameTimer(const QString &name, int interval, QObject *parent, [[maybe_unused]] Wakeup wakeup)
    : QObject(parent), m_interval(interval)
{
    setObjectName(name);
#ifdef Q_OS_LINUX
    if (wakeup == Wakeup::KernelTimer)
        m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_notifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(m_timerFd, &expirations, sizeof expirations) == sizeof expirations)
                fire();
        });
        return;
    }
#endif
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { fire(); });
}

GameTimer::~GameTimer()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        delete m_notifier;
        ::close(m_timerFd);
    }
#endif
}

void GameTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        restart();
    else
        disarm();
}

void GameTimer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_enabled)
        restart();
}

void GameTimer::restart()
{
    // A zero interval stops a running timer and never ticks, as on the desktop the game comes from.
    if (m_interval <= 0) {
        disarm();
        return;
    }
    const bool inOwnTick = m_tick.start >= 0 && m_tick.loopLevel == QThread::currentThread()->loopLevel();
    m_deadline = (inOwnTick ? m_tick.start : nowNs()) + m_interval * NsPerMs;
    arm();
}

void GameTimer::arm()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        // An absolute deadline, so the time spent getting here does not lengthen the wait. The
        // event loop's own timers wait in whole milliseconds plus a thousandth of the wait, which
        // would make every slowing gap of a reel a millisecond or two late.
        itimerspec deadline{};
        deadline.it_value.tv_sec = m_deadline / 1'000'000'000;
        deadline.it_value.tv_nsec = m_deadline % 1'000'000'000;
        timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &deadline, nullptr);
        return;
    }
#endif
    const qint64 remaining = m_deadline - nowNs();
    m_timer->start(remaining > 0 ? int((remaining + NsPerMs - 1) / NsPerMs) : 0);
}

void GameTimer::disarm()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        const itimerspec off{};
        timerfd_settime(m_timerFd, 0, &off, nullptr);
        return;
    }
#endif
    m_timer->stop();
}

void GameTimer::fire()
{
    if (!m_enabled || m_interval <= 0)
        return; // switched off after the kernel timer had already gone off
    const qint64 now = nowNs();
    if (now < m_deadline) {
        arm();
        return;
    }
    // The next tick keeps the cadence; one that is already overdue (a handler that waited for a
    // sound) comes a whole interval from now instead of in a burst.
    m_deadline += m_interval * NsPerMs;
    if (m_deadline <= now)
        m_deadline = now + m_interval * NsPerMs;
    arm();
    if (onTimer) {
        // Put back however the handler ends, and whatever tick of this timer a box it opens let in.
        struct Restore {
            Tick &tick;
            Tick saved;
            ~Restore() { tick = saved; }
        } restore{m_tick, m_tick};
        m_tick = {now, QThread::currentThread()->loopLevel()};
        onTimer();
    }
}
