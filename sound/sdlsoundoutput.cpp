// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/sdlsoundoutput.h"

#include "core/errors.h"

#include <QFile>
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 44.1 kHz 16-bit stereo. The buffer (SdlSoundOutput::kBufferFrames) sets how often SDL asks for
// samples, the server's latency (kServerLatencyMs) how much is queued ahead: together small enough for
// the reel tick to reach the sink within 30 ms of its step, large enough not to run dry while other
// programs keep both cores busy.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;

// Sounds kept while the device comes up: a reel's ticks for well over the ready wait.
constexpr std::size_t kQueueSize = 64;

// No sound of the game comes near this; larger files are not worth loading into memory.
constexpr std::int64_t kMaxFileSize = 16 * 1024 * 1024;

// The realtime priority asked for SDL's audio thread: the lowest, below a sound server's own threads.
constexpr int kAudioThreadPriority = 1;

// Asks for realtime scheduling for the calling thread, SDL's audio thread: SDL runs it at nice -20,
// which a busy desktop still delays by 20 ms and more, past what is queued at the server, and a hole
// is heard; a realtime thread wakes within a few milliseconds however busy the cores are. The
// callback only copies samples, so it can never hog a core. Directly where the user may (root, a
// realtime limit), else through RealtimeKit as sound servers do (SDL's call); where neither is
// allowed the thread keeps SDL's nice -20. Not inherited by a fork.
void askForRealtime()
{
    sched_param param{};
    param.sched_priority = kAudioThreadPriority;
    if (pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0)
        return;
    SDL_LinuxSetThreadPriorityAndPolicy(Sint64(::gettid()), SDL_THREAD_PRIORITY_LOW, SCHED_RR);
}

// A waited sound whose device stopped pulling samples (unplugged, stalled) still ends this long after its length.
constexpr std::chrono::seconds kStallGrace{1};

EMCIDeviceError openError(const QString &path, const QString &why)
{
    return EMCIDeviceError(QStringLiteral("Cannot open sound file \"%1\": %2").arg(path, why));
}

// SDL's audio subsystem is one for the whole program, and its start and stop (counted in plain
// variables), its hints and the opening and closing of devices are not safe from two threads at
// once. Outputs overlap: each starts SDL on its own worker, and the game tears a replaced output
// down on a thread of its own while the next one comes up. Never taken under an output's own lock.
std::mutex &sdlAudioMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

} // namespace

struct SdlSoundOutput::Sound {
    // What the file looked like when decoded; any change means decoding it again.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::vector<std::uint8_t> samples; // device format
    std::chrono::nanoseconds length{0};

    bool sameFile(const struct stat &st) const
    {
        return device == st.st_dev && inode == st.st_ino && size == st.st_size
            && modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec;
    }
};

SdlSoundOutput::SdlSoundOutput(std::chrono::milliseconds idleGrace, std::chrono::milliseconds readyWait,
                               int bufferFrames, std::chrono::milliseconds seriesLead)
    : m_idleGrace(idleGrace)
    , m_readyWait(readyWait)
    , m_bufferFrames(bufferFrames)
    , m_seriesLead(seriesLead)
    , m_rate(kRate)
    , m_channels(kChannels)
    , m_format(kFormat)
    , m_frameBytes(SDL_AUDIO_BITSIZE(kFormat) / 8 * kChannels)
    , m_quietSince(std::chrono::steady_clock::now())
{
    m_queue.reserve(kQueueSize);
    std::unique_lock sdl(sdlAudioMutex());
    // SDL would otherwise take over Ctrl+C for its own event queue, which nobody reads here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // What the mixer shows for the stream; the icon comes with the environment (soundmodule).
    SDL_SetHint(SDL_HINT_APP_NAME, "Zandavo");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zandavo");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Zandavo");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    // SDL 2.26 has no setting for the latency it asks of PulseAudio; libpulse takes it from the
    // environment when a stream is made (on the worker, from now on). A value the user set wins; the
    // game sets it before its threads start (soundmodule::describeStream), so this is for outputs
    // made without it.
    if (!qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"))
        qputenv("PULSE_LATENCY_MSEC", QByteArray::number(kServerLatencyMs));
    sdl.unlock();
    // The driver is started on the worker too: connecting to a sound server that hangs must hold
    // nobody but the worker.
    m_worker = std::thread([this] { deviceLoop(); });
}

