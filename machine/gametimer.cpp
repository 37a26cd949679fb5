#include "machine/gametimer.h"

GameTimer::GameTimer(const QString &name, int interval, QObject *parent)
    : QObject(parent), m_interval(interval)
{
    setObjectName(name);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (onTimer)
            onTimer();
    });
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
    if (m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
