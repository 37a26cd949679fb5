// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pause the game puts between two spoken pieces, against a bare SDL output playing the same
// pieces one after the other, each waited for. The balance is read out through the window's own
// sprechen on the game's SDL output; every buffer goes through the SDL tap, paced at real time as a
// sound card takes them, and is kept. Each piece's samples are then found, unchanged, in what
// reached the device; what lies between the end of one piece and the start of the next is the
// silence added. The quiet edges of the recordings themselves are not part of it (they are printed
// apart). Target: at most 10 ms.

#include "app/glform.h"
#include "system/gametimer.h"
#include "system/systemclock.h"
#include "bench/speech/benchsupport.h"
#include "bench/support/baresdloutput.h"
#include "bench/support/report.h"
#include "bench/support/sdltap.h"
#include "sound/mediaplayer.h"
#include "sound/numberwords.h"
#include "sound/sdlsoundoutput.h"

#include <QApplication>
#include <QHash>
#include <QThread>

#include <cstdlib>
#include <map>

using namespace speechbench;

namespace {

constexpr const char *Area = "speech";
constexpr double TargetMs = 10;
// A smoke run (ZANDAVO_BENCH_SMOKE=1) reads out one short amount: two pieces, one join.
const std::vector<qint64> Amounts = bench::sized<std::vector<qint64>>({12345678, 250, 2147483647, 1013}, {50});

// Near-silence as the recordings script counts it: below 0.5% of full scale.
constexpr int QuietLevel = 164;

QStringList piecePaths(qint64 amount)
{
    QStringList paths;
    NumberSpeaker([&](const QString &word) { paths << MediaPlayer::localPath(wordFile(word)); }).sprechen(amount);
    return paths;
}

bool quietFrame(const sdltap::Session &s, qint64 frame)
{
    const auto *samples = reinterpret_cast<const qint16 *>(s.bytes.data()) + frame * s.channels;
    for (int c = 0; c < s.channels; ++c) {
        if (std::abs(int(samples[c])) >= QuietLevel)
            return false;
    }
    return true;
}

struct Gaps {
    std::vector<double> added; ///< silence between the end of one piece and the start of the next
    int missing = 0;
    int periodFrames = 0;
};

/// Finds every amount's pieces in what reached the device and prints what lies between them.
Gaps analyse(const sdltap::Session &s, const std::map<qint64, double> &wallMs)
{
    Gaps all;
    all.periodFrames = s.periodFrames;
    QHash<QString, std::vector<std::uint8_t>> recordings;
    std::int64_t cursor = 0;
    for (qint64 amount : Amounts) {
        const QStringList paths = piecePaths(amount);
        std::vector<double> gaps, pauses;
        double piecesMs = 0;
        std::int64_t previousEnd = -1;
        for (const QString &path : paths) {
            if (!recordings.contains(path))
                recordings.insert(path, sdltap::deviceSamples(path, s.rate, s.channels));
            const std::vector<std::uint8_t> &samples = recordings[path];
            piecesMs += s.framesToMs(std::int64_t(samples.size()) / s.frameBytes);
            const std::int64_t start = s.find(samples, cursor);
            if (start < 0) {
                std::printf("    %lld: piece %s not found whole in the device output\n", qlonglong(amount),
                            qPrintable(path));
                ++all.missing;
                previousEnd = -1;
                continue;
            }
            if (previousEnd >= 0) {
                const std::int64_t gapFrames = (start - previousEnd) / s.frameBytes;
                gaps.push_back(s.framesToMs(gapFrames));
                // What the ear takes for the pause: the added silence and the quiet edges around it.
                std::int64_t quietBefore = 0, quietAfter = 0;
                for (std::int64_t f = previousEnd / s.frameBytes - 1; f >= 0 && quietFrame(s, f); --f)
                    ++quietBefore;
                const std::int64_t frames = std::int64_t(s.bytes.size()) / s.frameBytes;
                for (std::int64_t f = start / s.frameBytes; f < frames && quietFrame(s, f); ++f)
                    ++quietAfter;
                pauses.push_back(s.framesToMs(quietBefore + gapFrames + quietAfter));
            }
            previousEnd = start + std::int64_t(samples.size());
            cursor = previousEnd;
        }
        const bench::Stats g = bench::stats(gaps), p = bench::stats(pauses);
        std::printf("    %lld: %lld pieces; added silence min %.1f / median %.1f / max %.1f ms; heard pause with the "
                    "recordings' quiet edges median %.1f / max %.1f ms; read-out took %.0f ms for %.0f ms of pieces\n",
                    qlonglong(amount), qlonglong(paths.size()), g.min, g.median, g.max, p.median, p.max,
                    wallMs.at(amount), piecesMs);
        all.added.insert(all.added.end(), gaps.begin(), gaps.end());
    }
    return all;
}

/// Every amount read out, with the wall time each took and a clear stretch of silence between two.
template <typename Speak> std::map<qint64, double> readOut(Speak speak)
{
    std::map<qint64, double> wallMs;
    for (qint64 amount : Amounts) {
        QElapsedTimer timer;
        timer.start();
        speak(amount);
        wallMs[amount] = msSince(timer);
        QThread::msleep(300);
    }
    return wallMs;
}

/// Reads every amount out with speakAll on a device made by make; returns the gaps found in what
/// reached the device once it has been closed.
template <typename Make, typename SpeakAll> Gaps measure(const char *who, Make make, SpeakAll speakAll)
{
    std::map<qint64, double> wallMs;
    sdltap::configure(true, 60);
    {
        std::unique_ptr<SoundOutput> output = make();
        wallMs = speakAll(*output);
    }
    const sdltap::Session s = sdltap::takeLast();
    if (!s.valid || s.overflowed)
        qFatal("the SDL tap saw no whole session");
    std::printf("  %s: device %d Hz, %d channels, %d-frame buffers (%.2f ms), %.0f ms handed over\n", who, s.rate,
                s.channels, s.periodFrames, s.periodMs(), s.framesToMs(std::int64_t(s.bytes.size()) / s.frameBytes));
    Gaps gaps = analyse(s, wallMs);
    const bench::Stats all = bench::stats(gaps.added);
    const auto over = std::count_if(gaps.added.begin(), gaps.added.end(), [](double ms) { return ms > TargetMs; });
    std::printf("    all %zu joins: added silence median %.1f / mean %.1f / max %.1f ms; over %.0f ms: %lld; pieces not "
                "found: %d\n",
                all.n, all.median, all.mean, all.max, TargetMs, qlonglong(over), gaps.missing);
    return gaps;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QApplication app(argc, argv);
    WorkDir work;
    PrintedDialogs dialogs;
    SystemClock clock;
    std::printf("speech gaps, the device paced at real time through the SDL tap (driver '%s')\n",
                qgetenv("SDL_AUDIODRIVER").constData());

    const Gaps game = measure(
        "game (sprechen on SdlSoundOutput)", [] { return std::make_unique<SdlSoundOutput>(); },
        [&](SoundOutput &output) {
            GameTimers timers;
            TGlForm form(Platform{&dialogs, &output, &clock, &timers});
            return readOut([&](qint64 amount) { form.sprechen(amount); });
        });
    const int period = game.periodFrames;
    const Gaps bare = measure(
        "bare SDL output, the same pieces in a plain loop", [period] { return std::make_unique<BareSdlOutput>(period); },
        [](SoundOutput &output) {
            return readOut([&](qint64 amount) {
                for (const QString &path : piecePaths(amount)) {
                    output.open(path);
                    output.play(true);
                }
            });
        });

    const bench::Stats g = bench::stats(game.added), b = bench::stats(bare.added);
    bench::result(Area, "added silence between spoken pieces, max (floor: bare SDL output)", g.max, b.max, "ms", 1,
                  "<= 10 ms", game.missing == 0 && g.max <= TargetMs);
    bench::note(Area, "added silence between spoken pieces, median (floor: bare SDL output)", g.median, b.median, "ms", 1);
    return 0;
}
