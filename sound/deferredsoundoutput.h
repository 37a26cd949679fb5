// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound output brought up on a thread of its own, so the window can paint before the sound library
// has loaded. A sound asked for before the output is ready waits for it: nothing is lost or reordered.

#include "sound/soundoutput.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>

class DeferredSoundOutput final : public SoundOutput {
public:
    using Factory = std::function<std::unique_ptr<SoundOutput>()>;

    /// factory runs on the bringing-up thread; it must not throw.
    explicit DeferredSoundOutput(Factory factory);
    ~DeferredSoundOutput() override;
    DeferredSoundOutput(const DeferredSoundOutput &) = delete;
    DeferredSoundOutput &operator=(const DeferredSoundOutput &) = delete;

    /// Starts bringing the output up; the first sound does so too if nobody did before. Once only.
    void start();
    /// Whether the output is there; never waits.
    bool isReady();
    /// Tears the output down on a thread of its own and waits for it up to bound; false when it did not
    /// come back in time (a hung sound server), in which case it is left behind and the process should
    /// end without running its destructors. Sounds asked for afterwards are silent.
    bool shutDown(std::chrono::milliseconds bound);

    void open(const QString &path) override;
    void play(bool wait) override;
    void playInSeries() override;

private:
    SoundOutput &output();

    Factory m_factory;
    std::future<std::unique_ptr<SoundOutput>> m_pending;
    std::unique_ptr<SoundOutput> m_output;
};
