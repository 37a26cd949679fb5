// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound on a busy desktop, heard where a player hears it: at the sink of a private PulseAudio server
// (a null sink, recorded from its monitor), while two busy loops hold both cores and a two-job
// compile loop runs beside them. For each buffer size tried, the game's SdlSoundOutput and the bare
// SDL output (bench/support/baresdloutput.h) with the same buffer play, in turn:
//  - every effect and spoken piece, each waited for: found whole when its samples correlate with its
//    file at 0.95 or more and no hole over 5 ms lies inside it;
//  - 40 reel ticks in a running round: from play() to the tick's first sample reaching the sink's
//    monitor (the return of the read that delivered it: an upper bound of when the sink rendered it);
//  - three amounts read out piece by piece as the game does: the silence between two pieces.
// paplay plays the same files, ticks and pieces, one process each, as the second floor.
// Prints figures only; the choice of the buffer is made from them (docs/performance.md).
//
//   build/bench/sound/stutter_bench [buffer frames ...]     (default: 256 512 1024)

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
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr const char *Area = "stutter";
constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr double MinCorrelation = 0.95;
constexpr double MaxHoleMs = 5;
constexpr double TickTargetMs = 30;
constexpr double GapTargetMs = 10;
constexpr int Ticks = 40;
const std::vector<qint64> Amounts = {12345678, 250, 1013};
// Louder than this counts as sound when lining a recording up with its file.
constexpr int Audible = 64;

std::int64_t nowNs() { return sdltap::nowNs(); }

// ---------------------------------------------------------------------------------------------
// The sink's monitor, read in 256-frame blocks; each block's end is placed in time by when the read
// returned.

class Monitor {
public:
    void start()
    {
        pa_sample_spec format{PA_SAMPLE_S16LE, Rate, Channels};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = 256 * 4;
        int error = 0;
        const QByteArray source = QByteArray(PulseServer::kSink) + ".monitor";
        m_pa = pa_simple_new(nullptr, "stutter_bench", PA_STREAM_RECORD, source.constData(), "monitor", &format,
                             nullptr, &attr, &error);
        if (!m_pa)
            qFatal("cannot record the sink: %s", pa_strerror(error));
        m_samples.clear();
        m_marks.clear();
        m_samples.reserve(std::size_t(Rate) * Channels * 120);
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        QThread::msleep(300); // what the sink rendered last is still on its way
        m_stop = true;
        m_thread.join();
        pa_simple_free(m_pa);
        m_pa = nullptr;
    }
    const std::vector<qint16> &samples() const { return m_samples; }
    std::int64_t frames() const { return std::int64_t(m_samples.size()) / Channels; }
    /// The first frame the sink rendered at or after ns.
    std::int64_t frameAt(std::int64_t ns) const
    {
        for (const Mark &m : m_marks) {
            if (m.ns >= ns)
                return std::max<std::int64_t>(0, m.endFrame - (m.ns - ns) * Rate / 1'000'000'000);
        }
        return frames();
    }
    /// When the sink rendered frame; -1 past the recording.
    std::int64_t timeOf(std::int64_t frame) const
    {
        for (const Mark &m : m_marks) {
            if (m.endFrame > frame)
                return m.ns - (m.endFrame - frame) * 1'000'000'000 / Rate;
        }
        return -1;
    }

private:
    struct Mark {
        std::int64_t endFrame;
        std::int64_t ns;
    };
    void run()
    {
        std::vector<qint16> block(256 * Channels);
        int error = 0;
        while (!m_stop) {
            if (pa_simple_read(m_pa, block.data(), block.size() * 2, &error) < 0)
                qFatal("reading the monitor: %s", pa_strerror(error));
            // The read's return: no earlier than the sink rendered the block's last frame, so the times
            // below are upper bounds (libpulse's latency figure for a monitor proved no better).
            const std::int64_t at = nowNs();
            m_samples.insert(m_samples.end(), block.begin(), block.end());
            m_marks.push_back({frames(), at});
        }
    }
    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<qint16> m_samples;
    std::vector<Mark> m_marks;
};

// ---------------------------------------------------------------------------------------------
// The load: two busy loops and two compile jobs over and over, each in a process group of its own so
// that its compiler goes with it.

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
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        process->setProgram(QStringLiteral("sh"));
        process->setArguments({QStringLiteral("-c"), loop});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted())
            qFatal("cannot start the load");
        m_groups.push_back(pid_t(process->processId()));
        m_processes.push_back(std::move(process));
    }
    std::vector<pid_t> m_groups;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// ---------------------------------------------------------------------------------------------
// Who plays: a SoundOutput through the game's media player, or paplay, one process a sound.

struct Player {
    QString name;
    std::function<std::unique_ptr<SoundOutput>()> make; // empty: paplay
};

