// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the machine needs of a timer: on or off, a gap in milliseconds, and a call at every tick.
// GameTimer is the game's; tests tick a manual one by hand, so a round runs in no time at all.

#include <functional>

class Ticker {
public:
    virtual ~Ticker() = default;

    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int ms) = 0;

    /// Called at every tick.
    std::function<void()> onTimer;
};

/// A ticker that ticks only when told to.
class ManualTicker : public Ticker {
public:
    explicit ManualTicker(int interval = 100) : m_interval(interval) {}

    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    int interval() const override { return m_interval; }
    void setInterval(int ms) override { m_interval = ms; }

    /// One tick, if the ticker is on; false when it is off.
    bool tick()
    {
        if (!m_enabled)
            return false;
        if (onTimer)
            onTimer();
        return true;
    }

private:
    bool m_enabled = false;
    int m_interval;
};
