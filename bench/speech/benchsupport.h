#pragma once
// What both speech benchmarks need: a working directory that sees the game's recordings, boxes that
// print instead of showing, and the decoding of a recording into the device's sample format.

#include "app/platform.h"
#include "sound/soundoutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace speechbench {

/// A fresh working directory whose data/ is the game's recordings.
class WorkDir {
public:
    WorkDir() : m_previous(QDir::currentPath())
    {
        if (!m_dir.isValid()
            || !QFile::link(QStringLiteral(ZANDAVO_ASSETS_DIR "/data"), m_dir.filePath(QStringLiteral("data"))))
            qFatal("cannot make a working directory");
        QDir::setCurrent(m_dir.path());
    }
    ~WorkDir() { QDir::setCurrent(m_previous); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

class PrintedDialogs final : public Dialogs {
public:
    void showError(const QString &text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void showMessage(const QString &text) override { std::fprintf(stderr, "message box: %s\n", qPrintable(text)); }
};

/// Plays nothing and returns at once: what is left is the game's own time.
class SilentOutput final : public SoundOutput {
public:
    void open(const QString &) override {}
    void play(bool) override {}
};

/// A recording in the device format (16-bit, channels, rate), converted as the game's output converts
/// it, so its samples can be found again, unchanged, in what reached the device.
inline std::vector<std::uint8_t> deviceSamples(const QString &path, int rate, int channels)
{
    SDL_AudioSpec spec{};
    Uint8 *wav = nullptr;
    Uint32 wavBytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &spec, &wav, &wavBytes))
        qFatal("cannot load %s: %s", qPrintable(path), SDL_GetError());
    const int frameIn = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    const std::size_t inBytes = wavBytes / frameIn * frameIn;
    std::vector<std::uint8_t> samples;
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, Uint8(channels), rate) < 0)
        qFatal("cannot convert %s", qPrintable(path));
    samples.resize(inBytes * std::size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(samples.data(), wav, inBytes);
    SDL_FreeWAV(wav);
    if (cvt.needed) {
        cvt.buf = samples.data();
        cvt.len = int(inBytes);
        if (SDL_ConvertAudio(&cvt) != 0)
            qFatal("cannot convert %s", qPrintable(path));
        samples.resize(std::size_t(cvt.len_cvt));
    } else {
        samples.resize(inBytes);
    }
    const int frameOut = 2 * channels;
    samples.resize(samples.size() / frameOut * frameOut);
    return samples;
}

inline double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct Summary {
    double min = 0, median = 0, mean = 0, max = 0;
};

inline Summary summarise(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    s.median = values[values.size() / 2];
    double sum = 0;
    for (double v : values)
        sum += v;
    s.mean = sum / double(values.size());
    return s;
}

} // namespace speechbench
