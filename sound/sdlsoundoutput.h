// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's sound output over SDL2: each WAV decoded and converted once, then served from memory.
// The audio device is open only while sounds play: a worker thread starts SDL's driver, opens the
// device for a sound and lets it go after a short grace without one, so an idle game keeps no stream
// open and the sound server can suspend its sink. The UI thread never waits for the sound server: a
// sound asked for while the device comes up is kept and played from its start once it is there, and
// a device that does not come up, or stops taking samples, in time leaves the sounds silent and timed
// by the clock, said once on standard error.

#include "sound/soundoutput.h"

#include <QHashFunctions>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

class SdlSoundOutput final : public SoundOutput {
public:
    /// Long enough to keep one round's ticks, effects and spoken pieces on one open device.
    static constexpr std::chrono::milliseconds kIdleGrace{2000};
    /// How long a sound waits for a device that is coming up, or that stopped taking samples (a hung
    /// sound server), before it is silent and timed by the clock. A device comes up in 5 to 25 ms on
    /// PulseAudio, a few hundred on a machine under heavy load.
    static constexpr std::chrono::milliseconds kReadyWait{1000};
    /// Frames a buffer, and the latency asked of a PulseAudio server, chosen together by measurement
    /// on a loaded machine (docs/performance.md): SDL 2.26 mixes half a buffer at a time (128 frames,
    /// 2.9 ms, how late a sound can start) and, left alone, asks the server for about 10 ms, which a
    /// busy desktop's scheduler outlasts; 20 ms rides that out and keeps the reel tick within 30 ms of
    /// its step.
    static constexpr int kBufferFrames = 256;
    static constexpr int kServerLatencyMs = 20;
    /// How long before its end a sound of a series hands over to the next (playInSeries): the next
    /// piece is then queued behind it while it still plays, so the pieces join without a pause however
    /// late a busy machine wakes the thread that asks for them (up to 20 ms and more at nice 0).
    static constexpr std::chrono::milliseconds kSeriesLead{40};

    /// Starts SDL's audio driver on the worker; the device itself is opened by the first sound.
    /// Without a usable driver or device it falls back to SDL's silent "dummy" driver, saying so in
    /// one line on standard error, so sounds still take their time.
    explicit SdlSoundOutput(std::chrono::milliseconds idleGrace = kIdleGrace,
                            std::chrono::milliseconds readyWait = kReadyWait, int bufferFrames = kBufferFrames,
                            std::chrono::milliseconds seriesLead = kSeriesLead);
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void open(const QString &path) override;
    void play(bool wait) override;
    void playInSeries() override;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...); empty when not even dummy started.
    /// Waits (up to 10 s) for the worker to have started it.
    QString driverName() const;
    /// The device's format, always 16-bit signed samples; sounds are converted to it when loaded.
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    /// Whether an audio device is open now: from a sound's play until one to two graces after the last.
    bool deviceOpen() const;

private:
    struct Sound;
    /// One sound asked for: the device plays its bytes up to its limit, then the next entry's.
    struct Entry {
        const std::uint8_t *data = nullptr;
        std::size_t length = 0;
        std::size_t position = 0;
        std::size_t limit = SIZE_MAX; // bytes heard: cut off by a later sound
        std::chrono::steady_clock::time_point askedAt;
        bool whole = false;            // one of a series: heard to its end whatever comes next
        std::size_t wakeAt = SIZE_MAX; // the position at which its player is woken to ask for the next
        bool waited = false;           // the sound the waiting play waits for
        // Asked for while no device took samples: queued behind the sounds before it rather than
        // replacing them, each heard for as long as it had before the next was asked for.
        bool catchingUp = false;
    };
    enum class Waiting { No, ToTheEnd, InSeries };