SdlSoundOutput::~SdlSoundOutput()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        clearQueue(std::chrono::steady_clock::now());
        m_changed.notify_all();
    }
    m_worker.join();
}

QString SdlSoundOutput::driverName() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_driverTried; });
    return m_driver;
}

bool SdlSoundOutput::deviceOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceOpen;
}

void SdlSoundOutput::say(const QString &line)
{
    std::fprintf(stderr, "zandavo: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void SdlSoundOutput::sayOnce(const QString &line)
{
    if (m_silenceSaid)
        return;
    m_silenceSaid = true;
    say(line);
}

void SdlSoundOutput::setDriver(const QString &driver)
{
    std::lock_guard lock(m_mutex);
    m_driver = driver;
    m_driverTried = true;
    m_changed.notify_all();
}

void SdlSoundOutput::startDriver()
{
    QString driver;
    QString failure;
    bool up = false;
    {
        std::lock_guard sdl(sdlAudioMutex());
        up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (up)
            driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
        else
            failure = QString::fromUtf8(SDL_GetError());
    }
    if (up) {
        m_sdlAudioUp = true;
        m_onFallback = false;
        setDriver(driver);
        return;
    }
    startDummy(failure);
}

void SdlSoundOutput::startDummy(QString failure)
{
    // Silent, but paced like a device, so the game plays on at its usual speed.
    QString driver;
    {
        std::lock_guard sdl(sdlAudioMutex());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        m_sdlAudioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (m_sdlAudioUp)
            driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
        else // not even dummy: waited sounds are timed by the clock alone
            failure += QStringLiteral("; dummy driver: ") + QString::fromUtf8(SDL_GetError());
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    m_onFallback = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_hadSound)
            sayOnce(QStringLiteral("the sound device is gone (%1); sounds are silent until it is back").arg(failure));
        else
            sayOnce(QStringLiteral("no sound device (%1); sounds are silent").arg(failure));
    }
    // Said before the driver is known, so whoever asks for it finds the notice given.
    setDriver(driver);
}

void SdlSoundOutput::stopDriver()
{
    if (m_sdlAudioUp) {
        std::lock_guard sdl(sdlAudioMutex());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_sdlAudioUp = false;
}

SDL_AudioDeviceID SdlSoundOutput::openDevice()
{
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = kFormat;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(m_bufferFrames);
    want.callback = &SdlSoundOutput::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL adapts to the hardware, our callback always sees the format above.
    std::lock_guard sdl(sdlAudioMutex());
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

void SdlSoundOutput::bringUp()
{
    if (!m_sdlAudioUp)
        startDriver();
    SDL_AudioDeviceID device = m_sdlAudioUp ? openDevice() : 0;
    if (device == 0 && m_sdlAudioUp && !m_onFallback) {
        const QString failure = QString::fromUtf8(SDL_GetError());
        stopDriver();
        startDummy(failure);
        if (m_sdlAudioUp)
            device = openDevice();
    }
    std::unique_lock lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (device == 0) {
        // No device at all: the sound is over before it began; a waited one takes its length by the clock.
        clearQueue(now);
        m_changed.notify_all();
        return;
    }
    if (!m_onFallback) {
        if (m_silenceSaid && (m_hadSound || m_silent))
            say(QStringLiteral("sound is back (%1)").arg(m_driver));
        m_silenceSaid = false;
        m_silent = false;
        m_hadSound = true;
    }
    m_device = device;
    m_deviceOpen = true;
    m_realDevice = !m_onFallback;
    m_lastPull = now; // counts as an answer: the device's first buffer is on its way
    lock.unlock();
    // Not under our lock: SDL takes the device's own, which the callback holds while it waits for ours.
    SDL_PauseAudioDevice(device, 0);
}

bool SdlSoundOutput::deviceLost()
{
    // SDL keeps calling back at the device's pace after losing it, so sounds still take their time.
    if (!m_device || SDL_GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED)
        return false;
    std::lock_guard lock(m_mutex);
    sayOnce(QStringLiteral("the sound device is gone (%1); sounds are silent until it is back").arg(m_driver));
    return true;
}

void SdlSoundOutput::letGo()
{
    if (m_device) {
        const bool lost = deviceLost();
        {
            std::lock_guard lock(m_mutex);
            if (m_playing && !m_quit)
                return; // a sound came just now: the device stays
            // A sound asked for from now on waits for the next device rather than go to this one.
            m_deviceOpen = false;
        }
        {
            std::lock_guard sdl(sdlAudioMutex());
            SDL_CloseAudioDevice(m_device);
        }
        m_device = 0;
        // A lost server or a stand-in driver: the next sound starts the driver asked for afresh.
        if (lost)
            stopDriver();
    }
    if (m_onFallback)
        stopDriver();
}

void SdlSoundOutput::deviceLoop()
{
    startDriver();
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if ((m_playing || m_wantDevice) && !m_device) {
            m_wantDevice = false;
            lock.unlock();
            bringUp();
            lock.lock();
            continue;
        }
        if (m_device && !m_playing) {
            const auto until = m_quietSince + m_idleGrace;
            lock.unlock();
            deviceLost(); // said as soon as a sound has ended on a lost device
            const bool quietLongEnough = std::chrono::steady_clock::now() >= until;
            if (quietLongEnough)
                letGo();
            lock.lock();
            if (!quietLongEnough && !m_playing && !m_quit)
                m_changed.wait_until(lock, until);
            continue;
        }
        // While sounds play the worker looks in once a grace, not at every sound: a reel's ticks come
        // every 75 ms and wake nobody but the audio thread.
        if (m_device)
            m_changed.wait_for(lock, m_idleGrace);
        else
            m_changed.wait(lock);
    }
    lock.unlock();
    letGo();
    stopDriver();
}

void SdlSoundOutput::clearQueue(std::chrono::steady_clock::time_point now)
{
    if (m_playing)
        m_quietSince = now;
    m_queue.clear();
    m_playing = false;
    m_catchingUp = false;
}

void SdlSoundOutput::dropCuttable(std::chrono::steady_clock::time_point now)
{
    // The pieces of a series still to end are heard whole; the sound after them follows them.
    std::erase_if(m_queue, [](const Entry &e) { return !e.whole; });
    if (m_queue.empty())
        clearQueue(now);
}

void SdlSoundOutput::cutTail(std::chrono::steady_clock::time_point now)
{
    // Heard for as long as it had before the cut, counted from when it was asked for, as a player
    // would have heard it on a device that was there.
    Entry &tail = m_queue.back();
    if (tail.whole)
        return;
    const auto heard = std::chrono::duration_cast<std::chrono::nanoseconds>(now - tail.askedAt);
    const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(0, heard.count()) * m_rate / 1'000'000'000);
    tail.limit = std::min(tail.limit, frames * static_cast<std::size_t>(m_frameBytes));
}

bool SdlSoundOutput::answering(std::chrono::steady_clock::time_point now) const
{
    return m_deviceOpen && now - m_lastPull < m_readyWait;
}

void SdlSoundOutput::giveUp(std::chrono::steady_clock::time_point now)
{
    clearQueue(now);
    m_silent = true;
    m_silentSince = now;
    const QString driver = m_driver.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_driver);
    sayOnce(QStringLiteral("the sound device does not answer%1; sounds are silent until it does").arg(driver));
}

void SdlSoundOutput::stop()
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_catchingUp && !m_queue.empty())
        cutTail(now);
    else
        dropCuttable(now);
    ++m_playSerial;
    if (m_waiting)
        m_changed.notify_all();
}

