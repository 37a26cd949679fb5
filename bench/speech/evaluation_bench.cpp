// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// From the fifteenth progress tick to the evaluation box on the screen: the tick's handler (the
// evaluation sound, then the evaluation) and the first paint of the box. Measured with a sound output
// that plays nothing, so only the game's own time is left; then with the game's SDL output on the
// silent dummy driver, where the evaluation sound's own length is taken off. A smoke run
// (ZANDAVO_BENCH_SMOKE=1) makes a few evaluations.

#include "tests/support/controls.h"
#include "app/glform.h"
#include "bench/speech/benchsupport.h"
#include "bench/support/report.h"
#include "system/gametimer.h"
#include "system/systemclock.h"
#include "sound/mediaplayer.h"
#include "sound/sdlsoundoutput.h"
#include "tests/round/roundhelpers.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace speechbench;

namespace {

/// The length of a recording in milliseconds.
double lengthMs(const QString &path)
{
    SDL_AudioSpec wavFormat{};
    Uint8 *wav = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &wavFormat, &wav, &bytes))
        qFatal("cannot load %s", qPrintable(path));
    SDL_FreeWAV(wav);
    return double(bytes) * 1000.0 / (double(wavFormat.freq) * wavFormat.channels * (SDL_AUDIO_BITSIZE(wavFormat.format) / 8));
}

struct Timing {
    double handlerMs;  ///< the fifteenth tick's handler, start to end
    double shownMs;    ///< from the start of that tick to the box's first paint
    QString sound;     ///< the evaluation sound picked
};

/// One evaluation: a round of stake 1 played as the player plays it, the reels resting on three
/// different pictures, the progress run to its fourteenth tick; the fifteenth is measured.
Timing evaluate(TGlForm &form)
{
    round_test::placeStake(form, QStringLiteral("1"));
    if (!round_test::spinTo(form, 1, 2) || !round_test::spinTo(form, 2, 3) || !round_test::spinTo(form, 3, 4))
        qFatal("the reels did not come to rest where asked");
    for (int i = 0; i < 14; ++i)
        round_test::tickProgress(form);
    QApplication::processEvents(); // the progress bar is drawn; the box is still hidden
    bench::PaintWatch watch(form.ui().Auswertbox);

    QElapsedTimer timer;
    timer.start();
    round_test::tickProgress(form);
    const double handlerMs = msSince(timer);
    ui::HilfTimer2(form)->setEnabled(false); // no read-out here
    while (!watch.painted && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shownMs = msSince(timer);
    if (!watch.painted || !form.ui().Auswertbox->isVisible())
        qFatal("the evaluation box was not shown");
    const QString sound = MediaPlayer::localPath(form.MediaPlayer1.FileName);
    form.ui().BitBtn2->click();
    QApplication::processEvents();
    return {handlerMs, shownMs, sound};
}

void report(const char *what, const std::vector<double> &handler, const std::vector<double> &shown)
{
    const Summary h = summarise(handler);
    const Summary s = summarise(shown);
    std::printf("%s, %zu evaluations: tick handler median %.2f / max %.2f ms; box painted after median %.2f / "
                "max %.2f ms\n",
                what, handler.size(), h.median, h.max, s.median, s.max);
    bench::note("evaluation", std::string("15th progress tick to the evaluation box painted, median, ") + what, s.median,
                NAN, "ms", 2);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QApplication app(argc, argv);
    WorkDir work;
    PrintedDialogs dialogs;
    SystemClock clock;

    {
        SilentOutput silent;
        ManualTimers timers;
        TGlForm form(Platform{&dialogs, &silent, &clock, &timers});
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window did not come up");
        if (!round_test::newPlayer(form, QStringLiteral("Bench"))) // 250: enough for every round of 1
            qFatal("no player");
        std::vector<double> handler, shown;
        evaluate(form); // warm-up: first paint of the box's fonts and glyphs
        for (int i = 0; i < bench::sized(200, 5); ++i) {
            const Timing t = evaluate(form);
            handler.push_back(t.handlerMs);
            shown.push_back(t.shownMs);
        }
        report("silent sound output", handler, shown);
    }
    {
        SdlSoundOutput output;
        ManualTimers timers;
        TGlForm form(Platform{&dialogs, &output, &clock, &timers});
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window did not come up");
        if (!round_test::newPlayer(form, QStringLiteral("Bench"))) // 250: enough for every round of 1
            qFatal("no player");
        std::vector<double> handler, shown;
        for (int i = 0; i < bench::sized(6, 1); ++i) {
            const Timing t = evaluate(form);
            const double sound = lengthMs(t.sound);
            handler.push_back(t.handlerMs - sound);
            shown.push_back(t.shownMs - sound);
        }
        report(qPrintable(QStringLiteral("SDL output on the '%1' driver, less the evaluation sound's length")
                              .arg(output.driverName())),
               handler, shown);
    }
    return 0;
}
