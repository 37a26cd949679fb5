#pragma once
// An interval timer that behaves like the game expects of its timers: setting Enabled or Interval to
// the value it already has changes nothing, and changing the interval of a running timer restarts its
// countdown from now. Precise, since the reel's 75 ms steps and slowing gaps are what the player feels.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class GameTimer : public QObject {
    Q_OBJECT
public:
    explicit GameTimer(const QString &name, int interval, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int interval() const { return m_interval; }
    void setInterval(int ms);

    /// Called at every tick; the main window wraps its handler in the error display.
    std::function<void()> onTimer;

private:
    void restart();
    void arm();
    void fire();

    QTimer m_timer;          // single shot, re-armed towards m_deadline
    QElapsedTimer m_clock;
    qint64 m_deadline = 0;   // next tick, in nanoseconds on m_clock
    bool m_enabled = false;
    int m_interval;
};