void SdlSoundOutput::open(const QString &path)
{
    // Once stopped, the audio thread no longer touches any cached sound, so the cache may change below.
    stop();
    m_open = nullptr;

    // Opened every time, even when cached: a sound deleted or broken since must fail now.
    const QByteArray localPath = QFile::encodeName(path);
    const int fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw openError(path, qt_error_string(errno));
    FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw openError(path, qt_error_string(errno));
    if (S_ISDIR(st.st_mode))
        throw openError(path, qt_error_string(EISDIR));
    if (!S_ISREG(st.st_mode))
        throw openError(path, QStringLiteral("not a regular file"));

    auto cached = m_cache.find(path);
    if (cached != m_cache.end()) {
        if (cached->second->sameFile(st)) {
            m_open = cached->second.get();
            return;
        }
        {
            // Sounds still queued from the old file go with it.
            std::lock_guard lock(m_mutex);
            const std::uint8_t *old = cached->second->samples.data();
            std::erase_if(m_queue, [old](const Entry &e) { return e.data == old; });
            m_playing = !m_queue.empty();
        }
        m_cache.erase(cached);
    }

    std::unique_ptr<Sound> sound = decode(path, fd, st.st_size);
    sound->device = st.st_dev;
    sound->inode = st.st_ino;
    sound->size = st.st_size;
    sound->modified = st.st_mtim;
    m_open = m_cache.emplace(path, std::move(sound)).first->second.get();
}

