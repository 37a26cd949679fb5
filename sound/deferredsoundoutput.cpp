// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/deferredsoundoutput.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Stands in once the output has been torn down.
class NoOutput final : public SoundOutput {
public:
    void open(const QString &) override {}
    void play(bool) override {}
};

} // namespace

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

bool DeferredSoundOutput::shutDown(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_ptr<SoundOutput> output = std::move(m_output);
    m_output = std::make_unique<NoOutput>();
    m_factory = nullptr;
    if (!output && m_pending.valid()) {
        if (m_pending.wait_until(deadline) != std::future_status::ready) {
            // A future of std::async waits for its task when destroyed: this one never is.
            new std::future<std::unique_ptr<SoundOutput>>(std::move(m_pending));
            return false;
        }
        output = m_pending.get();
    }
    if (!output)
        return true;
    auto torn = std::make_shared<std::promise<void>>();
    std::future<void> tornDown = torn->get_future();
    std::thread([output = output.release(), torn] {
        delete output;
        torn->set_value();
    }).detach();
    return tornDown.wait_until(deadline) == std::future_status::ready;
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

void DeferredSoundOutput::playInSeries()
{
    output().playInSeries();
}
