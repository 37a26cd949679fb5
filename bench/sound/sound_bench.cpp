// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's sound output against a bare SDL output (bench/support/baresdloutput.h) on the same
// driver (SDL_AUDIODRIVER, dummy when unset) and the same buffer size:
//  - what the reel tick's Open+Play costs the caller, through the game's media player;
//  - how long after play() the tick's first sample is handed to the device, and how long a waited
//    sound takes beyond its length. Every buffer goes through the SDL tap, paced at real time as a
//    sound card takes them, which records when it was handed over and what it held.

#include "bench/support/baresdloutput.h"
#include "bench/support/quietgame.h"
#include "bench/support/report.h"
#include "bench/support/sdltap.h"
#include "sound/effects.h"
#include "sound/mediaplayer.h"
#include "sound/sdlsoundoutput.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr const char *Area = "sound";
const int Calls = bench::sized(2000, 100); // ZANDAVO_BENCH_SMOKE=1: a short run
const int Ticks = bench::sized(40, 4);
constexpr double TargetUs = 500;
// The evaluation sound; a smoke run waits for the shorter sound of an accepted stake.
const QString Waited = bench::smoke() ? QStringLiteral("data\\Anfang.wav") : QStringLiteral("data\\Auswert1.wav");

double msBetween(std::int64_t from, std::int64_t to) { return double(to - from) / 1e6; }

// SDL's dummy and disk drivers run fast and want pacing; a sound server paces the device itself.
bool paceTap()
{
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    return driver.isEmpty() || driver == "dummy" || driver == "disk";
}

struct Switches {
    long voluntary = 0, involuntary = 0;
};

Switches switchesNow()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

struct Costs {
    std::vector<double> us;
    std::vector<double> unpreemptedUs; ///< the calls the kernel did not put aside for other work
    int slowBlocked = 0;   ///< over the target, having waited for something (a lock, the disk)
    int slowPreempted = 0; ///< over the target, having been put aside for another thread or process
};

/// Open+Play of the reel tick, as the reel's handler does it, over and over; microseconds a call.
/// A slow call is put down to what the kernel says happened to the thread meanwhile.
Costs tickCosts(SoundOutput &output)
{
    MediaPlayer player(&output);
    player.FileName = effects::ReelTick;
    player.Open(); // the first open decodes; the reel's ticks find the sound in memory
    Costs c;
    c.us.reserve(Calls);
    for (int i = 0; i < Calls; ++i) {
        const Switches before = switchesNow();
        const std::int64_t start = sdltap::nowNs();
        player.FileName = effects::ReelTick;
        player.Open();
        player.Play();
        const double us = double(sdltap::nowNs() - start) / 1e3;
        const Switches after = switchesNow();
        c.us.push_back(us);
        if (after.involuntary == before.involuntary)
            c.unpreemptedUs.push_back(us);
        if (us > TargetUs) {
            c.slowBlocked += after.voluntary > before.voluntary;
            c.slowPreempted += after.voluntary == before.voluntary && after.involuntary > before.involuntary;
        }
    }
    return c;
}

struct DeviceFigures {
    std::vector<double> delayMs;    ///< play() to the buffer with the tick's first sample handed over
    std::vector<double> overrunMs;  ///< a waited sound's time beyond its length
    double periodMs = 0;
    int periodFrames = 0;
    int missing = 0;
};

