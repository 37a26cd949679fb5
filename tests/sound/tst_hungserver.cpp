// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game on a sound server that hangs (a private PulseAudio server stopped by SIGSTOP for the whole
// run): the window keeps turning its event loop while sounds are asked for, and leaving ends the
// process while the server is still stopped, with the roster's lock free for the next start.
//
// The game runs in a child process (this program started again with --game): the window, the sound
// module loaded after the first paint, the single-instance lock and the same leaving as the game's.

#include "app/glform.h"
#include "app/leaving.h"
#include "app/singleinstance.h"
#include "sound/effects.h"
#include "sound/mediaplayer.h"
#include "sound/pulseserver.h"
#include "system/systemclock.h"
#include "app/soundmodule.h"
#include "support/fakes.h"
#include "support/skip.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Generous: only a bound for a process that never ends, never a measured time.
constexpr int GameWaitMs = 120000;
// Timer turns the child's event loop must make after each sound: progress, not a time.
constexpr int Turns = 20;

/// The child: the game's window with the real sound output; asks for a sound that is not waited for
/// and one that is, lets the event loop turn after each, and leaves as the game does.
int runGame(int argc, char *argv[])
{
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    soundmodule::describeStream();
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    SingleInstance instance(QStringLiteral("sav"));
    if (!instance.claim(dialogs))
        return 3;
    DeferredSoundOutput sound(soundmodule::loader());
    SystemClock clock;
    ManualTimers timers;
    TGlForm window(Platform{&dialogs, &sound, &clock, &timers});
    instance.serve(&window);
    window.show();
    // As the player's first press does (soundmodule::startOnFirstInput).
    sound.start();

    MediaPlayer player(&sound);
    int turns = 0;
    int step = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++turns;
        if (step == 0 && sound.isReady()) {
            // Not waited for: returns at once.
            player.FileName = effects::StakeAccepted;
            player.Open();
            player.Play();
            std::printf("sound 1 asked after %d turns\n", turns);
            turns = 0;
            step = 1;
        } else if (step == 1 && turns >= Turns) {
            // Waited for: takes its time by the clock once the device is given up on.
            player.FileName = effects::Evaluation1;
            player.Open();
            player.Wait = true;
            player.Play();
            std::printf("sound 2 played, %d turns before it\n", turns);
            turns = 0;
            step = 2;
        } else if (step == 2 && turns >= Turns) {
            std::printf("leaving after %d more turns\n", turns);
            std::fflush(stdout);
            ticker.stop();
            window.close();
        }
    });
    ticker.start();
    return leaveGame(window, instance, sound, app.exec());
}

} // namespace

class TestHungServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gameLeavesWhileTheServerHangs();
};

void TestHungServer::initTestCase()
{
    if (!PulseServer::available())
        ZANDAVO_SKIP_SUITE("pulseaudio and pulseaudio-utils are not installed (bash scripts/setup.sh test installs them)");
}

void TestHungServer::gameLeavesWhileTheServerHangs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = QDir(qEnvironmentVariable("ZANDAVO_SOURCE_DIR")).filePath(QStringLiteral("assets/data"));
    QVERIFY(QFile::link(data, dir.filePath(QStringLiteral("data"))));
    PulseServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    server.suspend();

    QProcess game;
    game.setProgram(QCoreApplication::applicationFilePath());
    game.setArguments({QStringLiteral("--game")});
    game.setWorkingDirectory(dir.path());
    game.start();
    const bool ended = game.waitForFinished(GameWaitMs);
    const QString out = QString::fromLocal8Bit(game.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(game.readAllStandardError());
    const QString said = out + err;
    if (!ended)
        game.kill();
    // Still stopped: nothing above waited for the server.
    QVERIFY2(ended, qPrintable(said));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QVERIFY2(game.exitCode() == 0, qPrintable(said));
    QVERIFY2(out.contains(QStringLiteral("leaving after")), qPrintable(said));
    QVERIFY2(err.count(QStringLiteral("zandavo: the sound device does not answer")) == 1, qPrintable(said));
    // Its worker still waits for the server: torn down within the bound by leaving it behind.
    QVERIFY2(err.contains(QStringLiteral("zandavo: the sound output did not close in time; leaving it behind")),
             qPrintable(said));
    qInfo("%s", qPrintable(said));
    // The roster's lock is free for the next start.
    SingleInstance next(dir.filePath(QStringLiteral("sav")));
    QVERIFY(next.acquire());
    server.resume();
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--game") == 0)
        return runGame(argc, argv);
    QCoreApplication app(argc, argv);
    TestHungServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hungserver.moc"
