// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/support/sdltap.h"

#include <QFile>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace sdltap {

namespace {

// Records what a program's audio callback produces. The wrapped open puts tapCallback in front of
// the program's own callback; on the audio thread it fills each buffer through that callback and
// stores the bytes with a time stamp. takeLast then moves the recording out, where find locates
// known samples and handedAt tells when a frame was handed over. configure has to come before the
// open, since a tap copies the settings then.
struct Tap {
    SDL_AudioCallback inner = nullptr;
    void *userdata = nullptr;
    bool realTime = false;
    std::int64_t nextNs = 0;
    Session session;
    std::size_t capacity = 0;
    // A device's callback may still run after the output has said its device is gone (it says so
    // before SDL has closed it): the session is handed over under this lock, and a tap is never freed.
    std::mutex recording;
    bool taken = false;
};

std::mutex taps; // guards the settings and the list below, never held by a callback
bool paceRealTime = false;
int keepSeconds = 0;
std::vector<std::unique_ptr<Tap>> opened;

void tapCallback(void *userdata, Uint8 *stream, int len)
{
    auto *tap = static_cast<Tap *>(userdata);
    Session &s = tap->session;
    if (tap->realTime) {
        // Buffer n is filled no earlier than n periods after the first one.
        const std::int64_t now = nowNs();
        if (tap->nextNs == 0)
            tap->nextNs = now;
        else if (now < tap->nextNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(tap->nextNs - now));
        // The schedule advances from itself, not from now, so a late buffer doesn't shift those
        // after it. 4096 bytes of 4-byte frames at 44100 Hz add 23219954 ns.
        tap->nextNs += std::int64_t(len / s.frameBytes) * 1'000'000'000 / s.rate;
    }
    tap->inner(tap->userdata, stream, len);
    const std::int64_t handed = nowNs();
    std::lock_guard lock(tap->recording);
    if (tap->taken)
        return;
    if (s.bytes.size() + std::size_t(len) <= tap->capacity) {
        // Reserved at opening: no allocation on the audio thread.
        s.bytes.insert(s.bytes.end(), stream, stream + len);
        // endByte is the total after this buffer, so the list stays sorted for the binary search
        // in handedAt.
        s.buffers.push_back({handed, s.bytes.size()});
    } else {
        s.overflowed = true;
    }
}

} // namespace

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void configure(bool realTime, int recordSeconds)
{
    std::lock_guard lock(taps);
    paceRealTime = realTime;
    keepSeconds = recordSeconds;
}

// Finds the first buffer that ends past the frame's first byte, or gives -1 when the recording
// stops before it. With 4-byte frames and buffers ending at 4096 and 8192, frame 1024 starts at
// byte 4096 and so belongs to the second.
std::int64_t Session::handedAt(std::int64_t frame) const
{
    const std::size_t byte = std::size_t(frame) * std::size_t(frameBytes);
    const auto it = std::upper_bound(buffers.begin(), buffers.end(), byte,
                                     [](std::size_t b, const Handed &h) { return b < h.endByte; });
    return it == buffers.end() ? -1 : it->atNs;
}

// Both from and the result are byte offsets, not frames: divide by frameBytes before asking
// handedAt. A negative from searches from the start; -1 means no match.
std::int64_t Session::find(const std::vector<std::uint8_t> &pattern, std::int64_t from) const
{
    if (pattern.empty())
        return -1;
    const auto *begin = reinterpret_cast<const char *>(bytes.data());
    const char *end = begin + bytes.size();
    const char *at = begin + std::max<std::int64_t>(from, 0);
    while (at < end) {
        const void *hit = memmem(at, std::size_t(end - at), pattern.data(), pattern.size());
        if (!hit)
            return -1;
        const std::int64_t offset = static_cast<const char *>(hit) - begin;
        // A match has to start on a frame boundary: at offset 4098 with 4-byte frames the
        // remainder is 2, and the search resumes at 4099.
        if (offset % frameBytes == 0)
            return offset;
        at = static_cast<const char *>(hit) + 1;
    }
    return -1;
}

// Takes the newest recording not yet taken, so repeated calls work back through older devices and
// end with a default Session. The order is taps, then recording; the callback locks only
// recording, so the two can't deadlock.
Session takeLast()
{
    std::lock_guard lock(taps);
    const auto last = std::find_if(opened.rbegin(), opened.rend(), [](const auto &tap) { return !tap->taken; });
    if (last == opened.rend())
        return {};
    Tap &tap = **last;
    std::lock_guard handOver(tap.recording);
    tap.taken = true;
    return std::move(tap.session);
}

std::vector<std::uint8_t> deviceSamples(const QString &path, int rate, int channels)
{
    SDL_AudioSpec wavFormat{};
    Uint8 *wav = nullptr;
    Uint32 wavBytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &wavFormat, &wav, &wavBytes))
        qFatal("cannot load %s: %s", qPrintable(path), SDL_GetError());
    const int frameIn = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    // Drops a trailing partial frame: 10 bytes of 4-byte frames become 8.
    const std::size_t inBytes = wavBytes / frameIn * frameIn;
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, Uint8(channels), rate) < 0)
        qFatal("cannot convert %s", qPrintable(path));
    // SDL converts in place and may need len_mult times the input on the way.
    std::vector<std::uint8_t> samples(inBytes * std::size_t(std::max(cvt.len_mult, 1)));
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
    samples.resize(samples.size() / (2 * channels) * (2 * channels));
    return samples;
}

} // namespace sdltap

extern "C" {

SDL_AudioDeviceID __real_SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                             SDL_AudioSpec *obtained, int allowed_changes);

SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                             SDL_AudioSpec *obtained, int allowed_changes)
{
    using namespace sdltap;
    // With no changes allowed the callback always sees the format asked for, which the tap records in.
    if (iscapture || !desired || !desired->callback || allowed_changes != 0)
        return __real_SDL_OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes);
    auto tap = std::make_unique<Tap>();
    tap->inner = desired->callback;
    tap->userdata = desired->userdata;
    SDL_AudioSpec mine = *desired;
    mine.callback = tapCallback;
    mine.userdata = tap.get();
    tap->session.rate = desired->freq;
    tap->session.channels = desired->channels;
    tap->session.frameBytes = SDL_AUDIO_BITSIZE(desired->format) / 8 * desired->channels;
    tap->session.periodFrames = desired->samples;
    SDL_AudioSpec have{};
    {
        std::lock_guard lock(taps);
        tap->realTime = paceRealTime;
        tap->capacity = std::size_t(keepSeconds) * std::size_t(desired->freq) * std::size_t(tap->session.frameBytes);
    }
    tap->session.bytes.reserve(tap->capacity);
    // Dividing bytes by frames per period leaves room to spare: 352800 bytes at 1024 frames
    // reserve 345 entries, while 4-byte frames fill only 86 whole buffers.
    tap->session.buffers.reserve(tap->capacity / std::max<std::size_t>(desired->samples, 1) + 1);
    tap->session.valid = true;
    const SDL_AudioDeviceID id = __real_SDL_OpenAudioDevice(device, iscapture, &mine, &have, allowed_changes);
    if (obtained)
        *obtained = have;
    // The tap is freed with its unique_ptr here, so a failed open leaves no entry for takeLast.
    if (id == 0)
        return 0;
    std::lock_guard lock(taps);
    // Moving the unique_ptr leaves the Tap at the address SDL holds as userdata.
    opened.push_back(std::move(tap));
    return id;
}

} // extern "C"
