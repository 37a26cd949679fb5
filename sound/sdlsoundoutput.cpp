// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/sdlsoundoutput.h"

#include "core/errors.h"
#include "core/fd.h"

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
        enter(Event::Quit);
        clearQueue(std::chrono::steady_clock::now());
        m_toWorker.notify_all();
        m_toPlayer.notify_all();
    }
    m_worker.join();
}

SdlSoundOutput::State SdlSoundOutput::next(State state, Event event)
{
    // The destructor's: nothing changes after it.
    if (event == Event::Quit || state == State::Quitting)
        return State::Quitting;
    switch (state) {
    case State::Closed:
        switch (event) {
        case Event::Opened: return State::Open;           // a sound in the queue had the worker open a device
        case Event::OpenedStandIn: return State::StandIn; // the driver asked for had none: the dummy's instead
        case Event::GaveUp: return State::Silent;         // the device did not come up in time (a hung server)
        default: break; // NoDevice: the queue was dropped, the next sound tries again
        }
        break;
    case State::Open:
    case State::StandIn:
        switch (event) {
        case Event::LetGo: return State::Closed; // idle for the grace, or lost
        case Event::GaveUp: // no samples taken for the ready wait (a server that stopped)
            return state == State::Open ? State::Unanswered : State::UnansweredStandIn;
        default: break;
        }
        break;
    case State::Unanswered:
        switch (event) {
        case Event::Answered: return State::Open; // it took samples again: sound is back
        case Event::LetGo: return State::Silent;  // idle for the grace, still given up on
        default: break;
        }
        break;
    case State::UnansweredStandIn:
        if (event == Event::LetGo) // idle for the grace; the next sound tries the driver asked for again
            return State::Silent;
        break;
    case State::Silent:
    case State::Retrying:
        switch (event) {
        case Event::Wanted: return State::Retrying;    // a sound while silent: a device is tried for the next ones
        case Event::Opened: return State::Open;        // the driver asked for has a device again: sound is back
        case Event::OpenedStandIn:                     // only the stand-in came: still given up on, and it
            return State::UnansweredStandIn;           // is let go once idle, to try again
        case Event::NoDevice: return State::Silent;    // none came: the next sound tries again
        default: break;
        }
        break;
    case State::Quitting:
        break;
    }
    // Any other event cannot happen in the state, or changes nothing there.
    return state;
}

void SdlSoundOutput::enter(Event event) { m_state = next(m_state, event); }

bool SdlSoundOutput::sounding() const
{
    return m_state == State::Closed || m_state == State::Open || m_state == State::StandIn;
}

QString SdlSoundOutput::driverName() const
{
    std::unique_lock lock(m_mutex);
    m_toPlayer.wait_for(lock, std::chrono::seconds(10), [this] { return m_driver.has_value(); });
    return m_driver.value_or(QString());
}

bool SdlSoundOutput::deviceOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Open || m_state == State::StandIn || m_state == State::Unanswered
           || m_state == State::UnansweredStandIn;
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
    m_toPlayer.notify_all();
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
        m_driverUp = Driver::Own;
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
        const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        m_driverUp = up ? Driver::Dummy : Driver::Down;
        if (up)
            driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
        else // not even dummy: waited sounds are timed by the clock alone
            failure += QStringLiteral("; dummy driver: ") + QString::fromUtf8(SDL_GetError());
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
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
    if (m_driverUp != Driver::Down) {
        std::lock_guard sdl(sdlAudioMutex());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_driverUp = Driver::Down;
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
    if (m_driverUp == Driver::Down)
        startDriver();
    SDL_AudioDeviceID device = m_driverUp != Driver::Down ? openDevice() : 0;
    if (device == 0 && m_driverUp == Driver::Own) {
        const QString failure = QString::fromUtf8(SDL_GetError());
        stopDriver();
        startDummy(failure);
        if (m_driverUp == Driver::Dummy)
            device = openDevice();
    }
    std::unique_lock lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (device == 0) {
        // No device at all: the sound is over before it began; a waited one takes its length by the clock.
        clearQueue(now);
        enter(Event::NoDevice);
        return;
    }
    if (m_driverUp == Driver::Own) {
        const bool givenUp = m_state == State::Silent || m_state == State::Retrying;
        if (m_silenceSaid && (m_hadSound || givenUp))
            say(QStringLiteral("sound is back (%1)").arg(m_driver.value_or(QString())));
        m_silenceSaid = false;
        m_hadSound = true;
        enter(Event::Opened);
    } else {
        enter(Event::OpenedStandIn);
    }
    m_device = device;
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
    sayOnce(QStringLiteral("the sound device is gone (%1); sounds are silent until it is back")
                .arg(m_driver.value_or(QString())));
    return true;
}

