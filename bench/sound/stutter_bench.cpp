// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound on a busy desktop, heard where a player hears it: at the sink of a private PulseAudio server
// (a null sink, recorded from its monitor), while two busy loops hold both cores and a two-job
// compile loop runs beside them. For each setting tried (the device's buffer, and the latency asked
// of the server), the game's SdlSoundOutput and the bare SDL output (bench/support/baresdloutput.h)
// with the same setting play, in turn:
//  - every effect and spoken piece, each waited for: found whole when its samples correlate with its
//    file at 0.95 or more and no hole over 5 ms lies inside it (a stretch of silence in the recording
//    where the file itself sounds);
//  - 40 reel ticks in a running round: from play() to the tick's first sample reaching the sink's
//    monitor (the moment the recorder got it: an upper bound of when the sink rendered it);
//  - three amounts read out piece by piece as the game does: the silence between two pieces.
// paplay plays the same files, ticks and pieces, one process each, as the second floor.
// Before the load starts, paplay plays three files on the idle server: the analysis must find them
// whole, without holes (its self-check).
//
// The server runs as a desktop's does, with realtime scheduling; the recorder runs realtime too, so
// that the load delays neither the sink nor the measurement, only the players. Both are printed.
//
//   build/bench/sound/stutter_bench [setting ...]   setting: FRAMES or FRAMES@MS (MS: the latency
//                                                    asked of the server, PULSE_LATENCY_MSEC)
// With ZANDAVO_BENCH_SMOKE=1: the game's own setting, two sounds, five ticks, one amount of two pieces, no
// load; the self-check plays two sounds.
// STUTTER_NOLOAD=1: no load of its own; STUTTER_LOAD=1: the load even in a smoke run. STUTTER_DUMP=<dir>: the recordings as raw files there.

#include "bench/support/baresdloutput.h"
#include "bench/support/quietgame.h"
#include "bench/support/report.h"
#include "bench/support/sdltap.h"
#include "sound/effects.h"
#include "sound/mediaplayer.h"
#include "sound/numberwords.h"
#include "sound/pulseserver.h"
#include "sound/sdlsoundoutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *Area = "stutter";
constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr double MinCorrelation = 0.95;
constexpr double MaxHoleMs = 5;
constexpr double TickTargetMs = 30;
constexpr double GapTargetMs = 10;
// Louder than this counts as sound when lining a recording up with its file.
constexpr int Audible = 64;
// Where the file's loudest sample within a millisecond either way reaches this (-48 dBFS), the file
// sounds: silence in the recording there is a hole. Quieter stretches are the file's own pauses.
constexpr int FileSounds = 128;
constexpr std::int64_t EnvelopeFrames = Rate / 1000;
// The part of a sound matched when looking for it: from its first audible frame on.
constexpr std::int64_t OpeningFrames = 1024;
// Realtime priorities: the recorder just below the server's sink thread (5, PulseAudio's default).
constexpr int RecorderPriority = 4;

std::int64_t nowNs() { return sdltap::nowNs(); }
std::int64_t msToFrames(double ms) { return std::int64_t(ms * Rate / 1000.0); }

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// ---------------------------------------------------------------------------------------------
// Scheduling, as the kernel has it.

/// "RR 5", "FIFO 4" or "nice -11" for a thread of a process.
QString schedulingOf(qint64 pid, qint64 tid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QByteArray text = stat.readAll();
    // Fields after the command's closing bracket, from the third (state) on.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 39)
        return QStringLiteral("?");
    const int nice = fields[16].toInt(), rtPriority = fields[37].toInt(), policy = fields[38].toInt();
    if (policy == SCHED_RR || policy == SCHED_FIFO)
        return QStringLiteral("%1 %2").arg(policy == SCHED_RR ? QStringLiteral("RR") : QStringLiteral("FIFO")).arg(rtPriority);
    return QStringLiteral("nice %1").arg(nice);
}

/// Every thread of a process as "name: scheduling", the same ones once.
QString threadsOf(qint64 pid)
{
    QStringList seen;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromUtf8(comm.readAll()).trimmed() + QStringLiteral(": ")
            + schedulingOf(pid, tid.toLongLong());
        if (!seen.contains(line))
            seen << line;
    }
    return seen.join(QStringLiteral(", "));
}

bool canBeRealtime()
{
    sched_param param{};
    param.sched_priority = RecorderPriority;
    pthread_t self = pthread_self();
    int policy = 0;
    sched_param before{};
    pthread_getschedparam(self, &policy, &before);
    if (pthread_setschedparam(self, SCHED_RR, &param) != 0)
        return false;
    pthread_setschedparam(self, policy, &before);
    return true;
}

// ---------------------------------------------------------------------------------------------
// A watcher that outlives this process by a moment: whatever way it ends (a crash, a kill, a test
// timeout), the watcher's pipe closes and it kills the server and the load registered with it.

class Guardian {
public:
    Guardian()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            qFatal("pipe: %s", std::strerror(errno));
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            // Only async-signal-safe calls from here on: the parent has threads.
            std::int32_t targets[64];
            int count = 0;
            for (;;) {
                std::int32_t value = 0;
                const ssize_t n = ::read(fds[0], &value, sizeof value);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n != sizeof value)
                    break;
                if (value == 0)
                    count = 0; // everything already ended in order
                else if (count < 64)
                    targets[count++] = value;
            }
            for (int i = 0; i < count; ++i)
                ::kill(targets[i], SIGKILL);
            ::_exit(0);
        }
        ::close(fds[0]);
        m_fd = fds[1];
    }
    ~Guardian()
    {
        release();
        ::close(m_fd);
        ::waitpid(m_pid, nullptr, 0);
    }
    /// A process (pid) or a process group (-pgid) to kill should this process end unexpectedly.
    void watch(std::int32_t target) { (void)!::write(m_fd, &target, sizeof target); }
    /// Everything watched has ended in order.
    void release() { watch(0); }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

