// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/support/baresdloutput.h"

#include "bench/support/sdltap.h"

#include <QFile>
#include <SDL.h>

#include <algorithm>
#include <cstring>

// Plays cached sounds through one SDL callback device. open decodes a path on first use and points
// m_open at the cached samples; play hands that pointer to the audio thread under m_mutex, and the
// callback copies from it until the end, then clears it and wakes a waiting play.
BareSdlOutput::BareSdlOutput(int periodFrames)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        qFatal("SDL audio: %s", SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Uint16(periodFrames);
    want.callback = &BareSdlOutput::callback;
    want.userdata = this;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (m_device == 0)
        qFatal("SDL audio device: %s", SDL_GetError());
    SDL_PauseAudioDevice(m_device, 0);
}

BareSdlOutput::~BareSdlOutput()
{
    // Closing ends the callbacks, so none can use the mutex or the samples once the members are
    // destroyed.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BareSdlOutput::open(const QString &path)
{
    {
        std::lock_guard lock(m_mutex);
        m_playing = nullptr;
    }
    m_done.notify_all();
    auto it = m_cache.find(path);
    if (it == m_cache.end())
        it = m_cache.emplace(path, sdltap::deviceSamples(path, 44100, 2)).first;
    // Map nodes stay put when others are added, so this pointer stays good across later opens.
    m_open = &it->second;
}

void BareSdlOutput::play(bool wait)
{
    if (!m_open)
        return;
    std::unique_lock lock(m_mutex);
    m_playing = m_open;
    m_position = 0;
    if (wait)
        m_done.wait(lock, [&] { return m_playing == nullptr; });
}

void BareSdlOutput::callback(void *self, std::uint8_t *stream, int len)
{
    auto *output = static_cast<BareSdlOutput *>(self);
    std::size_t copied = 0;
    {
        std::lock_guard lock(output->m_mutex);
        if (output->m_playing) {
            // With 1000 bytes left and len 4096, 1000 are copied, the sound ends and the other
            // 3096 bytes become silence.
            copied = std::min(std::size_t(len), output->m_playing->size() - output->m_position);
            std::memcpy(stream, output->m_playing->data() + output->m_position, copied);
            output->m_position += copied;
            if (output->m_position == output->m_playing->size()) {
                output->m_playing = nullptr;
                output->m_done.notify_all();
            }
        }
    }
    std::memset(stream + copied, 0, std::size_t(len) - copied);
}
