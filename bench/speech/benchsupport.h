#pragma once
// What both speech benchmarks need: the quiet game of bench/support, and the decoding of a recording
// into the device's sample format.

#include "bench/support/quietgame.h"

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

using bench::PrintedDialogs;
using bench::SilentOutput;
using bench::WorkDir;

/// A recording in the device format (16-bit, channels, rate), converted as the game's output converts
/// it, so its samples can be found again, unchanged, in what reached the device.
inline std::vector<std::uint8_t> deviceSamples(const QString &path, int rate, int channels)
{
    SDL_AudioSpec wavFormat{};
    Uint8 *wav = nullptr;
    Uint32 wavBytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &wavFormat, &wav, &wavBytes))
        qFatal("cannot load %s: %s", qPrintable(path), SDL_GetError());
    const int frameIn = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    const std::size_t inBytes = wavBytes / frameIn * frameIn;
    std::vector<std::uint8_t> samples;
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, Uint8(channels), rate) < 0)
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