Guardian *guardian = nullptr;

// ---------------------------------------------------------------------------------------------
// The sink's monitor, recorded by parec (realtime where allowed) into a pipe that a realtime thread
// reads; each read's end is placed in time by when the read returned.

class Monitor {
public:
    explicit Monitor(bool realtime) : m_realtime(realtime) {}
    void start()
    {
        m_bytes.clear();
        m_marks.clear();
        m_bytes.reserve(std::size_t(Rate) * Channels * 2 * 120);
        m_marks.reserve(200000);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            qFatal("pipe: %s", std::strerror(errno));
        const QByteArray source = QByteArray(PulseServer::kSink) + ".monitor";
        std::vector<QByteArray> args;
        if (m_realtime)
            args = {"chrt", "-r", QByteArray::number(RecorderPriority)};
        for (const char *arg : {"parec", "-d", source.constData(), "--raw", "--format=s16le", "--rate=44100",
                                "--channels=2", "--latency-msec=5"})
            args.emplace_back(arg);
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its own latency, not the one a player under test is given.
        std::vector<char *> env;
        for (char **e = environ; *e; ++e) {
            if (std::strncmp(*e, "PULSE_LATENCY_MSEC=", 19) != 0)
                env.push_back(*e);
        }
        env.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(fds[1], 1);
            ::execvpe(argv[0], argv.data(), env.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        m_thread = std::thread([this] { run(); });
        // Recording once the sink's first block has come: the sounds after this are caught whole.
        for (int i = 0; i < 1000 && frames() == 0; ++i) // a generous deadline for a busy machine
            QThread::msleep(10);
        if (frames() == 0)
            qFatal("the sink's monitor gives nothing (parec)");
    }
    void stop()
    {
        QThread::msleep(300); // what the sink rendered last is still on its way
        ::kill(m_pid, SIGTERM);
        m_thread.join();
        ::close(m_fd);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::int64_t frames() const
    {
        std::lock_guard lock(m_mutex);
        return std::int64_t(m_bytes.size()) / (2 * Channels);
    }
    /// The recording as samples, once stopped.
    std::vector<qint16> samples() const
    {
        std::vector<qint16> s(m_bytes.size() / 2 / Channels * Channels);
        std::memcpy(s.data(), m_bytes.data(), s.size() * 2);
        return s;
    }
    /// The first frame the sink rendered at or after ns (no later than that; earlier by the time the
    /// recorder took to get it).
    std::int64_t frameAt(std::int64_t ns) const
    {
        const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), ns,
                                         [](const Mark &m, std::int64_t t) { return m.ns < t; });
        if (it == m_marks.end())
            return m_marks.empty() ? 0 : m_marks.back().endFrame;
        return std::max<std::int64_t>(0, it->endFrame - (it->ns - ns) * Rate / 1'000'000'000);
    }
    /// When the recorder had frame: no earlier than the sink rendered it; -1 past the recording.
    std::int64_t timeOf(std::int64_t frame) const
    {
        const auto it = std::upper_bound(m_marks.begin(), m_marks.end(), frame,
                                         [](std::int64_t f, const Mark &m) { return f < m.endFrame; });
        return it == m_marks.end() ? -1 : it->ns;
    }

private:
    struct Mark {
        std::int64_t endFrame;
        std::int64_t ns;
    };
    void run()
    {
        if (m_realtime) {
            sched_param param{};
            param.sched_priority = RecorderPriority;
            pthread_setschedparam(pthread_self(), SCHED_RR, &param);
        }
        std::vector<char> block(64 * 1024);
        for (;;) {
            const ssize_t n = ::read(m_fd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            const std::int64_t at = nowNs();
            std::lock_guard lock(m_mutex);
            m_bytes.insert(m_bytes.end(), block.data(), block.data() + n);
            m_marks.push_back({std::int64_t(m_bytes.size()) / (2 * Channels), at});
        }
    }
    const bool m_realtime;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<char> m_bytes;
    std::vector<Mark> m_marks;
};

// ---------------------------------------------------------------------------------------------
// What the machine itself gives a thread that wakes every millisecond: one realtime (as the server's
// sink thread and the recorder run) and one at nice -20 (as SDL runs its audio thread). A stall is a
// wake-up more than 10 ms late; no sound output can do better than the thread that feeds it.

class Probe {
public:
    struct Figures {
        double longestMs = 0;
        int stalls = 0;
    };
    explicit Probe(bool realtime)
    {
        m_threads.emplace_back([this, realtime] {
            if (realtime) {
                sched_param param{};
                param.sched_priority = RecorderPriority;
                pthread_setschedparam(pthread_self(), SCHED_RR, &param);
            }
            run(m_realtime);
        });
        m_threads.emplace_back([this] {
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), -20);
            run(m_nice);
        });
    }
    ~Probe() { stop(); }
    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads) {
            if (t.joinable())
                t.join();
        }
    }
    Figures realtime() const { return m_realtime; }
    Figures nice() const { return m_nice; }

