// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The first sound of a game whose sound module is not loaded yet. The game loads the module (SDL and
// the libraries it brings) at the player's first press, on a thread of its own; a sound asked for
// before it is in waits for it. A key whose handler plays a sound at once waits the longest: the
// whole loading. Each run is a process of its own, so the module and SDL come from the disk cache,
// not from memory already mapped:
//  - cold: the reel tick's Open+Play through the game's media player on a DeferredSoundOutput that
//    was never started (the loading and SDL's start-up, then the decoding);
//  - floor: the same with the module brought up beforehand (the decoding only).
// SDL's driver is SDL_AUDIODRIVER (dummy when unset).
//
// first_sound_bench [--rounds N]; with ZANDAVO_BENCH_SMOKE=1 one round.

#include "app/soundmodule.h"
#include "bench/support/report.h"
#include "sound/effects.h"
#include "sound/mediaplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

/// In a child: one first sound, cold or with the module loaded first; prints its Open+Play in ms.
int child(bool cold)
{
    if (!QDir::setCurrent(QStringLiteral(ZANDAVO_ASSETS_DIR)))
        return 2;
    soundmodule::describeStream();
    DeferredSoundOutput output(soundmodule::loader());
    if (!cold) {
        output.start();
        while (!output.isReady())
            QThread::msleep(1);
    }
    MediaPlayer player(&output);
    player.FileName = effects::ReelTick;
    QElapsedTimer timer;
    timer.start();
    player.Open();
    player.Play();
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
    output.shutDown(soundmodule::kTearDownWait);
    return 0;
}

double runChild(const QString &mode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("first_sound_bench: the %s run failed", qPrintable(mode));
    bool ok = false;
    const double ms = process.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        qFatal("first_sound_bench: the %s run printed no time", qPrintable(mode));
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int childAt = args.indexOf(QStringLiteral("--child"));
    if (childAt >= 0 && childAt + 1 < args.size())
        return child(args[childAt + 1] == QLatin1String("cold"));
    const int roundsAt = args.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt >= 0 && roundsAt + 1 < args.size() ? args[roundsAt + 1].toInt() : bench::sized(9, 1);

    std::vector<double> cold, warm;
    // One round discarded in a full run: the first brings the files into the disk cache.
    for (int round = bench::sized(0, 1); round <= rounds; ++round) {
        const double c = runChild(QStringLiteral("cold"));
        const double w = runChild(QStringLiteral("warm"));
        if (round > 0) {
            cold.push_back(c);
            warm.push_back(w);
        }
    }
    const bench::Stats c = bench::stats(cold), w = bench::stats(warm);
    std::printf("first sound, SDL_AUDIODRIVER '%s', %d runs each: module still to load: median %.1f / max %.1f ms; "
                "module loaded beforehand: median %.1f / max %.1f ms\n",
                qgetenv("SDL_AUDIODRIVER").constData(), rounds, c.median, c.max, w.median, w.max);
    bench::note("first-sound", "Open+Play of the first sound, module still to load, median (floor: module loaded beforehand)",
                c.median, w.median, "ms", 1);
    bench::note("first-sound", "Open+Play of the first sound, module still to load, max (floor: module loaded beforehand)",
                c.max, w.max, "ms", 1);
    return 0;
}
