// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reel timing with the real event loop and timers: reel 1 runs free for a few steps, is stopped,
// and each gap between its ticks is measured against the schedule the player should feel
// (75 ms while free, then 225, 375, 525, 675, 825 and 975 ms after the stop click).
// Next to each run, a bare precise QTimer goes through the same schedule: the floor. The game's
// timers are measured twice in the same run: woken by a kernel timer (timerfd, what the game uses)
// and by a precise QTimer, the plain Qt way.
// Also the cost of opening and starting the tick sound through the media player on SDL.

#include "tests/support/controls.h"
#include "app/glform.h"
#include "bench/support/quietgame.h"
#include "bench/support/report.h"
#include "app/messageboxes.h"
#include "system/gametimer.h"
#include "system/systemclock.h"
#include "sound/effects.h"
#include "sound/mediaplayer.h"
#include "sound/sdlsoundoutput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int FreeSteps = 5;
// A smoke run (ZANDAVO_BENCH_SMOKE=1): one reel run up to its first slowing gap, a few sound calls.
const int Runs = bench::sized(4, 1);
const int SoundCalls = bench::sized(2000, 100);

/// The schedule from the start click: the first tick, the free steps, then the slowing gaps (only
/// the first of them in a smoke run, which leaves the reel slowing down).
std::vector<double> schedule()
{
    std::vector<double> gaps(FreeSteps + 1, 75.0); // start -> tick 1 ... tick 5 -> tick 6
    for (int g = 225; g <= bench::sized(975, 225); g += 150)
        gaps.push_back(g);
    return gaps;
}

/// Passes every sound on to the real output and notes when each one is opened: the reel's
/// handler opens its tick sound at the same step of every tick.
class ProbeSound final : public SoundOutput {
public:
    ProbeSound(SoundOutput &real, const QElapsedTimer &clock) : m_real(real), m_clock(clock) {}
    void open(const QString &path) override
    {
        if (path.endsWith(QLatin1String("Wechsel.wav"))) {
            ticks.push_back(double(m_clock.nsecsElapsed()) / 1e6);
            if (afterTick) // runs once the tick's handler has finished
                QMetaObject::invokeMethod(qApp, afterTick, Qt::QueuedConnection);
        }
        m_real.open(path);
    }
    void play(bool wait) override { m_real.play(wait); }
    std::vector<double> ticks;
    std::function<void()> afterTick;

private:
    SoundOutput &m_real;
    const QElapsedTimer &m_clock;
};

class PrintedDialogs final : public Dialogs {
public:
    void showError(const QString &text) override { std::fprintf(stderr, "error display: %s\n", qPrintable(text)); }
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maxAbs(const std::vector<double> &v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

std::vector<double> absolute(std::vector<double> v)
{
    for (double &x : v)
        x = std::fabs(x);
    return v;
}

/// A working directory like the game's: data/ with the recordings.
void prepareWorkingDirectory(const QTemporaryDir &dir)
{
    const QDir assets(QStringLiteral(ZANDAVO_SOURCE_DIR "/assets/data"));
    QDir work(dir.path());
    work.mkdir(QStringLiteral("data"));
    for (const QString &file : assets.entryList({QStringLiteral("*.wav")}, QDir::Files))
        QFile::copy(assets.filePath(file), work.filePath(QStringLiteral("data/") + file));
    QDir::setCurrent(dir.path());
}

/// The floor: a bare precise QTimer going through the same schedule from a start, as a plain Qt
/// program would, setting the interval for the next gap from each tick. Returns the start and tick times.
std::vector<double> bareTimerRun(const std::vector<double> &planned, const QElapsedTimer &clock)
{
    std::vector<double> times;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        const std::size_t next = times.size() - 1; // the gap that starts at this tick
        if (next >= planned.size()) {
            timer.stop();
            loop.quit();
        } else if (int(planned[next]) != timer.interval()) {
            timer.setInterval(int(planned[next]));
        }
    });
    times.push_back(double(clock.nsecsElapsed()) / 1e6);
    timer.start(int(planned[0]));
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return times;
}