/// Ticks at times that fall on every phase of the device's buffers, then waited sounds; the output
/// is made by make and closed before the tap's recording is read.
template <typename Make> DeviceFigures onDevice(Make make)
{
    DeviceFigures f;
    std::vector<std::int64_t> playedAt;
    double waitedLengthMs = 0;
    {
        sdltap::configure(paceTap(), 30);
        std::unique_ptr<SoundOutput> output = make();
        MediaPlayer player(output.get());
        player.FileName = effects::ReelTick;
        player.Open();
        player.FileName = Waited;
        player.Open();
        // A round's first sound opens the device; the ticks measured come in a running round.
        player.FileName = effects::ReelTick;
        player.Open();
        player.Play();
        QThread::msleep(100);
        for (int i = 0; i < Ticks; ++i) {
            player.FileName = effects::ReelTick;
            player.Open();
            playedAt.push_back(sdltap::nowNs());
            player.Play();
            QThread::usleep(60000 + (i * 3700) % 23000); // the tick is 50 ms: it ends before the next
        }
        for (int i = 0; i < bench::sized(3, 1); ++i) {
            player.FileName = Waited;
            player.Open();
            player.Wait = true;
            const std::int64_t start = sdltap::nowNs();
            player.Play();
            f.overrunMs.push_back(msBetween(start, sdltap::nowNs()));
        }
    }
    const sdltap::Session s = sdltap::takeLast();
    if (!s.valid || s.overflowed)
        qFatal("the SDL tap saw no whole session");
    f.periodFrames = s.periodFrames;
    f.periodMs = s.periodMs();
    const std::vector<std::uint8_t> tick = sdltap::deviceSamples(MediaPlayer::localPath(effects::ReelTick), s.rate, s.channels);
    const std::vector<std::uint8_t> waited = sdltap::deviceSamples(MediaPlayer::localPath(Waited), s.rate, s.channels);
    waitedLengthMs = s.framesToMs(std::int64_t(waited.size()) / s.frameBytes);
    for (double &ms : f.overrunMs)
        ms -= waitedLengthMs;
    // Past the round's first tick, which opened the device.
    const std::int64_t first = s.find(tick, 0);
    std::int64_t from = first < 0 ? 0 : first + std::int64_t(tick.size());
    for (std::int64_t played : playedAt) {
        const std::int64_t at = s.find(tick, from);
        if (at < 0) {
            ++f.missing;
            continue;
        }
        const std::int64_t handed = s.handedAt(at / s.frameBytes);
        f.delayMs.push_back(msBetween(played, handed));
        from = at + std::int64_t(tick.size());
    }
    return f;
}

void printDevice(const char *who, const DeviceFigures &f)
{
    const bench::Stats d = bench::stats(f.delayMs), o = bench::stats(f.overrunMs);
    std::printf("  %-26s buffer %d frames (%.2f ms); play() to first sample handed over, %zu ticks (%d not found): "
                "min %.2f / median %.2f / p90 %.2f / max %.2f ms; waited sound past its length: median %.2f / max %.2f ms\n",
                who, f.periodFrames, f.periodMs, d.n, f.missing, d.min, d.median, d.p90, d.max, o.median, o.max);
}

struct AfterIdle {
    std::vector<double> firstMs; ///< play() to the tick's first sample at the device
    std::vector<double> lastMs;  ///< play() to its last sample there, less the tick's length
};