std::unique_ptr<SdlSoundOutput::Sound> SdlSoundOutput::decode(const QString &path, int fd, std::int64_t size) const
{
    if (size == 0)
        throw openError(path, QStringLiteral("not a valid WAV file (the file is empty)"));
    if (size > kMaxFileSize)
        throw openError(path, QStringLiteral("file too large for a sound (%1 bytes)").arg(size));

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw openError(path, qt_error_string(errno));
        if (n == 0)
            break; // shrank while reading; decode what is there
        got += static_cast<std::size_t>(n);
    }

    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(got));
    SDL_AudioSpec wavFormat{};
    Uint8 *wav = nullptr;
    Uint32 wavBytes = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &wav, &wavBytes))
        throw openError(path, QStringLiteral("not a valid WAV file (%1)").arg(QString::fromUtf8(SDL_GetError())));
    std::unique_ptr<Uint8, void (*)(Uint8 *)> wavOwner(wav, SDL_FreeWAV);

    auto sound = std::make_unique<Sound>();
    if (wavFormat.format == m_format && wavFormat.channels == m_channels && wavFormat.freq == m_rate) {
        sound->samples.assign(wav, wav + wavBytes);
    } else {
        // SDL_AudioCVT rather than SDL_AudioStream: 2.26's stream drops the last 512 input frames on flush.
        const auto convertError = [&] {
            const QString why = QString::fromUtf8(SDL_GetError());
            return openError(path, QStringLiteral("cannot convert its sound format (%1)").arg(why));
        };
        SDL_AudioCVT cvt{};
        if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, m_format,
                              static_cast<Uint8>(m_channels), m_rate) < 0)
            throw convertError();
        const std::size_t inFrameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
        const std::size_t inBytes = wavBytes / inFrameBytes * inFrameBytes;
        // A WAV without samples needs no conversion: it plays as silence of no length.
        if (inBytes > 0) {
            sound->samples.resize(inBytes * static_cast<std::size_t>(cvt.len_mult));
            std::memcpy(sound->samples.data(), wav, inBytes);
            cvt.buf = sound->samples.data();
            cvt.len = static_cast<int>(inBytes);
            if (SDL_ConvertAudio(&cvt) != 0)
                throw convertError();
            sound->samples.resize(static_cast<std::size_t>(cvt.len_cvt));
            sound->samples.shrink_to_fit();
        }
    }
    // Whole frames only, so the callback never hands out half a frame.
    sound->samples.resize(sound->samples.size() / m_frameBytes * m_frameBytes);
    const auto frames = static_cast<std::int64_t>(sound->samples.size() / m_frameBytes);
    sound->length = std::chrono::nanoseconds(frames * 1'000'000'000 / m_rate);
    return sound;
}

void SdlSoundOutput::play(bool wait)
{
    playOpened(wait ? Waiting::ToTheEnd : Waiting::No);
}

void SdlSoundOutput::playInSeries()
{
    playOpened(Waiting::InSeries);
}

