#include "machine/gametimer.h"

namespace {

constexpr qint64 NsPerMs = 1'000'000;

} // namespace

GameTimer::GameTimer(const QString &name, int interval, QObject *parent)
    : QObject(parent), m_interval(interval)
{
    setObjectName(name);
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
}

void GameTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        restart();
    else
        m_timer.stop();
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
        m_timer.stop();
        return;
    }
    m_deadline = m_clock.nsecsElapsed() + m_interval * NsPerMs;
    arm();
}

void GameTimer::arm()
{
    // The event loop wakes a timer up to a millisecond late (its waits are whole milliseconds) plus
    // about a thousandth of the wait (the kernel's slack). A restarted timer would carry that into
    // every slowing gap of a reel, so wake up early by that much and go round the event loop for the
    // rest: the tick lands within a few microseconds and other events are still handled meanwhile.
    const qint64 remaining = m_deadline - m_clock.nsecsElapsed();
    const qint64 lead = 2 * NsPerMs + remaining / 1000;
    m_timer.start(remaining > lead ? int((remaining - lead) / NsPerMs) : 0);
}

void GameTimer::fire()
{
    const qint64 now = m_clock.nsecsElapsed();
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
    if (onTimer)
        onTimer();
}
