// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A tap between SDL and whatever audio callback a program gives it, for the benchmarks only: they
// link with -Wl,--wrap=SDL_OpenAudioDevice, so every device opened, the game's own included, hands
// its buffers through here. The tap keeps every sample the device was given and when, and can pace
// the buffers no faster than real time (SDL's dummy and disk drivers run up to 14% fast, which a
// sound card never does).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdltap {

/// Steady-clock nanoseconds, the clock the tap's times are on.
std::int64_t nowNs();

/// For devices opened from now on: pace at real time or not, and keep up to seconds of samples.
void configure(bool realTime, int recordSeconds);

struct Handed {
    std::int64_t atNs;   ///< when the callback had filled the buffer and handed it back to SDL
    std::size_t endByte; ///< the recording up to here has reached the device
};

/// What one device was given from opening to closing.
struct Session {
    bool valid = false;
    int rate = 0, channels = 0, frameBytes = 0, periodFrames = 0;
    std::vector<std::uint8_t> bytes; ///< the device format: 16-bit signed samples
    std::vector<Handed> buffers;
    bool overflowed = false; ///< more was played than could be kept

    double periodMs() const { return rate ? periodFrames * 1000.0 / rate : 0; }
    double framesToMs(std::int64_t frames) const { return rate ? double(frames) * 1000.0 / rate : 0; }
    /// When the buffer holding frame was handed to the device; -1 when it was not recorded.
    std::int64_t handedAt(std::int64_t frame) const;
    /// Byte offset of pattern in the recording at or after from, on a frame boundary; -1 when absent.
    std::int64_t find(const std::vector<std::uint8_t> &pattern, std::int64_t from) const;
};

/// The session of the device opened last and not yet taken; valid is false without one. Its device
/// may still be closing: what its callback hands out from now on is not recorded.
Session takeLast();

/// A recording in the device format, converted as SDL converts it for a callback device, so its
/// samples can be found again, unchanged, in what reached the device.
std::vector<std::uint8_t> deviceSamples(const QString &path, int rate, int channels);

} // namespace sdltap