void SdlSoundOutput::playOpened(Waiting waiting)
{
    const bool wait = waiting != Waiting::No;
    if (!m_open || m_open->samples.empty())
        return;
    const Sound &sound = *m_open;
    const auto start = std::chrono::steady_clock::now();

    std::unique_lock lock(m_mutex);
    if (m_silent && m_realDevice && m_deviceOpen && m_lastPull > m_silentSince) {
        // The device took samples again since it was given up on.
        m_silent = false;
        if (m_silenceSaid)
            say(QStringLiteral("sound is back (%1)").arg(m_driver));
        m_silenceSaid = false;
    }
    // A sound still waiting for the device that has waited too long: the device is given up on.
    if (!m_silent && m_playing && !answering(start) && start - m_queue.front().askedAt >= m_readyWait)
        giveUp(start);

    const std::uint64_t serial = ++m_playSerial;
    if (m_silent) {
        // Given up on: silent and timed by the clock; a closed device is still tried for the sounds to come.
        clearQueue(start);
        if (!m_deviceOpen) {
            m_wantDevice = true;
            m_changed.notify_all();
        }
        lock.unlock();
        if (wait)
            std::this_thread::sleep_until(start + sound.length);
        return;
    }
    if (!m_deviceOpen || m_catchingUp) {
        // Queued behind the sounds still waiting for the device.
        if (m_queue.size() >= kQueueSize)
            clearQueue(start);
        if (!m_queue.empty())
            cutTail(start);
        m_catchingUp = true;
    } else {
        dropCuttable(start);
    }
    Entry entry{sound.samples.data(), sound.samples.size(), 0, SIZE_MAX, start, serial};
    // The clock's share of the wait: a sound of a series hands over a lead before its end.
    auto until = start + sound.length;
    if (waiting == Waiting::InSeries) {
        const auto leadFrames = static_cast<std::size_t>(m_seriesLead.count() * m_rate / 1'000'000'000);
        entry.whole = true;
        entry.wakeAt = entry.length - std::min(entry.length, leadFrames * static_cast<std::size_t>(m_frameBytes));
        until -= std::min(m_seriesLead, sound.length);
    }
    m_queue.push_back(entry);
    m_playing = true;
    if (!m_deviceOpen)
        m_changed.notify_all(); // for the worker, to open it
    if (!wait)
        return;

    m_waiting = true;
    const auto over = [&] {
        return m_doneSerial >= serial || m_nearSerial >= serial || m_playSerial != serial || !m_playing;
    };
    while (!over()) {
        // Given up on once the device has taken no samples for the ready wait, counted from this sound.
        const auto now = std::chrono::steady_clock::now();
        const auto giveUpAt = std::max(start, m_lastPull) + m_readyWait;
        if (now >= giveUpAt) {
            giveUp(now);
            break;
        }
        m_changed.wait_until(lock, giveUpAt, over);
    }
    m_waiting = false;
    const bool cutOff = m_playSerial != serial;
    lock.unlock();
    // SDL's dummy and disk drivers pull samples up to 14% faster than real time, and a silent sound is
    // not pulled at all: the clock has the last word.
    if (!cutOff)
        std::this_thread::sleep_until(until);
}

void SdlSoundOutput::audioCallback(void *self, std::uint8_t *stream, int len)
{
    static_cast<SdlSoundOutput *>(self)->fill(stream, len);
}

// Runs on SDL's audio thread: copies only, never allocates.
void SdlSoundOutput::fill(std::uint8_t *stream, int len)
{
    // Once for each of SDL's audio threads (a device opened again gets a new one).
    static thread_local bool realtimeAsked = false;
    if (!realtimeAsked) {
        realtimeAsked = true;
        askForRealtime();
    }
    const auto wanted = static_cast<std::size_t>(len);
    const auto now = std::chrono::steady_clock::now();
    std::size_t copied = 0;
    {
        std::lock_guard lock(m_mutex);
        m_lastPull = now;
        if (m_silent && m_playing) {
            // Given up on: what was asked for meanwhile is over, silently, so the device can be let go.
            m_doneSerial = m_queue.back().serial;
            clearQueue(now);
        }
        if (m_deviceOpen && !m_silent) {
            std::size_t done = 0; // entries played out
            bool nearEnd = false; // a series' sound reached the point where the next is asked for
            while (copied < wanted && done < m_queue.size()) {
                Entry &e = m_queue[done];
                // Asked for so long ago that it would be heard out of its time.
                if (e.position == 0 && now - e.askedAt >= m_readyWait) {
                    m_doneSerial = e.serial;
                    ++done;
                    continue;
                }
                const std::size_t heard = std::min(e.length, e.limit);
                const std::size_t n = std::min(wanted - copied, heard - std::min(heard, e.position));
                std::memcpy(stream + copied, e.data + e.position, n);
                copied += n;
                e.position += n;
                if (e.position >= e.wakeAt && m_nearSerial < e.serial) {
                    m_nearSerial = e.serial;
                    nearEnd = true;
                }
                if (e.position >= heard) {
                    m_doneSerial = e.serial;
                    ++done;
                }
            }
            if (done > 0) {
                // No allocation: erasing from the front of a reserved vector only moves entries.
                m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(done));
                if (m_queue.empty()) {
                    m_playing = false;
                    m_catchingUp = false;
                    m_quietSince = now;
                }
            }
            if ((done > 0 || nearEnd) && m_waiting)
                m_changed.notify_all();
        }
    }
    std::memset(stream + copied, 0, wanted - copied); // silence of signed samples
}