void SdlSoundOutput::letGo()
{
    if (m_device) {
        const bool lost = deviceLost();
        {
            std::lock_guard lock(m_mutex);
            if (!m_queue.empty() && m_state != State::Quitting)
                return; // a sound came just now: the device stays
            // A sound asked for from now on waits for the next device rather than go to this one.
            enter(Event::LetGo);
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
    if (m_driverUp == Driver::Dummy)
        stopDriver();
}

void SdlSoundOutput::deviceLoop()
{
    startDriver();
    std::unique_lock lock(m_mutex);
    while (m_state != State::Quitting) {
        if (!m_device && (m_state == State::Retrying || (m_state == State::Closed && !m_queue.empty()))) {
            lock.unlock();
            bringUp();
            lock.lock();
            continue;
        }
        if (m_device && m_queue.empty()) {
            const auto until = m_quietSince + m_idleGrace;
            lock.unlock();
            deviceLost(); // said as soon as a sound has ended on a lost device
            const bool quietLongEnough = std::chrono::steady_clock::now() >= until;
            if (quietLongEnough)
                letGo();
            lock.lock();
            if (!quietLongEnough && m_queue.empty() && m_state != State::Quitting)
                m_toWorker.wait_until(lock, until);
            continue;
        }
        // While sounds play the worker looks in once a grace, not at every sound: a reel's ticks come
        // every 75 ms and wake nobody but the audio thread.
        if (m_device)
            m_toWorker.wait_for(lock, m_idleGrace);
        else
            m_toWorker.wait(lock);
    }
    lock.unlock();
    letGo();
    stopDriver();
}

void SdlSoundOutput::endWait(Wait how)
{
    if (m_wait != Wait::Sounding)
        return;
    m_wait = how;
    for (Entry &e : m_queue)
        e.waited = false;
    m_toPlayer.notify_all();
}

void SdlSoundOutput::settle(bool hadSounds, std::chrono::steady_clock::time_point now)
{
    if (!m_queue.empty())
        return;
    if (hadSounds)
        m_quietSince = now;
    endWait(Wait::Ended);
}

bool SdlSoundOutput::catchingUp() const { return !m_queue.empty() && m_queue.back().catchingUp; }

void SdlSoundOutput::clearQueue(std::chrono::steady_clock::time_point now)
{
    const bool hadSounds = !m_queue.empty();
    m_queue.clear();
    settle(hadSounds, now);
}

void SdlSoundOutput::dropCuttable(std::chrono::steady_clock::time_point now)
{
    // The pieces of a series still to end are heard whole; the sound after them follows them.
    const bool hadSounds = !m_queue.empty();
    std::erase_if(m_queue, [](const Entry &e) { return !e.whole; });
    settle(hadSounds, now);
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
    return (m_state == State::Open || m_state == State::StandIn) && now - m_lastPull < m_readyWait;
}

void SdlSoundOutput::giveUp(std::chrono::steady_clock::time_point now)
{
    clearQueue(now);
    enter(Event::GaveUp);
    m_silentSince = now;
    const QString driver = m_driver.value_or(QString());
    sayOnce(QStringLiteral("the sound device does not answer%1; sounds are silent until it does")
                .arg(driver.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(driver)));
}

void SdlSoundOutput::stop()
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    endWait(Wait::CutOff);
    if (catchingUp())
        cutTail(now);
    else
        dropCuttable(now);
}

void SdlSoundOutput::open(const QString &path)
{
    // Once stopped, the audio thread no longer touches any cached sound, so the cache may change below.
    stop();
    m_open = nullptr;

    // Opened every time, even when cached: a sound deleted or broken since must fail now.
    const QByteArray localPath = QFile::encodeName(path);
    const fd::UniqueFd file(fd::openRetrying(localPath.constData(), O_RDONLY | O_NONBLOCK));
    if (!file)
        throw openError(path, qt_error_string(errno));
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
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
            const bool hadSounds = !m_queue.empty();
            std::erase_if(m_queue, [old](const Entry &e) { return e.data == old; });
            settle(hadSounds, std::chrono::steady_clock::now());
        }
        m_cache.erase(cached);
    }

    std::unique_ptr<Sound> sound = decode(path, file.get(), st.st_size);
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
    endWait(Wait::CutOff); // a play still waiting on another thread is cut off by this sound
    if (m_state == State::Unanswered && m_lastPull > m_silentSince) {
        // The device took samples again since it was given up on.
        enter(Event::Answered);
        if (m_silenceSaid)
            say(QStringLiteral("sound is back (%1)").arg(m_driver.value_or(QString())));
        m_silenceSaid = false;
    }
    // A sound still waiting for the device that has waited too long: the device is given up on.
    if (sounding() && !m_queue.empty() && !answering(start) && start - m_queue.front().askedAt >= m_readyWait)
        giveUp(start);

    if (!sounding()) {
        // Given up on: silent and timed by the clock; a closed device is still tried for the sounds to come.
        clearQueue(start);
        if (m_state == State::Silent) {
            enter(Event::Wanted);
            m_toWorker.notify_all();
        }
        lock.unlock();
        if (wait)
            std::this_thread::sleep_until(start + sound.length);
        return;
    }
    // With no device taking samples, queued behind the sounds still waiting for it; else in their place.
    const bool queued = m_state == State::Closed || catchingUp();
    if (queued) {
        if (m_queue.size() >= kQueueSize)
            clearQueue(start);
        if (!m_queue.empty())
            cutTail(start);
    } else {
        dropCuttable(start);
    }
    Entry entry{sound.samples.data(), sound.samples.size(), 0, SIZE_MAX, start};
    entry.waited = wait;
    entry.catchingUp = queued;
    // The clock's share of the wait: a sound of a series hands over a lead before its end.
    auto until = start + sound.length;
    if (waiting == Waiting::InSeries) {
        const auto leadFrames = static_cast<std::size_t>(m_seriesLead.count() * m_rate / 1'000'000'000);
        entry.whole = true;
        entry.wakeAt = entry.length - std::min(entry.length, leadFrames * static_cast<std::size_t>(m_frameBytes));
        until -= std::min(m_seriesLead, sound.length);
    }
    m_queue.push_back(entry);
    if (m_state == State::Closed)
        m_toWorker.notify_all(); // for the worker, to open it
    if (!wait)
        return;

    m_wait = Wait::Sounding;
    while (m_wait == Wait::Sounding) {
        // Given up on once the device has taken no samples for the ready wait, counted from this sound.
        const auto now = std::chrono::steady_clock::now();
        const auto giveUpAt = std::max(start, m_lastPull) + m_readyWait;
        if (now >= giveUpAt) {
            giveUp(now);
            break;
        }
        m_toPlayer.wait_until(lock, giveUpAt, [this] { return m_wait != Wait::Sounding; });
    }
    const bool cutOff = m_wait == Wait::CutOff;
    m_wait = Wait::None;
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
        // Given up on: what was asked for meanwhile is over, silently, so the device can be let go.
        if (!sounding())
            clearQueue(now);
        if (m_state == State::Open || m_state == State::StandIn) {
            std::size_t done = 0; // entries played out
            while (copied < wanted && done < m_queue.size()) {
                Entry &e = m_queue[done];
                // Asked for so long ago that it would be heard out of its time.
                if (e.position == 0 && now - e.askedAt >= m_readyWait) {
                    if (e.waited)
                        endWait(Wait::Ended);
                    ++done;
                    continue;
                }
                const std::size_t heard = std::min(e.length, e.limit);
                const std::size_t n = std::min(wanted - copied, heard - std::min(heard, e.position));
                std::memcpy(stream + copied, e.data + e.position, n);
                copied += n;
                e.position += n;
                // Played to its end, or a series' sound to the point where the next is asked for.
                if (e.waited && (e.position >= e.wakeAt || e.position >= heard))
                    endWait(Wait::Ended);
                if (e.position >= heard)
                    ++done;
            }
            if (done > 0) {
                // No allocation: erasing from the front of a reserved vector only moves entries.
                m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(done));
                settle(true, now);
            }
        }
    }
    std::memset(stream + copied, 0, wanted - copied); // silence of signed samples
}