class Playing {
public:
    explicit Playing(const Player &player) : m_output(player.make ? player.make() : nullptr), m_media(m_output.get()) {}
    /// Returns when the sound has ended (waited), or at once.
    void play(const QString &path, bool wait)
    {
        if (m_output) {
            m_media.FileName = path;
            m_media.Open();
            m_media.Wait = wait;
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
    std::vector<qint16> samples; // device format
    std::int64_t frames = 0;
    std::int64_t firstAudible = 0;
};

Reference referenceOf(const QString &path)
{
    static std::map<QString, Reference> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    const std::vector<std::uint8_t> bytes = sdltap::deviceSamples(path, Rate, Channels);
    Reference r;
    r.samples.resize(bytes.size() / 2);
    std::memcpy(r.samples.data(), bytes.data(), r.samples.size() * 2);
    r.frames = std::int64_t(r.samples.size()) / Channels;
    while (r.firstAudible < r.frames && std::abs(r.samples[std::size_t(r.firstAudible) * Channels]) < Audible
           && std::abs(r.samples[std::size_t(r.firstAudible) * Channels + 1]) < Audible)
        ++r.firstAudible;
    cache[path] = r;
    return r;
}

struct Found {
    bool found = false;
    std::int64_t start = 0; // the file's frame 0 in the recording
    double correlation = 0;
    double holeMs = 0; // longest run of silence in the recording where the file sounds
};

double correlationAt(const std::vector<qint16> &rec, const Reference &ref, std::int64_t start)
{
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const std::int64_t n = ref.frames * Channels;
    if (start < 0 || (start + ref.frames) * Channels > std::int64_t(rec.size()))
        return 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = ref.samples[std::size_t(i)], y = rec[std::size_t(start * Channels + i)];
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    const double cov = sxy - sx * sy / double(n), vx = sxx - sx * sx / double(n), vy = syy - sy * sy / double(n);
    return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
}

/// The file's next appearance at or after frame from: first near its first audible frame, then on the
/// best correlation of its opening within 1024 frames either way (a dropout or PulseAudio's resampler
/// for paplay can move what is heard first).
Found find(const Monitor &monitor, const Reference &ref, std::int64_t from)
{
    const std::vector<qint16> &rec = monitor.samples();
    const std::int64_t frames = monitor.frames();
    std::int64_t at = std::max<std::int64_t>(from, 0);
    while (at < frames && std::abs(rec[std::size_t(at) * Channels]) < Audible
           && std::abs(rec[std::size_t(at) * Channels + 1]) < Audible)
        ++at;
    Found f;
    if (at >= frames)
        return f;
    const std::int64_t guess = at - ref.firstAudible;
    Reference opening = ref;
    opening.frames = std::min<std::int64_t>(ref.frames, 1024);
    double best = -2;
    for (std::int64_t s = std::max<std::int64_t>(guess - 1024, from - 1024); s <= guess + 1024; ++s) {
        const double c = correlationAt(rec, opening, s);
        if (c > best) {
            best = c;
            f.start = s;
        }
    }
    f.correlation = correlationAt(rec, ref, f.start);
    if (f.correlation == 0)
        return f;
    f.found = true;
    // Holes: recorded frames of exact silence inside the sound, where the file is not silent.
    std::int64_t run = 0, longest = 0;
    for (std::int64_t i = ref.firstAudible; i < ref.frames; ++i) {
        const std::size_t r = std::size_t(f.start + i) * Channels;
        const bool silent = rec[r] == 0 && rec[r + 1] == 0;
        const bool fileSilent = ref.samples[std::size_t(i) * Channels] == 0 && ref.samples[std::size_t(i) * Channels + 1] == 0;
        run = silent && !fileSilent ? run + 1 : (silent ? run : 0);
        longest = std::max(longest, run);
    }
    f.holeMs = double(longest) * 1000.0 / Rate;
    return f;
}

// ---------------------------------------------------------------------------------------------

struct Figures {
    int whole = 0, sounds = 0;
    double worstCorrelation = 1, longestHoleMs = 0;
    QStringList broken;
    std::vector<double> tickMs;
    int ticksMissing = 0;
    std::vector<double> gapMs;
};

QStringList soundFiles()
{
    QStringList files;
    for (const QString &effect : {effects::ReelTick, effects::PlayAgain, effects::Goodbye, effects::StakeAccepted,
                                  effects::GameOverQuit, effects::Evaluation1, effects::Evaluation2, effects::Champion})
        files << MediaPlayer::localPath(effect);
    for (const char *word : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                                "twelve", "thir", "fif", "teen", "twen", "ty", "hundred", "thousand", "nothing",
                                "million"})
        files << MediaPlayer::localPath(wordFile(QString::fromLatin1(word)));
    return files;
}

QStringList piecesOf(qint64 amount)
{
    QStringList paths;
    NumberSpeaker([&](const QString &word) { paths << MediaPlayer::localPath(wordFile(word)); }).sprechen(amount);
    return paths;
}

Figures measure(const Player &player)
{
    Figures f;
    Monitor monitor;
    std::vector<std::int64_t> tickAt;
    std::vector<std::int64_t> amountAt, fileAt, pieceAt;
    const QStringList files = soundFiles();
    const QString tick = MediaPlayer::localPath(effects::ReelTick);
    monitor.start();
    {
        Playing playing(player);
        for (const QString &file : files) {
            fileAt.push_back(nowNs());
            playing.play(file, true);
            QThread::msleep(120);
        }
        // A running round: the first tick opens the device, the measured ones follow.
        playing.play(tick, false);
        QThread::msleep(100);
        for (int i = 0; i < Ticks; ++i) {
            tickAt.push_back(nowNs());
            playing.play(tick, false);
            QThread::usleep(60000 + (i * 3700) % 23000); // the tick is 50 ms: it ends before the next
        }
        QThread::msleep(200);
        for (qint64 amount : Amounts) {
            amountAt.push_back(nowNs());
            for (const QString &piece : piecesOf(amount)) {
                pieceAt.push_back(nowNs());
                playing.play(piece, true);
            }
            QThread::msleep(300);
        }
    }
    monitor.stop();
    if (!qEnvironmentVariableIsEmpty("STUTTER_DUMP")) {
        QFile dump(qEnvironmentVariable("STUTTER_DUMP") + QLatin1Char('/') + player.name + QStringLiteral(".raw"));
        dump.open(QIODevice::WriteOnly);
        dump.write(reinterpret_cast<const char *>(monitor.samples().data()), qint64(monitor.samples().size()) * 2);
    }

    // Each sound is looked for from 50 ms before the sink's frame of the moment it was asked for.
    const auto anchor = [&](std::int64_t ns) { return std::max<std::int64_t>(0, monitor.frameAt(ns) - Rate / 20); };
    std::int64_t cursor = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        const Reference ref = referenceOf(file);
        const Found found = find(monitor, ref, anchor(fileAt[std::size_t(i)]));
        ++f.sounds;
        const bool whole = found.found && found.correlation >= MinCorrelation && found.holeMs <= MaxHoleMs;
        f.whole += whole;
        f.worstCorrelation = std::min(f.worstCorrelation, found.correlation);
        f.longestHoleMs = std::max(f.longestHoleMs, found.holeMs);
        if (!whole)
            f.broken << QStringLiteral("%1 (r %2, hole %3 ms)").arg(QFileInfo(file).fileName()).arg(found.correlation, 0, 'f', 3).arg(found.holeMs, 0, 'f', 1);
        cursor = std::max(cursor, found.start + ref.frames);
    }
    const Reference tickRef = referenceOf(tick);
    {
        const Found first = find(monitor, tickRef, cursor); // the tick that opened the device
        cursor = first.start + tickRef.frames;
    }
    for (std::int64_t played : tickAt) {
        const Found found = find(monitor, tickRef, std::max(cursor, anchor(played)));
        const std::int64_t at = found.found ? monitor.timeOf(found.start) : -1;
        if (!found.found || found.correlation < MinCorrelation || at < 0) {
            ++f.ticksMissing;
            continue;
        }
        f.tickMs.push_back(double(at - played) / 1e6);
        cursor = found.start + tickRef.frames;
    }
    std::size_t pieceIndex = 0;
    for (qint64 amount : Amounts) {
        std::int64_t previousEnd = -1;
        for (const QString &piece : piecesOf(amount)) {
            const Reference ref = referenceOf(piece);
            const Found found = find(monitor, ref, std::max(cursor, anchor(pieceAt[pieceIndex++])));
            if (previousEnd >= 0)
                f.gapMs.push_back(double(found.start - previousEnd) * 1000.0 / Rate);
            previousEnd = found.start + ref.frames;
            cursor = previousEnd;
        }
    }
    return f;
}

