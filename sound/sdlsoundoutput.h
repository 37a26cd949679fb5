#pragma once
// The game's sound output: one SDL2 audio device opened at start and kept for the whole run,
// each WAV decoded and converted once, then served from memory.

#include "sound/soundoutput.h"

#include <QHashFunctions>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class SdlSoundOutput final : public SoundOutput {
public:
    /// Opens the audio device. Without a usable one it falls back to SDL's silent "dummy" driver,
    /// saying so in one line on standard error, so sounds still take their time.
    SdlSoundOutput();
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void open(const QString &path) override;
    void play(bool wait) override;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...); empty when not even dummy opened.
    QString driverName() const { return m_driver; }
    /// The device's format, always 16-bit signed samples; sounds are converted to it when loaded.
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }

private:
    struct Sound;
    struct PathHash {
        std::size_t operator()(const QString &path) const noexcept { return qHash(path); }
    };

    bool openDevice(QString *failure);
    void stop();
    std::unique_ptr<Sound> decode(const QString &path, int fd, std::int64_t size) const;
    static void audioCallback(void *self, std::uint8_t *stream, int len);
    void fill(std::uint8_t *stream, int len);

    std::uint32_t m_device = 0; // SDL_AudioDeviceID; 0 when no device at all
    bool m_sdlAudioUp = false;
    QString m_driver;
    int m_rate = 0;
    int m_channels = 0;
    std::uint16_t m_format = 0; // SDL_AudioFormat
    std::uint8_t m_silence = 0;
    int m_frameBytes = 0;

    std::unordered_map<QString, std::unique_ptr<Sound>, PathHash> m_cache;
    const Sound *m_open = nullptr;

    // Shared with the audio thread; guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_finished;
    const std::uint8_t *m_playData = nullptr;
    std::size_t m_playLength = 0;
    std::size_t m_playPos = 0;
    bool m_playing = false;
    std::uint64_t m_playSerial = 0;
};
