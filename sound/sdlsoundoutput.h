// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's sound output over SDL2: each WAV decoded and converted once, then served from memory.
// The audio device is open only while sounds play: a worker thread opens it for a sound and lets it
// go after a short grace without one, so an idle game keeps no stream open and the sound server can
// suspend its sink. The UI thread never waits for the device to open or close.

#include "sound/soundoutput.h"

#include <QHashFunctions>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class SdlSoundOutput final : public SoundOutput {
public:
    /// Long enough to keep one round's ticks, effects and spoken pieces on one open device.
    static constexpr std::chrono::milliseconds kIdleGrace{2000};

    /// Starts SDL's audio driver; the device itself is opened by the first sound. Without a usable
    /// driver or device it falls back to SDL's silent "dummy" driver, saying so in one line on
    /// standard error, so sounds still take their time.
    explicit SdlSoundOutput(std::chrono::milliseconds idleGrace = kIdleGrace);
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void open(const QString &path) override;
    void play(bool wait) override;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...); empty when not even dummy started.
    QString driverName() const;
    /// The device's format, always 16-bit signed samples; sounds are converted to it when loaded.
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    /// Whether an audio device is open now: from a sound's play until one to two graces after the last.
    bool deviceOpen() const;

private:
    struct Sound;
    struct PathHash {
        std::size_t operator()(const QString &path) const noexcept { return qHash(path); }
    };

    // The worker: the only thread that starts, opens, closes and stops SDL's audio.
    void deviceLoop();
    void startDriver();
    void startDummy(QString failure);
    void stopDriver();
    std::uint32_t openDevice();
    void bringUp();
    void letGo();
    bool deviceLost();
    void setDriver(const QString &driver);
    static void say(const QString &line);

    void stop();
    std::unique_ptr<Sound> decode(const QString &path, int fd, std::int64_t size) const;
    static void audioCallback(void *self, std::uint8_t *stream, int len);
    void fill(std::uint8_t *stream, int len);

    const std::chrono::milliseconds m_idleGrace;
    const int m_rate;
    const int m_channels;
    const std::uint16_t m_format; // SDL_AudioFormat
    const int m_frameBytes;

    std::unordered_map<QString, std::unique_ptr<Sound>, PathHash> m_cache; // UI thread only
    const Sound *m_open = nullptr;                                          // UI thread only

    // The worker's own.
    std::uint32_t m_device = 0; // SDL_AudioDeviceID; 0 while closed
    bool m_sdlAudioUp = false;
    bool m_onFallback = false; // dummy stands in for the driver asked for
    bool m_silenceSaid = false; // the loss of sound has been said; cleared when sound is back
    bool m_hadSound = false;    // a real device has been open once

    // Shared between the UI thread, the worker and SDL's audio thread; guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::uint8_t *m_playData = nullptr;
    std::size_t m_playLength = 0;
    std::size_t m_playPos = 0;
    bool m_playing = false;
    std::uint64_t m_playSerial = 0;
    std::chrono::steady_clock::time_point m_quietSince;
    bool m_deviceOpen = false;
    bool m_waiting = false; // a waited play sleeps on m_changed
    bool m_quit = false;
    QString m_driver;

    std::thread m_worker;
};