private:
    void run(Figures &f)
    {
        while (!m_stop) {
            const std::int64_t due = nowNs() + 1'000'000;
            timespec until{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            const double lateMs = double(nowNs() - due) / 1e6;
            f.longestMs = std::max(f.longestMs, lateMs);
            f.stalls += lateMs > 10;
        }
    }
    std::atomic<bool> m_stop{false};
    Figures m_realtime, m_nice;
    std::vector<std::thread> m_threads;
};

// ---------------------------------------------------------------------------------------------
// The load: two busy loops and two compile jobs over and over, each in a process group of its own so
// that its compiler goes with it, and each gone with this process however it ends.

class Load {
public:
    explicit Load(const QString &folder)
    {
        const QString source = folder + QStringLiteral("/heavy.cpp");
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(source));
        file.write("#include <regex>\n#include <map>\n#include <string>\n#include <sstream>\n#include <iostream>\n"
                   "int main() { std::map<std::string, std::regex> m; m[\"a\"] = std::regex(\"[a-z]+\");\n"
                   "std::ostringstream o; o << m.size(); std::cout << o.str(); }\n");
        file.close();
        const QString compile = QStringLiteral("while :; do c++ -std=c++20 -O2 -c %1 -o /dev/null; done").arg(source);
        for (const QString &loop : {QStringLiteral("while :; do :; done"), QStringLiteral("while :; do :; done"),
                                    compile, compile})
            start(loop);
        QThread::sleep(3); // the compilers under way
    }
    ~Load()
    {
        for (pid_t group : m_groups)
            ::kill(-group, SIGKILL);
        for (auto &p : m_processes)
            p->waitForFinished(5000);
    }

private:
    void start(const QString &loop)
    {
        auto process = std::make_unique<QProcess>();
        process->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        process->setProgram(QStringLiteral("sh"));
        process->setArguments({QStringLiteral("-c"), loop});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted())
            qFatal("cannot start the load");
        m_groups.push_back(pid_t(process->processId()));
        guardian->watch(-std::int32_t(process->processId()));
        m_processes.push_back(std::move(process));
    }
    std::vector<pid_t> m_groups;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// ---------------------------------------------------------------------------------------------
// What is played, and by whom.

/// The device's buffer and the latency asked of the server through PULSE_LATENCY_MSEC (0: SDL's own;
/// SDL 2.26 mixes half a buffer at a time and asks for two buffers of latency).
struct Setting {
    int frames = SdlSoundOutput::kBufferFrames;
    int latencyMs = SdlSoundOutput::kServerLatencyMs;
    QString text() const
    {
        const QString buffer = QStringLiteral("%1 frames (%2 ms)").arg(frames).arg(frames * 1000.0 / Rate, 0, 'f', 1);
        return latencyMs > 0 ? buffer + QStringLiteral(", server latency %1 ms").arg(latencyMs)
                             : buffer + QStringLiteral(", SDL's own server latency");
    }
    QString tag() const { return latencyMs > 0 ? QStringLiteral("%1@%2").arg(frames).arg(latencyMs) : QString::number(frames); }
    bool operator<(const Setting &o) const { return std::pair(frames, latencyMs) < std::pair(o.frames, o.latencyMs); }
    bool operator==(const Setting &o) const { return frames == o.frames && latencyMs == o.latencyMs; }
};

struct Player {
    QString name;
    std::function<std::unique_ptr<SoundOutput>()> make; // empty: paplay
};

class Playing {
public:
    explicit Playing(const Player &player) : m_output(player.make ? player.make() : nullptr), m_media(m_output.get()) {}
    /// Returns when the sound has ended (waited), or at once; a spoken piece as the game plays it, in
    /// series with the next (on an output that cannot join sounds, waited for to its end).
    void play(const QString &path, bool wait, bool inSeries = false)
    {
        if (m_output) {
            m_media.FileName = path;
            m_media.Open();
            m_media.Wait = wait;
            m_media.InSeries = inSeries;
            m_media.Play();
            return;
        }
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("paplay"), {path});
        process->waitForStarted();
        if (wait)
            process->waitForFinished(30000);
        m_paplays.push_back(std::move(process));
    }
    ~Playing()
    {
        for (auto &p : m_paplays)
            p->waitForFinished(30000);
    }

private:
    std::unique_ptr<SoundOutput> m_output;
    MediaPlayer m_media;
    std::vector<std::unique_ptr<QProcess>> m_paplays;
};

// ---------------------------------------------------------------------------------------------
// Finding a file's samples in the recording.

struct Reference {
    QString name;
    std::vector<qint16> samples; // device format
    std::int64_t frames = 0;
    std::int64_t firstAudible = 0;
    std::vector<bool> sounds;   // per frame: the file sounds here (its envelope)
    std::vector<float> opening; // mono, from the first audible frame, mean removed
    double openingNorm = 0;
};