public:
    /// The state of the device as the three threads see it. Whether a device is open, whether it is
    /// the driver asked for or SDL's silent stand-in, and whether it was given up on go together: one
    /// state, changed only by next() below. Public for the tests of its transitions.
    enum class State {
        Closed,           ///< no device open: a sound asked for waits in the queue, and the worker opens one
        Open,             ///< the driver asked for takes the queue's samples
        StandIn,          ///< SDL's dummy driver stands in for it: the queue is played unheard, at a device's pace
        Unanswered,       ///< given up on: the open device took no samples for the ready wait; sounds are
                          ///< silent and timed by the clock until it takes samples again
        UnansweredStandIn, ///< given up on while the stand-in was open: silent until a device is opened again
        Silent,           ///< given up on, no device open: sounds are silent and timed by the clock
        Retrying,         ///< given up on, the worker is to try a device again for the sounds to come
        Quitting,         ///< the output goes: nothing more plays, the worker lets the device go and ends
    };
    /// What makes the state change.
    enum class Event {
        Opened,        ///< the worker opened a device on the driver asked for
        OpenedStandIn, ///< the worker opened one on the dummy driver standing in
        NoDevice,      ///< the worker could open no device at all
        LetGo,         ///< the worker closed the device (idle for the grace, or lost)
        GaveUp,        ///< a sound waited for the device longer than the ready wait
        Answered,      ///< the device given up on took samples again
        Wanted,        ///< a sound was asked for while silent with no device open
        Quit,          ///< the output is destroyed
    };
    /// The state after event in state: the one table of the device's transitions.
    static State next(State state, Event event);

private:
    /// The one waited play's progress (sounds are asked for from one thread at a time).
    enum class Wait {
        None,     ///< no play waits
        Sounding, ///< its sound is queued or heard
        Ended,    ///< its sound ended, reached its hand-over point, was dropped as too late or the
                  ///< queue was emptied: the play returns, the clock having the last word
        CutOff,   ///< a later sound or stop cut it off: the play returns at once
    };
    /// The driver the worker started.
    enum class Driver { Down, Own, Dummy };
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
    void sayOnce(const QString &line); // with m_mutex held

    void enter(Event event); // with m_mutex held
    bool sounding() const;   // with m_mutex held: not given up on
    void stop();
    void playOpened(Waiting waiting);
    void endWait(Wait how);  // with m_mutex held
    void settle(bool hadSounds, std::chrono::steady_clock::time_point now); // with m_mutex held
    bool catchingUp() const; // with m_mutex held
    void cutTail(std::chrono::steady_clock::time_point now); // with m_mutex held
    void dropCuttable(std::chrono::steady_clock::time_point now); // with m_mutex held
    void clearQueue(std::chrono::steady_clock::time_point now); // with m_mutex held
    bool answering(std::chrono::steady_clock::time_point now) const; // with m_mutex held
    void giveUp(std::chrono::steady_clock::time_point now); // with m_mutex held
    std::unique_ptr<Sound> decode(const QString &path, int fd, std::int64_t size) const;
    static void audioCallback(void *self, std::uint8_t *stream, int len);
    void fill(std::uint8_t *stream, int len);

    const std::chrono::milliseconds m_idleGrace;
    const std::chrono::milliseconds m_readyWait;
    const int m_bufferFrames;
    const std::chrono::nanoseconds m_seriesLead;
    const int m_rate;
    const int m_channels;
    const std::uint16_t m_format; // SDL_AudioFormat
    const int m_frameBytes;

    std::unordered_map<QString, std::unique_ptr<Sound>, PathHash> m_cache; // UI thread only
    const Sound *m_open = nullptr;                                          // UI thread only

    // The worker's own.
    std::uint32_t m_device = 0; // SDL_AudioDeviceID; 0 while closed
    Driver m_driverUp = Driver::Down;
    bool m_hadSound = false; // a device of the driver asked for has been open once: its loss is "gone"

    // Shared between the UI thread, the worker and SDL's audio thread; guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_toWorker;         // a device is wanted, or the output goes
    mutable std::condition_variable m_toPlayer; // a waited sound is over; the driver is known
    State m_state = State::Closed;
    Wait m_wait = Wait::None;
    // The sounds to play, oldest first. Normally one: a new sound replaces the one playing. Sounds asked
    // for while no device takes samples queue up instead (Entry::catchingUp), and the queue is played
    // through without pauses once the device is there. Apart from the state: it is what plays, not
    // what the device is.
    std::vector<Entry> m_queue; // reserved once: the audio thread never allocates
    std::chrono::steady_clock::time_point m_quietSince; // the queue last became empty
    std::chrono::steady_clock::time_point m_lastPull;   // SDL last asked for samples
    std::chrono::steady_clock::time_point m_silentSince; // the device was last given up on
    // Apart from the state too: what the player has been told, which outlasts the states it was said in
    // (a device lost, then let go and opened again on the stand-in, then back).
    bool m_silenceSaid = false; // the loss of sound has been said; cleared when sound is back
    std::optional<QString> m_driver; // once the worker tried to start it

    std::thread m_worker;
};