void print(const char *who, const Figures &f)
{
    const bench::Stats t = bench::stats(f.tickMs), g = bench::stats(f.gapMs);
    std::printf("  %-32s whole %2d of %d (worst r %.3f, longest hole %.1f ms); tick to sink median %.1f / p90 %.1f / max "
                "%.1f ms (%d not found); pieces apart median %.1f / max %.1f ms\n",
                who, f.whole, f.sounds, f.worstCorrelation, f.longestHoleMs, t.median, t.p90, t.max, f.ticksMissing,
                g.median, g.max);
    if (!f.broken.isEmpty())
        std::printf("    not whole: %s\n", qPrintable(f.broken.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QCoreApplication app(argc, argv);
    std::vector<int> buffers;
    for (int i = 1; i < argc; ++i)
        buffers.push_back(QByteArray(argv[i]).toInt());
    if (buffers.empty())
        buffers = {256, 512, 1024};
    if (!PulseServer::available()) {
        std::printf("stutter_bench: pulseaudio and pulseaudio-utils are not installed; nothing measured\n");
        return 0;
    }
    bench::WorkDir work;
    PulseServer server;
    if (!server.start())
        qFatal("cannot start a private PulseAudio server: %s", qPrintable(server.error()));
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    sdltap::configure(false, 0);
    // Something listening to the sink all along, as a sound card takes samples.
    QProcess listener;
    listener.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(PulseServer::kSink),
                                             QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                                             QStringLiteral("/dev/null")});
    listener.waitForStarted();

    QTemporaryDir loadDir;
    std::printf("load: two busy loops and a two-job compile loop; load average before %s",
                qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    f.open(QIODevice::ReadOnly);
                    return f.readAll();
                }())));
    // STUTTER_NOLOAD=1: the same figures on the machine as it is.
    std::unique_ptr<Load> load;
    if (qEnvironmentVariableIsEmpty("STUTTER_NOLOAD"))
        load = std::make_unique<Load>(loadDir.path());

    std::map<int, Figures> game, bare;
    Figures paplay;
    for (int frames : buffers) {
        std::printf("buffer %d frames (%.1f ms)\n", frames, frames * 1000.0 / Rate);
        game[frames] = measure({QStringLiteral("game"), [frames] {
                                    auto output = std::make_unique<SdlSoundOutput>(SdlSoundOutput::kIdleGrace,
                                                                                   SdlSoundOutput::kReadyWait, frames);
                                    // As in the game, whose driver starts once the window has painted,
                                    // long before the first sound.
                                    output->driverName();
                                    return output;
                                }});
        print("game (SdlSoundOutput)", game[frames]);
        bare[frames] = measure({QStringLiteral("bare"), [frames] { return std::make_unique<BareSdlOutput>(frames); }});
        print("bare SDL output", bare[frames]);
    }
    std::printf("paplay, one process a sound\n");
    paplay = measure({QStringLiteral("paplay"), {}});
    print("paplay", paplay);
    std::printf("load average after %s", qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    f.open(QIODevice::ReadOnly);
                    return f.readAll();
                }())));

    // The figures of the game's own buffer size against both floors.
    const int chosen = SdlSoundOutput::kBufferFrames;
    if (!game.count(chosen))
        return 0;
    const Figures &g = game[chosen], &b = bare[chosen];
    const std::string at = " (" + std::to_string(chosen) + "-frame buffer, under load)";
    bench::result(Area, "effects and spoken pieces found whole" + at + " (floor: bare SDL output)", g.whole, b.whole,
                  "sounds", 0, "all " + std::to_string(g.sounds), g.whole == g.sounds);
    bench::note(Area, "effects and spoken pieces found whole" + at + " (floor: paplay)", g.whole, paplay.whole, "sounds", 0);
    bench::note(Area, "worst correlation with its file" + at + " (floor: bare SDL output)", g.worstCorrelation,
                b.worstCorrelation, "", 3);
    bench::note(Area, "worst correlation with its file" + at + " (floor: paplay)", g.worstCorrelation,
                paplay.worstCorrelation, "", 3);
    bench::note(Area, "longest hole inside a sound" + at + " (floor: bare SDL output)", g.longestHoleMs, b.longestHoleMs,
                "ms", 1);
    bench::note(Area, "longest hole inside a sound" + at + " (floor: paplay)", g.longestHoleMs, paplay.longestHoleMs,
                "ms", 1);
    const double tg = bench::stats(g.tickMs).max, tb = bench::stats(b.tickMs).max, tp = bench::stats(paplay.tickMs).max;
    bench::result(Area, "reel tick, play() to the sink, max" + at + " (floor: bare SDL output)", tg, tb, "ms", 1,
                  "<= 30 ms", g.ticksMissing == 0 && tg <= TickTargetMs);
    bench::note(Area, "reel tick, play() to the sink, max" + at + " (floor: paplay, from its start)", tg, tp, "ms", 1);
    const double gg = bench::stats(g.gapMs).max, gb = bench::stats(b.gapMs).max, gp = bench::stats(paplay.gapMs).max;
    bench::result(Area, "silence between spoken pieces at the sink, max" + at + " (floor: bare SDL output)", gg, gb, "ms",
                  1, "<= 10 ms", gg <= GapTargetMs);
    bench::note(Area, "silence between spoken pieces at the sink, max" + at + " (floor: paplay, one process a piece)", gg,
                gp, "ms", 1);
    listener.kill();
    listener.waitForFinished();
    return 0;
}