const Reference &referenceOf(const QString &path)
{
    static std::map<QString, Reference> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    const std::vector<std::uint8_t> bytes = sdltap::deviceSamples(path, Rate, Channels);
    Reference r;
    r.name = QFileInfo(path).fileName();
    r.samples.resize(bytes.size() / 2);
    std::memcpy(r.samples.data(), bytes.data(), r.samples.size() * 2);
    r.frames = std::int64_t(r.samples.size()) / Channels;
    const auto loudness = [&](std::int64_t f) {
        return std::max(std::abs(int(r.samples[std::size_t(f * Channels)])), std::abs(int(r.samples[std::size_t(f * Channels + 1)])));
    };
    while (r.firstAudible < r.frames && loudness(r.firstAudible) < Audible)
        ++r.firstAudible;
    // The envelope: the loudest sample within a millisecond either way.
    r.sounds.assign(std::size_t(r.frames), false);
    std::int64_t lastLoud = -EnvelopeFrames - 1;
    std::vector<std::int64_t> nextLoud(std::size_t(r.frames) + 1, r.frames + EnvelopeFrames + 1);
    for (std::int64_t f = r.frames - 1; f >= 0; --f)
        nextLoud[std::size_t(f)] = loudness(f) >= FileSounds ? f : nextLoud[std::size_t(f) + 1];
    for (std::int64_t f = 0; f < r.frames; ++f) {
        if (loudness(f) >= FileSounds)
            lastLoud = f;
        r.sounds[std::size_t(f)] = f - lastLoud <= EnvelopeFrames || nextLoud[std::size_t(f)] - f <= EnvelopeFrames;
    }
    const std::int64_t n = std::min(OpeningFrames, r.frames - r.firstAudible);
    double mean = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t s = std::size_t((r.firstAudible + i) * Channels);
        r.opening.push_back(float(r.samples[s]) + float(r.samples[s + 1]));
        mean += r.opening.back();
    }
    mean /= double(std::max<std::int64_t>(n, 1));
    for (float &v : r.opening) {
        v -= float(mean);
        r.openingNorm += double(v) * v;
    }
    r.openingNorm = std::sqrt(r.openingNorm);
    return cache.emplace(path, std::move(r)).first->second;
}

/// A recording, with what finding sounds in it quickly takes.
class Recording {
public:
    explicit Recording(std::vector<qint16> samples) : m_samples(std::move(samples))
    {
        const std::size_t frames = m_samples.size() / Channels;
        m_mono.resize(frames);
        m_sum.assign(frames + 1, 0);
        m_sumSquares.assign(frames + 1, 0);
        for (std::size_t f = 0; f < frames; ++f) {
            m_mono[f] = float(m_samples[f * Channels]) + float(m_samples[f * Channels + 1]);
            m_sum[f + 1] = m_sum[f] + m_mono[f];
            m_sumSquares[f + 1] = m_sumSquares[f] + double(m_mono[f]) * m_mono[f];
        }
    }
    std::int64_t frames() const { return std::int64_t(m_mono.size()); }
    const std::vector<qint16> &samples() const { return m_samples; }

    /// The correlation of the file's opening with the recording, the file starting at frame start.
    double openingAt(const Reference &ref, std::int64_t start) const
    {
        const std::int64_t at = start + ref.firstAudible, n = std::int64_t(ref.opening.size());
        if (n == 0 || at < 0 || at + n > frames() || ref.openingNorm <= 0)
            return 0;
        double cross = 0;
        const float *y = m_mono.data() + at;
        for (std::int64_t i = 0; i < n; ++i)
            cross += double(ref.opening[std::size_t(i)]) * y[i];
        const double sum = m_sum[std::size_t(at + n)] - m_sum[std::size_t(at)];
        const double energy = m_sumSquares[std::size_t(at + n)] - m_sumSquares[std::size_t(at)] - sum * sum / double(n);
        return energy > 0 ? cross / (ref.openingNorm * std::sqrt(energy)) : 0;
    }

    /// The whole file against the recording from frame start, both channels.
    double correlationAt(const Reference &ref, std::int64_t start) const
    {
        const std::int64_t n = ref.frames * Channels;
        if (start < 0 || (start + ref.frames) * Channels > std::int64_t(m_samples.size()) || n == 0)
            return 0;
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const double x = ref.samples[std::size_t(i)], y = m_samples[std::size_t(start * Channels + i)];
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        const double cov = sxy - sx * sy / double(n), vx = sxx - sx * sx / double(n), vy = syy - sy * sy / double(n);
        return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
    }