/// The tick played each time after the output has let its device go and idleMs more; the tap records
/// each opening of the device as a session of its own.
AfterIdle afterIdle(int times, int idleMs)
{
    AfterIdle figures;
    sdltap::configure(paceTap(), 2);
    SdlSoundOutput output(std::chrono::milliseconds(200));
    MediaPlayer player(&output);
    player.FileName = effects::ReelTick;
    std::vector<std::uint8_t> tick;
    for (int i = 0; i < times; ++i) {
        QThread::msleep(idleMs);
        player.Open();
        const std::int64_t played = sdltap::nowNs();
        player.Play();
        QThread::msleep(100);
        while (output.deviceOpen())
            QThread::msleep(10);
        const sdltap::Session s = sdltap::takeLast();
        if (!s.valid)
            continue;
        if (tick.empty())
            tick = sdltap::deviceSamples(MediaPlayer::localPath(effects::ReelTick), s.rate, s.channels);
        const std::int64_t at = s.find(tick, 0);
        if (at < 0)
            continue;
        const std::int64_t frames = std::int64_t(tick.size()) / s.frameBytes;
        figures.firstMs.push_back(msBetween(played, s.handedAt(at / s.frameBytes)));
        figures.lastMs.push_back(msBetween(played, s.handedAt(at / s.frameBytes + frames - 1)) - s.framesToMs(frames));
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QCoreApplication app(argc, argv);
    bench::WorkDir work;

    // The game first: its buffer size is the bare output's too.
    DeviceFigures game = onDevice([] { return std::make_unique<SdlSoundOutput>(); });
    const int period = game.periodFrames;
    DeviceFigures bare = onDevice([period] { return std::make_unique<BareSdlOutput>(period); });

    Costs gameCost, bareCost;
    QString driver;
    {
        sdltap::configure(false, 0);
        SdlSoundOutput output;
        driver = output.driverName();
        gameCost = tickCosts(output);
    }
    {
        BareSdlOutput output(period);
        bareCost = tickCosts(output);
    }
    std::printf("SDL driver '%s'; the tick is %s; %d calls each\n", qPrintable(driver), qPrintable(effects::ReelTick), Calls);
    const bench::Stats g = bench::stats(gameCost.us), b = bench::stats(bareCost.us);
    const auto over = std::count_if(gameCost.us.begin(), gameCost.us.end(), [](double us) { return us > TargetUs; });
    std::printf("  Open+Play of the tick, game: median %.1f / p90 %.1f / max %.1f us; %lld of %d over %.0f us "
                "(%d of them blocked, %d preempted by other work); bare SDL: median %.1f / p90 %.1f / max %.1f us\n",
                g.median, g.p90, g.max, qlonglong(over), Calls, TargetUs, gameCost.slowBlocked, gameCost.slowPreempted,
                b.median, b.p90, b.max);
    bench::result(Area, "Open+Play of the reel tick, median (floor: bare SDL output)", g.median, b.median, "us", 1,
                  "<= 500 us", g.median <= TargetUs);
    // Calls preempted by other programs measure the machine's load, not the game.
    const double gameMax = bench::stats(gameCost.unpreemptedUs).max, bareMax = bench::stats(bareCost.unpreemptedUs).max;
    bench::result(Area, "Open+Play of the reel tick, max of the calls not preempted (floor: bare SDL output)", gameMax,
                  bareMax, "us", 1, "<= 500 us", gameMax <= TargetUs);

    std::printf("device paced at real time through the SDL tap\n");
    printDevice("game (SdlSoundOutput)", game);
    printDevice("bare SDL output", bare);
    const bench::Stats gd = bench::stats(game.delayMs), bd = bench::stats(bare.delayMs);
    // A buffer is handed over once a period: a sound started just after one waits for the next.
    bench::result(Area, "play() to first sample at the device, max (floor: bare SDL output)", gd.max, bd.max, "ms", 2,
                  "<= one period (" + bench::number(game.periodMs, 2) + " ms)",
                  game.missing == 0 && gd.max <= game.periodMs);
    bench::note(Area, "play() to first sample at the device, median (floor: bare SDL output)", gd.median, bd.median, "ms", 2);
    bench::note(Area, "waited sound: time past its length, median (floor: bare SDL output)",
                bench::stats(game.overrunMs).median, bench::stats(bare.overrunMs).median, "ms", 2);

    // The device let go while idle: the first sound opens it again. Floor: a device kept open. With
    // 300 ms the server still runs its sink; after 2 s it has suspended it (module-suspend-on-idle).
    // A smoke run idles 1 s instead, which only shows the run gets through.
    const int Idles = bench::sized(8, 1);
    for (const int idleMs : {300, bench::sized(2000, 1000)}) {
        const AfterIdle idle = afterIdle(Idles, idleMs);
        const bench::Stats first = bench::stats(idle.firstMs), last = bench::stats(idle.lastMs);
        std::printf("first sound after %d ms idle, %d times (device let go each time): first sample median %.2f / max "
                    "%.2f ms; last sample past the tick's length median %.2f / max %.2f ms\n",
                    idleMs, Idles, first.median, first.max, last.median, last.max);
        const std::string what = "first sound after " + std::to_string(idleMs) + " ms idle";
        bench::result(Area, what + ": play() to first sample at the device, max (floor: device kept open)", first.max,
                      bd.max, "ms", 2, "<= 30 ms", first.n == std::size_t(Idles) && first.max <= 30);
        bench::note(Area, what + ": its last sample, past the tick's length, max (floor: waited sound past its length)",
                    last.max, bench::stats(bare.overrunMs).median, "ms", 2);
    }
    return 0;
}
