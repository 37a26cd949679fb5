// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The floor for the game's sound figures: the least an SDL program needs to play cached sounds one
// at a time. One callback device like the game's; each file decoded once and kept by path, with no
// look at the file on later opens; play swaps a pointer under a mutex; a waited play sleeps on a
// condition until the callback has handed out the last sample.

#include "sound/soundoutput.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class BareSdlOutput final : public SoundOutput {
public:
    /// Opens the default device of SDL_AUDIODRIVER: 44.1 kHz, 16-bit stereo, periodFrames a buffer.
    explicit BareSdlOutput(int periodFrames);
    ~BareSdlOutput() override;
    BareSdlOutput(const BareSdlOutput &) = delete;
    BareSdlOutput &operator=(const BareSdlOutput &) = delete;

    void open(const QString &path) override;
    void play(bool wait) override;

private:
    static void callback(void *self, std::uint8_t *stream, int len);

    std::uint32_t m_device = 0;
    std::map<QString, std::vector<std::uint8_t>> m_cache;
    const std::vector<std::uint8_t> *m_open = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_done;
    const std::vector<std::uint8_t> *m_playing = nullptr;
    std::size_t m_position = 0;
};