    /// The longest run of silence in the recording where the file sounds, in frames: a dropout, not one
    /// of the file's own pauses.
    std::int64_t longestHole(const Reference &ref, std::int64_t start) const
    {
        std::int64_t run = 0, longest = 0;
        for (std::int64_t i = 0; i < ref.frames && start + i < frames(); ++i) {
            if (start + i < 0)
                continue;
            const std::size_t r = std::size_t(start + i) * Channels;
            const bool silent = m_samples[r] == 0 && m_samples[r + 1] == 0;
            run = silent && ref.sounds[std::size_t(i)] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

private:
    std::vector<qint16> m_samples;
    std::vector<float> m_mono;
    std::vector<double> m_sum, m_sumSquares;
};

struct Found {
    bool found = false;
    std::int64_t start = 0; // the file's frame 0 in the recording
    double opening = 0;     // how well its opening matched there
    double correlation = 0;
    double holeMs = 0;
    bool whole() const { return found && correlation >= MinCorrelation && holeMs <= MaxHoleMs; }
};

/// The file where its opening matches best, starting between from and to.
Found locate(const Recording &rec, const Reference &ref, std::int64_t from, std::int64_t to)
{
    Found f;
    from = std::max<std::int64_t>(from, -ref.firstAudible);
    to = std::min(to, rec.frames() - ref.firstAudible - std::int64_t(ref.opening.size()));
    double best = 0;
    for (std::int64_t s = from; s <= to; ++s) {
        const double c = rec.openingAt(ref, s);
        if (c > best) {
            best = c;
            f.start = s;
        }
    }
    // Below this the opening is not there at all: whatever is, is something else.
    if (best < 0.5)
        return f;
    f.found = true;
    f.opening = best;
    // An opening that repeats itself (a buzz, a click train) matches a period off as well: the whole
    // file settles its place within 5 ms.
    const std::int64_t matched = f.start;
    f.correlation = -2;
    for (std::int64_t s = matched - msToFrames(5); s <= matched + msToFrames(5); ++s) {
        const double c = rec.correlationAt(ref, s);
        if (c > f.correlation) {
            f.correlation = c;
            f.start = s;
        }
    }
    f.holeMs = double(rec.longestHole(ref, f.start)) * 1000.0 / Rate;
    return f;
}

// ---------------------------------------------------------------------------------------------

struct Plan {
    QStringList files;
    int ticks = 40;
    std::vector<qint64> amounts;
};

Plan plan()
{
    Plan p;
    const QStringList effectsPlayed = bench::smoke()
        ? QStringList{effects::ReelTick}
        : QStringList{effects::ReelTick, effects::PlayAgain, effects::Goodbye, effects::StakeAccepted,
                      effects::GameOverQuit, effects::Evaluation1, effects::Evaluation2, effects::Champion};
    for (const QString &effect : effectsPlayed)
        p.files << MediaPlayer::localPath(effect);
    const std::vector<const char *> words = bench::smoke()
        ? std::vector<const char *>{"ty"}
        : std::vector<const char *>{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                    "eleven", "twelve", "thir", "fif", "teen", "twen", "ty", "hundred", "thousand",
                                    "nothing", "million"};
    for (const char *word : words)
        p.files << MediaPlayer::localPath(wordFile(QString::fromLatin1(word)));
    p.ticks = bench::sized(40, 5);
    p.amounts = bench::smoke() ? std::vector<qint64>{50} : std::vector<qint64>{12345678, 250, 1013};
    return p;
}

QStringList piecesOf(qint64 amount)
{
    QStringList paths;
    NumberSpeaker([&](const QString &word) { paths << MediaPlayer::localPath(wordFile(word)); }).sprechen(amount);
    return paths;
}

struct Figures {
    int whole = 0, sounds = 0;
    double worstCorrelation = 1, longestHoleMs = 0;
    QStringList broken;
    int ticks = 0, ticksFound = 0, ticksWhole = 0;
    std::vector<double> tickMs;
    std::vector<double> gapMs;
    QString threads; // the player's own threads while it played
    double longestCallbackGapMs = NAN; // SDL's calls for samples, the longest time between two
    QString latency;                   // the stream's latencies as the server gives them
    Probe::Figures realtimeProbe, niceProbe;
};

/// "buffer 17.4 ms, sink 5.8 ms" for the stream playing now, from `pactl list sink-inputs`.
QString streamLatency()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return {};
    QStringList found;
    for (const QString &line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1String("Buffer Latency:")) || text.startsWith(QLatin1String("Sink Latency:"))) {
            const double us = text.section(QLatin1Char(' '), 2, 2).toDouble();
            found << QStringLiteral("%1 %2 ms").arg(text.section(QLatin1Char(' '), 0, 0).toLower()).arg(us / 1000, 0, 'f', 1);
        }
    }
    return found.join(QStringLiteral(", "));
}

struct Timeline {
    std::vector<std::int64_t> fileAt, tickAt, pieceAt;
};

/// Where a sound found goes wrong: each 50 ms of the file against the recording, best within 5 ms.
void explain(const Recording &rec, const Reference &ref, const Found &found)
{
    std::printf("    %s at frame %lld: opening %.3f, r %.3f, hole %.1f ms; by 50 ms (shift ms:r):", qPrintable(ref.name),
                static_cast<long long>(found.start), found.opening, found.correlation, found.holeMs);
    const std::int64_t piece = msToFrames(50);
    for (std::int64_t from = 0; from + piece <= ref.frames; from += piece) {
        Reference part;
        part.samples.assign(ref.samples.begin() + from * Channels, ref.samples.begin() + (from + piece) * Channels);
        part.frames = piece;
        double best = -2;
        std::int64_t shift = 0;
        for (std::int64_t d = -msToFrames(5); d <= msToFrames(5); ++d) {
            const double c = rec.correlationAt(part, found.start + from + d);
            if (c > best) {
                best = c;
                shift = d;
            }
        }
        std::printf(" %.1f:%.2f", double(shift) * 1000.0 / Rate, best);
    }
    std::printf("\n");
}

/// Sounds asked for at the given moments, each looked for between that moment and the next's.
void judgeFiles(const Recording &rec, const Monitor &monitor, const QStringList &files,
                const std::vector<std::int64_t> &askedAt, std::int64_t end, Figures &f)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Reference &ref = referenceOf(files[i]);
        // Not before it was asked for; and the next one was asked for only after it had ended.
        const std::int64_t from = monitor.frameAt(askedAt[std::size_t(i)]);
        const std::int64_t to = i + 1 < files.size() ? monitor.frameAt(askedAt[std::size_t(i) + 1]) : end;
        // Started within a second of being asked for, or not at all.
        const Found found = locate(rec, ref, from, std::clamp(to, from, from + Rate));
        ++f.sounds;
        if (qEnvironmentVariableIsSet("STUTTER_VERBOSE"))
            explain(rec, ref, found);
        f.whole += found.whole();
        f.worstCorrelation = std::min(f.worstCorrelation, found.correlation);
        f.longestHoleMs = std::max(f.longestHoleMs, found.holeMs);
        if (!found.whole())
            f.broken << (found.found ? QStringLiteral("%1 (r %2, hole %3 ms)")
                                           .arg(ref.name)
                                           .arg(found.correlation, 0, 'f', 3)
                                           .arg(found.holeMs, 0, 'f', 1)
                                     : QStringLiteral("%1 (not found)").arg(ref.name));
    }
}

