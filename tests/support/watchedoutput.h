// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's real sound output, watched: what was asked for, what played and whether it was waited
// for, and a hook at the end of each waited sound, when the window is where the player hears it.

#include "sound/sdlsoundoutput.h"
#include "support/fakes.h"

#include <QStringList>
#include <functional>
#include <vector>

class WatchedOutput final : public SoundOutput {
public:
    void open(const QString &path) override
    {
        m_opened.clear();
        asked << path; // before opening: a file that fails counts as asked for
        real.open(path);
        m_opened = path;
    }
    void play(bool wait) override
    {
        if (m_opened.isEmpty())
            return;
        played.push_back({m_opened, wait});
        real.play(wait);
        if (wait && afterWaited)
            afterWaited(m_opened);
    }
    void playInSeries() override
    {
        if (m_opened.isEmpty())
            return;
        played.push_back({m_opened, true, true});
        real.playInSeries();
        if (afterWaited)
            afterWaited(m_opened);
    }
    QStringList paths() const { return FakeSound::pathsOf(played); }

    SdlSoundOutput real;
    QStringList asked;
    std::vector<FakeSound::Played> played;
    std::function<void(const QString &)> afterWaited;

private:
    QString m_opened;
};