void reelTiming(SdlSoundOutput &sdl, GameTimer::Wakeup wakeup)
{
    const bool kernel = wakeup == GameTimer::Wakeup::KernelTimer;
    const char *wokenBy = kernel ? "kernel timer" : "precise QTimer";
    // The game's own figures keep their names; the other wake-up's carry it in theirs.
    const std::string suffix = kernel ? "" : ", game's timers on a precise QTimer";
    std::printf("the game's timers woken by a %s\n", wokenBy);
    QElapsedTimer clock;
    clock.start();
    ProbeSound probe(sdl, clock);
    PrintedDialogs dialogs;
    SystemClock systemClock;
    GameTimers timers(wakeup);
    TGlForm form(Platform{&dialogs, &probe, &systemClock, &timers});
    form.show();
    QCoreApplication::processEvents();
    form.ui().InitEdit->setText(QStringLiteral("Bench"));
    form.ui().InitOkBtn->click();
    form.ui().SpiBitBtn->click();
    form.ui().SetzEdit->setText(QStringLiteral("0"));
    form.ui().SetzOkBtn->click();
    auto *start = form.component<QPushButton>(QStringLiteral("staButton1"));
    auto *stop = form.component<QPushButton>(QStringLiteral("stoButton1"));

    const std::vector<double> planned = schedule();
    std::vector<std::vector<double>> errorsByGap(planned.size());
    std::vector<double> allErrors, floorErrors;
    std::vector<std::vector<double>> floorByGap(planned.size());
    double cpuSeconds = 0, wallSeconds = 0;
    for (int run = 0; run < Runs; ++run) {
        form.Init();
        QCoreApplication::processEvents();
        probe.ticks.clear();
        QEventLoop loop;
        // Checked after each tick has been handled: the stop click comes a little after the last
        // free step, as a player's click falls between two steps; the loop ends with the reel at rest,
        // or, in a smoke run, once the schedule's ticks have come.
        probe.afterTick = [&] {
            if (int(probe.ticks.size()) == FreeSteps)
                QTimer::singleShot(20, Qt::PreciseTimer, stop, [stop] { stop->click(); });
            if (!ui::Timer1(form)->enabled() || (bench::smoke() && probe.ticks.size() == planned.size()))
                loop.quit();
        };
        const double startedAt = double(clock.nsecsElapsed()) / 1e6;
        const std::clock_t cpuAtStart = std::clock();
        start->click();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        probe.afterTick = nullptr;
        cpuSeconds += double(std::clock() - cpuAtStart) / CLOCKS_PER_SEC;
        wallSeconds += (double(clock.nsecsElapsed()) / 1e6 - startedAt) / 1000.0;

        // The floor's run right after the game's, so both see the same machine.
        const std::vector<double> floorTimes = bareTimerRun(planned, clock);
        for (std::size_t g = 0; g + 1 < floorTimes.size() && g < planned.size(); ++g) {
            floorErrors.push_back(floorTimes[g + 1] - floorTimes[g] - planned[g]);
            floorByGap[g].push_back(floorErrors.back());
        }

        std::vector<double> times{startedAt};
        times.insert(times.end(), probe.ticks.begin(), probe.ticks.end());
        if (bench::smoke() && probe.ticks.size() > planned.size())
            times.resize(planned.size() + 1); // the reel went on slowing down beside the floor's run
        if (times.size() != planned.size() + 1) {
            std::printf("run %d: %zu ticks, expected %zu\n", run + 1, probe.ticks.size(), planned.size());
            continue;
        }
        if (run == 0)
            std::printf("reel 1, run 1: gap   planned   measured   error (ms)\n");
        for (std::size_t g = 0; g < planned.size(); ++g) {
            const double measured = times[g + 1] - times[g];
            const double error = measured - planned[g];
            errorsByGap[g].push_back(error);
            allErrors.push_back(error);
            if (run == 0)
                std::printf("               %2zu   %7.0f   %8.2f   %+6.2f\n", g + 1, planned[g], measured, error);
        }
    }
    std::printf("reel gaps over %d runs (%zu gaps): error median %.2f ms, max %.2f ms (targets: median <= 1, max <= 5)\n",
                Runs, allErrors.size(), median(absolute(allErrors)), maxAbs(allErrors));
    std::vector<double> freeErrors, slowingErrors;
    for (std::size_t g = 0; g < planned.size(); ++g)
        (planned[g] == 75.0 ? freeErrors : slowingErrors).insert(
            (planned[g] == 75.0 ? freeErrors : slowingErrors).end(), errorsByGap[g].begin(), errorsByGap[g].end());
    std::printf("  free 75 ms gaps: median %.2f, max %.2f; slowing gaps: median %.2f, max %.2f (ms)\n",
                median(absolute(freeErrors)), maxAbs(freeErrors), median(absolute(slowingErrors)), maxAbs(slowingErrors));
    std::printf("  processor time while the reel ran: %.1f%% of the wall time\n", 100.0 * cpuSeconds / wallSeconds);
    std::printf("  per gap, median / max error (ms):");
    for (std::size_t g = 0; g < planned.size(); ++g)
        std::printf(" %.0f:%+.2f/%.2f", planned[g], median(errorsByGap[g]), maxAbs(errorsByGap[g]));
    std::printf("\n");
    std::printf("  bare precise QTimer, the same schedule (%zu gaps): error median %.2f ms, max %.2f ms\n",
                floorErrors.size(), median(absolute(floorErrors)), maxAbs(floorErrors));
    std::printf("  bare QTimer per gap, median / max error (ms):");
    for (std::size_t g = 0; g < planned.size(); ++g)
        std::printf(" %.0f:%+.2f/%.2f", planned[g], median(floorByGap[g]), maxAbs(floorByGap[g]));
    std::printf("\n");
    const double gameMedian = median(absolute(allErrors)), floorMedian = median(absolute(floorErrors));
    const bool complete = allErrors.size() == std::size_t(Runs) * planned.size();
    bench::result("reel", "step gaps against the schedule, median abs error (floor: bare precise QTimer)" + suffix,
                  gameMedian, floorMedian, "ms", 3, "<= 1 ms", complete && gameMedian <= 1.0);
    bench::result("reel", "step gaps, median abs error against the bare QTimer's" + suffix, gameMedian, floorMedian, "ms",
                  3, "ratio <= 1.2", complete && gameMedian <= 1.2 * floorMedian);
    bench::note("reel", "step gaps against the schedule, max abs error (floor: bare precise QTimer)" + suffix,
                maxAbs(allErrors), maxAbs(floorErrors), "ms", 2);
    form.close();
}

void tickSoundCost(SdlSoundOutput &sdl)
{
    MediaPlayer player(&sdl);
    std::vector<double> costs;
    costs.reserve(SoundCalls);
    QElapsedTimer timer;
    double first = 0;
    for (int i = 0; i <= SoundCalls; ++i) {
        timer.start();
        player.FileName = effects::ReelTick;
        player.Open();
        player.Play();
        const double us = double(timer.nsecsElapsed()) / 1e3;
        if (i == 0)
            first = us; // a sound opened before is served from memory; the first may decode it
        else
            costs.push_back(us);
    }
    std::printf("tick sound Open+Play on SDL '%s' over %d calls: median %.1f us, max %.1f us (target <= 500 us); first call %.1f us\n",
                qPrintable(sdl.driverName()), SoundCalls, median(costs), *std::max_element(costs.begin(), costs.end()), first);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QApplication app(argc, argv);
    setUpApplication();
    QTemporaryDir dir;
    prepareWorkingDirectory(dir);

    SdlSoundOutput sdl;
    tickSoundCost(sdl);
    reelTiming(sdl, GameTimer::Wakeup::KernelTimer);
    reelTiming(sdl, GameTimer::Wakeup::QtTimer);
    return 0;
}