/// Every tick heard, each paired with the last step asked for before it reached the sink: a tick lost
/// or broken up leaves its step without a tick and does not shift the pairs after it.
void judgeTicks(const Recording &rec, const Monitor &monitor, const QString &tick,
                const std::vector<std::int64_t> &tickAt, Figures &f)
{
    const Reference &ref = referenceOf(tick);
    std::vector<std::int64_t> stepFrames;
    for (std::int64_t at : tickAt)
        stepFrames.push_back(monitor.frameAt(at));
    f.ticks = int(tickAt.size());
    const std::int64_t from = stepFrames.front(), to = std::min(rec.frames(), stepFrames.back() + Rate / 2);
    std::vector<bool> paired(tickAt.size(), false);
    for (std::int64_t s = from; s <= to; ++s) {
        if (rec.openingAt(ref, s) < 0.8)
            continue;
        // The best match within the next 10 ms is the tick's place.
        std::int64_t bestAt = s;
        double best = 0;
        for (std::int64_t t = s; t <= s + msToFrames(10); ++t) {
            const double c = rec.openingAt(ref, t);
            if (c > best) {
                best = c;
                bestAt = t;
            }
        }
        s = bestAt + ref.frames / 2; // the next one starts after this one
        const auto step = std::upper_bound(stepFrames.begin(), stepFrames.end(), bestAt) - stepFrames.begin() - 1;
        if (step < 0 || paired[std::size_t(step)])
            continue;
        paired[std::size_t(step)] = true;
        ++f.ticksFound;
        const std::int64_t heardAt = monitor.timeOf(bestAt);
        if (heardAt >= 0)
            f.tickMs.push_back(double(heardAt - tickAt[std::size_t(step)]) / 1e6);
        const bool whole = rec.correlationAt(ref, bestAt) >= MinCorrelation
            && double(rec.longestHole(ref, bestAt)) * 1000.0 / Rate <= MaxHoleMs;
        f.ticksWhole += whole;
    }
}

/// The silence between the pieces of each amount: each piece looked for from the end of the one before.
void judgePieces(const Recording &rec, const Monitor &monitor, const std::vector<qint64> &amounts,
                 const std::vector<std::int64_t> &pieceAt, std::int64_t end, Figures &f)
{
    std::size_t index = 0;
    for (qint64 amount : amounts) {
        std::int64_t previousEnd = -1;
        for (const QString &piece : piecesOf(amount)) {
            const Reference &ref = referenceOf(piece);
            const std::int64_t asked = monitor.frameAt(pieceAt[index]);
            const std::int64_t from = std::max(asked, previousEnd);
            const std::int64_t to = index + 1 < pieceAt.size() ? monitor.frameAt(pieceAt[index + 1]) : end;
            ++index;
            const Found found = locate(rec, ref, from, std::max(from + msToFrames(50), to));
            if (!found.found) {
                previousEnd = -1; // the next gap is not measurable
                continue;
            }
            if (previousEnd >= 0)
                f.gapMs.push_back(double(found.start - previousEnd) * 1000.0 / Rate);
            previousEnd = found.start + ref.frames;
        }
    }
}

