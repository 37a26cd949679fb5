// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The balance as a player hears it: one round through the window, its timers ticked by the test,
// with the game's own recordings on the real sound output and a private PulseAudio server. What reaches the sink
// during the read-out is recorded and transcribed by a speech recogniser held to the grammar of
// English amounts (assets/speech/check_speech.py), and must be the balance the money field shows.

#include "support/controls.h"
#include "round/roundhelpers.h"
#include "sound/pulseserver.h"
#include "sound/sdlsoundoutput.h"
#include "sound/testwav.h"
#include "support/gamefixture.h"
#include "support/watchedoutput.h"
#include "support/skip.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace round_test;

namespace {

QString checker() { return QStringLiteral(ZANDAVO_SOURCE_DIR "/assets/speech/check_speech.py"); }

/// The longest run of exact silence between the first and the last sound, in ms: where the output
/// dropped samples (a stutter) when it is longer than the pieces' own closures.
int longestHoleMs(const QList<qint16> &samples, int rate, int channels)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    qsizetype longest = 0, run = 0;
    for (qsizetype i = first; i >= 0 && i <= last; ++i) {
        run = samples[i] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return int(longest / channels * 1000 / rate);
}

} // namespace

class SpokenBalanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readOutIsTheBalanceShown();
};

void SpokenBalanceTest::initTestCase()
{
    if (!PulseServer::available())
        ZANDAVO_SKIP_SUITE("pulseaudio and pulseaudio-utils are not installed (bash scripts/setup.sh test installs them)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pocketsphinx_batch")).isEmpty()
                 && !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty(),
             "the speech recogniser is missing: bash scripts/setup.sh test installs pocketsphinx, "
             "pocketsphinx-en-us and sox");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
}

void SpokenBalanceTest::readOutIsTheBalanceShown()
{
    PulseServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));

    WatchedOutput sound; // made first, so that it outlives the window that plays through it
    GameFixture game; // the working directory with the game's recordings, the timers and the fakes but sound
    QCOMPARE(sound.real.driverName(), QStringLiteral("pulseaudio"));
    game.start(&sound);
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));

    // The recording starts once the evaluation sound has ended: the read-out follows at the next
    // tick, and nothing else sounds until it is over.
    bool recording = false;
    sound.afterWaited = [&](const QString &path) {
        if (path.startsWith(QLatin1String("data/Auswert")))
            recording = server.startRecording();
    };

    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("50"));
    QTest::mouseClick(form.ui().SetzOkBtn, Qt::LeftButton);
    QVERIFY(!form.ui().GeSe->isVisible());
    for (int reel = 1; reel <= 3; ++reel) {
        QPushButton *start = button(form, QStringLiteral("staButton%1").arg(reel));
        QPushButton *stop = button(form, QStringLiteral("stoButton%1").arg(reel));
        QVERIFY(start->isVisible());
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(stop->isVisible() && stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(tickUntilOff(ui::Timer1(form)));
    }
    QVERIFY(tickUntilOff(ui::Hilftimer(form))); // up to the evaluation and its sound, waited for
    QVERIFY(form.ui().Auswertbox->isVisible());
    QVERIFY(tickSpeech(form));
    QVERIFY(form.ui().LoadBtn->isEnabled()); // the read-out is over
    QVERIFY2(recording, "the sink's monitor could not be recorded");
    const QByteArray raw = server.stopRecording();
    const QString balance = form.ui().PunkteEdit->text();
    QCOMPARE(game.dialogs.errors, QStringList());

    // parec's format: 44.1 kHz, 16-bit, stereo
    QList<qint16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * 2);
    const QString wav = game.path(QStringLiteral("readout.wav"));
    QVERIFY(testwav::write(wav, 44100, 2, int(samples.size() / 2),
                           [&](int frame, int channel) { return samples[2 * frame + channel]; }));

    QProcess transcriber;
    transcriber.start(QStringLiteral("python3"), {checker(), QStringLiteral("--transcribe"), wav});
    QVERIFY(transcriber.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(transcriber.readAllStandardOutput()).trimmed();
    QVERIFY2(transcriber.exitCode() == 0,
             qPrintable(output + QString::fromLocal8Bit(transcriber.readAllStandardError())));
    // FILE <tab> heard words <tab> amount
    const QStringList fields = output.split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 3);
    qInfo().noquote() << "balance" << balance << "heard as" << fields[1];
    if (fields[2] != balance) {
        // kept for listening
        const QString kept = QDir::temp().filePath(QStringLiteral("zandavo-readout-%1.wav").arg(QCoreApplication::applicationPid()));
        QFile::remove(kept);
        QFile::copy(wav, kept);
        qWarning().noquote() << "recording kept in" << kept << "; longest hole of exact silence inside:"
                             << longestHoleMs(samples, 44100, 2) << "ms";
    }
    QCOMPARE(fields[2], balance);
}

QTEST_MAIN(SpokenBalanceTest)
#include "tst_spokenbalance.moc"
