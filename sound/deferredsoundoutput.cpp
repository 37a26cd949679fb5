// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/deferredsoundoutput.h"

#include <chrono>

DeferredSoundOutput::DeferredSoundOutput(Factory factory) : m_factory(std::move(factory)) {}

// The output goes before anything it may still use; a bringing-up still under way is waited for.
DeferredSoundOutput::~DeferredSoundOutput()
{
    m_output.reset();
    if (m_pending.valid())
        m_pending.get().reset();
}

void DeferredSoundOutput::start()
{
    if (m_output || m_pending.valid() || !m_factory)
        return;
    m_pending = std::async(std::launch::async, std::move(m_factory));
    m_factory = nullptr;
}

bool DeferredSoundOutput::isReady()
{
    if (m_output)
        return true;
    if (!m_pending.valid() || m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    m_output = m_pending.get();
    return true;
}

SoundOutput &DeferredSoundOutput::output()
{
    if (!m_output) {
        start();
        m_output = m_pending.get();
    }
    return *m_output;
}

void DeferredSoundOutput::open(const QString &path)
{
    output().open(path);
}

void DeferredSoundOutput::play(bool wait)
{
    output().play(wait);
}