Figures measure(const Player &player, const Plan &p, bool realtimeRecorder)
{
    Figures f;
    Monitor monitor(realtimeRecorder);
    Timeline t;
    const QString tick = MediaPlayer::localPath(effects::ReelTick);
    monitor.start();
    Probe probe(realtimeRecorder);
    {
        Playing playing(player);
        for (const QString &file : p.files) {
            t.fileAt.push_back(nowNs());
            playing.play(file, true);
            QThread::msleep(120);
        }
        // A running round: the first tick opens the device, the measured ones follow.
        playing.play(tick, false);
        QThread::msleep(100);
        for (int i = 0; i < p.ticks; ++i) {
            t.tickAt.push_back(nowNs());
            playing.play(tick, false);
            if (i == p.ticks / 2) {
                f.threads = threadsOf(QCoreApplication::applicationPid());
                f.latency = streamLatency();
            }
            QThread::usleep(60000 + (i * 3700) % 23000); // the tick is 50 ms: it ends before the next
        }
        QThread::msleep(200);
        for (qint64 amount : p.amounts) {
            for (const QString &piece : piecesOf(amount)) {
                t.pieceAt.push_back(nowNs());
                playing.play(piece, true, true);
            }
            QThread::msleep(300);
        }
    }
    probe.stop();
    f.realtimeProbe = probe.realtime();
    f.niceProbe = probe.nice();
    monitor.stop();
    // Whether SDL's audio thread itself was late: the longest time between two of its calls.
    for (sdltap::Session session = sdltap::takeLast(); session.valid; session = sdltap::takeLast()) {
        for (std::size_t i = 1; i < session.buffers.size(); ++i) {
            const double gap = double(session.buffers[i].atNs - session.buffers[i - 1].atNs) / 1e6;
            if (!(gap <= f.longestCallbackGapMs))
                f.longestCallbackGapMs = gap;
        }
    }
    const Recording rec(monitor.samples());
    if (!qEnvironmentVariableIsEmpty("STUTTER_DUMP")) {
        QFile dump(qEnvironmentVariable("STUTTER_DUMP") + QLatin1Char('/') + player.name + QStringLiteral(".raw"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(reinterpret_cast<const char *>(rec.samples().data()), qint64(rec.samples().size()) * 2);
    }
    judgeFiles(rec, monitor, p.files, t.fileAt, monitor.frameAt(t.tickAt.front()), f);
    judgeTicks(rec, monitor, tick, t.tickAt, f);
    judgePieces(rec, monitor, p.amounts, t.pieceAt, rec.frames(), f);
    return f;
}

void print(const QString &who, const Figures &f)
{
    const bench::Stats t = bench::stats(f.tickMs), g = bench::stats(f.gapMs);
    std::printf("  %-24s whole %2d of %d (worst r %.3f, longest hole %.1f ms)", qPrintable(who), f.whole, f.sounds,
                f.worstCorrelation, f.longestHoleMs);
    if (f.ticks > 0)
        std::printf("; ticks found %d of %d, whole %d, play() to sink median %.1f / p90 %.1f / max %.1f ms; pieces "
                    "apart median %.1f / max %.1f ms",
                    f.ticksFound, f.ticks, f.ticksWhole, t.median, t.p90, t.max, g.median, g.max);
    std::printf("\n");
    if (!f.broken.isEmpty())
        std::printf("    not whole: %s\n", qPrintable(f.broken.join(QStringLiteral(", "))));
    if (!f.threads.isEmpty())
        std::printf("    threads while playing: %s; stream: %s; longest time between two calls for samples %.1f ms\n",
                    qPrintable(f.threads), qPrintable(f.latency), f.longestCallbackGapMs);
    std::printf("    the machine meanwhile: a realtime thread woke up to %.1f ms late (%d times over 10 ms), a nice -20 "
                "thread up to %.1f ms (%d times)\n",
                f.realtimeProbe.longestMs, f.realtimeProbe.stalls, f.niceProbe.longestMs, f.niceProbe.stalls);
}

/// paplay of a few files on the idle server, through the same analysis: nothing may be broken.
Figures selfCheck(bool realtimeRecorder)
{
    Figures f;
    Monitor monitor(realtimeRecorder);
    QStringList files = {MediaPlayer::localPath(effects::ReelTick), MediaPlayer::localPath(wordFile(QStringLiteral("hundred"))),
                         MediaPlayer::localPath(effects::PlayAgain)};
    if (bench::smoke())
        files.removeLast();
    std::vector<std::int64_t> askedAt;
    monitor.start();
    Probe probe(realtimeRecorder);
    {
        Playing playing({QStringLiteral("paplay"), {}});
        for (const QString &file : files) {
            askedAt.push_back(nowNs());
            playing.play(file, true);
            QThread::msleep(120);
        }
    }
    probe.stop();
    f.realtimeProbe = probe.realtime();
    f.niceProbe = probe.nice();
    monitor.stop();
    const Recording rec(monitor.samples());
    judgeFiles(rec, monitor, files, askedAt, rec.frames(), f);
    return f;
}

void unsetLatency() { qunsetenv("PULSE_LATENCY_MSEC"); }

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QCoreApplication app(argc, argv);
    std::vector<Setting> settings;
    for (int i = 1; i < argc; ++i) {
        const QList<QByteArray> parts = QByteArray(argv[i]).split('@');
        Setting s;
        s.frames = parts[0].toInt();
        s.latencyMs = parts.size() > 1 ? parts[1].toInt() : 0;
        if (s.frames <= 0 || s.latencyMs < 0)
            qFatal("a setting is FRAMES or FRAMES@MS, not %s", argv[i]);
        settings.push_back(s);
    }
    const Setting chosen;
    if (settings.empty())
        settings = bench::smoke() ? std::vector<Setting>{chosen} : std::vector<Setting>{{512, 0}, chosen};
    std::sort(settings.begin(), settings.end());
    settings.erase(std::unique(settings.begin(), settings.end()), settings.end());
    if (!PulseServer::available()) {
        std::printf("stutter_bench: pulseaudio and pulseaudio-utils are not installed; nothing measured\n");
        return bench::smoke() ? 77 : 0; // the test command's smoke run is skipped
    }
    Guardian watcher;
    guardian = &watcher;
    bench::WorkDir work;
    // The players' own latency, not one left in the environment.
    unsetLatency();
    PulseServer server;
    if (!server.start())
        qFatal("cannot start a private PulseAudio server: %s", qPrintable(server.error()));
    watcher.watch(std::int32_t(server.processId()));
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    sdltap::configure(false, 120); // the calls' times only matter, but they come with the samples
    const bool realtime = canBeRealtime();
    // Something listening to the sink all along, as a sound card takes samples.
    QProcess listener;
    listener.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    listener.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(PulseServer::kSink),
                                             QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                                             QStringLiteral("/dev/null")});
    listener.waitForStarted();
    // Rendering at the listener's pace from now on, not once the sink's long idle sleep ends.
    PulseServer::wakeSinkForListener();
    std::printf("server: %s\n", qPrintable(threadsOf(server.processId())));
    std::printf("recorder: %s\n", realtime ? "parec and its reader realtime (RR 4)"
                                           : "not realtime (no permission): its times are later under load");
    const Plan p = plan();
    std::printf("plan: %lld sounds waited for, %d ticks, %zu amounts read out\n", static_cast<long long>(p.files.size()),
                p.ticks, p.amounts.size());

    const Figures check = selfCheck(realtime);
    print(QStringLiteral("self-check: paplay, idle"), check);
    bench::result(Area, "self-check: paplay on the idle server, sounds found whole", check.whole, NAN, "sounds", 0,
                  "all " + std::to_string(check.sounds), check.whole == check.sounds);
    // A stream that joins the sink loses its first millisecond or two at the monitor (the sink rewinds
    // to mix it in at once, after the monitor has had those frames): less than a hole.
    bench::result(Area, "self-check: paplay on the idle server, longest hole", check.longestHoleMs, NAN, "ms", 1,
                  "<= 5 ms", check.longestHoleMs <= MaxHoleMs);
    if (!bench::smoke() && (check.whole < check.sounds || check.longestHoleMs > MaxHoleMs))
        std::printf("!! the analysis finds paplay on an idle server broken: the figures below are not to be trusted\n");

    QTemporaryDir loadDir;
    const bool loaded = qEnvironmentVariableIsSet("STUTTER_LOAD") || (!bench::smoke() && qEnvironmentVariableIsEmpty("STUTTER_NOLOAD"));
    std::printf("load: %s; load average before %s\n",
                loaded ? "two busy loops and a two-job compile loop" : "none of its own", qPrintable(loadAverage()));
    std::unique_ptr<Load> load;
    if (loaded)
        load = std::make_unique<Load>(loadDir.path());

    std::map<Setting, Figures> game, bare;
    for (const Setting &setting : settings) {
        std::printf("%s (load average %s)\n", qPrintable(setting.text()), qPrintable(loadAverage()));
        // Set for the game too, empty for SDL's own: the game sets its own only where nobody has.
        qputenv("PULSE_LATENCY_MSEC", setting.latencyMs > 0 ? QByteArray::number(setting.latencyMs) : QByteArray());
        game[setting] = measure({QStringLiteral("game-") + setting.tag(), [setting] {
                                     auto output = std::make_unique<SdlSoundOutput>(
                                         SdlSoundOutput::kIdleGrace, SdlSoundOutput::kReadyWait, setting.frames);
                                     // As in the game, whose driver starts once the window has painted,
                                     // long before the first sound.
                                     output->driverName();
                                     return output;
                                 }},
                                p, realtime);
        print(QStringLiteral("game (SdlSoundOutput)"), game[setting]);
        unsetLatency();
        if (setting.latencyMs > 0)
            qputenv("PULSE_LATENCY_MSEC", QByteArray::number(setting.latencyMs));
        bare[setting] = measure({QStringLiteral("bare-") + setting.tag(),
                                 [setting] { return std::make_unique<BareSdlOutput>(setting.frames); }},
                                p, realtime);
        unsetLatency();
        print(QStringLiteral("bare SDL output"), bare[setting]);
    }
    std::printf("paplay, one process a sound (load average %s)\n", qPrintable(loadAverage()));
    const Figures paplay = measure({QStringLiteral("paplay"), {}}, p, realtime);
    print(QStringLiteral("paplay"), paplay);
    std::printf("load average after %s\n", qPrintable(loadAverage()));
    load.reset();
    listener.kill();
    listener.waitForFinished();

    // The figures of the game's own setting against both floors.
    if (!game.count(chosen))
        return 0;
    const Figures &g = game[chosen], &b = bare[chosen];
    const std::string at = " (" + chosen.text().toStdString() + (loaded ? ", under load)" : ", no load of its own)");
    bench::result(Area, "effects and spoken pieces found whole" + at + " (floor: bare SDL output)", g.whole, b.whole,
                  "sounds", 0, "all " + std::to_string(g.sounds), g.whole == g.sounds);
    bench::note(Area, "effects and spoken pieces found whole" + at + " (floor: paplay)", g.whole, paplay.whole, "sounds", 0);
    bench::note(Area, "worst correlation with its file" + at + " (floor: bare SDL output)", g.worstCorrelation,
                b.worstCorrelation, "", 3);
    bench::note(Area, "worst correlation with its file" + at + " (floor: paplay)", g.worstCorrelation,
                paplay.worstCorrelation, "", 3);
    bench::result(Area, "longest hole inside a sound" + at + " (floor: bare SDL output)", g.longestHoleMs,
                  b.longestHoleMs, "ms", 1, "<= 5 ms", g.longestHoleMs <= MaxHoleMs);
    bench::note(Area, "longest hole inside a sound" + at + " (floor: paplay)", g.longestHoleMs, paplay.longestHoleMs,
                "ms", 1);
    bench::result(Area, "reel ticks heard whole" + at + " (floor: bare SDL output)", g.ticksWhole, b.ticksWhole,
                  "ticks", 0, "all " + std::to_string(g.ticks), g.ticksWhole == g.ticks);
    const double tg = bench::stats(g.tickMs).max, tb = bench::stats(b.tickMs).max, tp = bench::stats(paplay.tickMs).max;
    bench::result(Area, "reel tick, play() to the sink, max" + at + " (floor: bare SDL output)", tg, tb, "ms", 1,
                  "<= 30 ms", g.ticksFound == g.ticks && tg <= TickTargetMs);
    bench::note(Area, "reel tick, play() to the sink, max" + at + " (floor: paplay, from its start)", tg, tp, "ms", 1);
    const double gg = bench::stats(g.gapMs).max, gb = bench::stats(b.gapMs).max, gp = bench::stats(paplay.gapMs).max;
    bench::result(Area, "silence between spoken pieces at the sink, max" + at + " (floor: bare SDL output)", gg, gb, "ms",
                  1, "<= 10 ms", gg <= GapTargetMs);
    bench::note(Area, "silence between spoken pieces at the sink, max" + at + " (floor: paplay, one process a piece)", gg,
                gp, "ms", 1);
    server.stop();
    watcher.release();
    return 0;
}
