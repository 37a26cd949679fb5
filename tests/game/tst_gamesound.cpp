// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound on the core alone: which file each effect is, which are heard to their end, the
// read-out in pieces that follow each other, and a missing file said once, after the event.

#include "core/errors.h"
#include "core/platform.h"
#include "game/gamesound.h"
#include "machine/ticker.h"
#include "sound/numberwords.h"
#include "sound/soundoutput.h"
#include "sound/effects.h"

#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace {

// The time can be set here because the evaluation sound is chosen by it. At the initial 0 the
// choice is effects::evaluationSound(0), which the table of machine effects relies on.
class FixedClock final : public Clock {
public:
    qint64 msecsSinceMidnightUtc() const override { return msecs; }
    QString shortDateText() const override { return QStringLiteral("17.12.26"); }
    qint64 msecs = 0;
};

/// Records what is played; a path in missing cannot be opened, as a file that is not there.
class Recorder final : public SoundOutput {
public:
    struct Played {
        QString path;
        bool waited;
        bool inSeries;
        bool operator==(const Played &) const = default;
    };
    void open(const QString &path) override
    {
        // The old path is cleared before the check for a missing file. Otherwise a play after a
        // failed open would record the previous sound again; with opened empty, both play
        // functions record nothing.
        opened.clear();
        if (missing.contains(path))
            throw EMCIDeviceError(QStringLiteral("Cannot open sound file %1: No such file").arg(path));
        opened = path;
    }
    void play(bool wait) override
    {
        if (!opened.isEmpty())
            played.push_back({opened, wait, false});
    }
    void playInSeries() override
    {
        if (!opened.isEmpty())
            played.push_back({opened, true, true});
    }
    QStringList missing;
    QString opened;
    std::vector<Played> played;
};

// The recorder receives full local paths while the effects are plain file names, so expected names
// go through the player's own conversion.
QString path(const QString &fileName)
{
    return MediaPlayer::localPath(fileName);
}

} // namespace

class GameSoundTest : public QObject {
    Q_OBJECT
private slots:
    void machineEffects_data();
    void machineEffects();
    void windowEffects_data();
    void windowEffects();
    void evaluationSoundFollowsTheClock();
    void readOutInPieces();
    void followsTheMachine();
    void missingFileSaidOnceAfterTheEvent();
};

void GameSoundTest::machineEffects_data()
{
    QTest::addColumn<Machine::Sound>("sound");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("waited");
    QTest::newRow("reel tick") << Machine::Sound::ReelTick << effects::ReelTick << false;
    QTest::newRow("stake accepted") << Machine::Sound::StakeAccepted << effects::StakeAccepted << false;
    QTest::newRow("play again") << Machine::Sound::PlayAgain << effects::PlayAgain << false;
    QTest::newRow("evaluation") << Machine::Sound::Evaluation << effects::evaluationSound(0) << true;
}

void GameSoundTest::machineEffects()
{
    QFETCH(Machine::Sound, sound);
    QFETCH(QString, file);
    QFETCH(bool, waited);
    FixedClock clock;
    Recorder out;
    GameSound game(&out, clock);
    game.play(sound);
    QCOMPARE(out.played, (std::vector<Recorder::Played>{{path(file), waited, false}}));
    QCOMPARE(game.player().FileName, file);
    // Wait must not outlast one play, or the next effect, such as a reel tick, would hold up the
    // game until it ended. The evaluation row is the one that sets it.
    QVERIFY(!game.player().Wait); // forgotten after the play
}

void GameSoundTest::windowEffects_data()
{
    QTest::addColumn<GameSound::Effect>("effect");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("waited");
    QTest::newRow("goodbye") << GameSound::Effect::Goodbye << effects::Goodbye << true;
    QTest::newRow("game over quit") << GameSound::Effect::GameOverQuit << effects::GameOverQuit << true;
    QTest::newRow("champion") << GameSound::Effect::Champion << effects::Champion << false;
}

void GameSoundTest::windowEffects()
{
    QFETCH(GameSound::Effect, effect);
    QFETCH(QString, file);
    QFETCH(bool, waited);
    FixedClock clock;
    Recorder out;
    GameSound game(&out, clock);
    game.play(effect);
    QCOMPARE(out.played, (std::vector<Recorder::Played>{{path(file), waited, false}}));
}

void GameSoundTest::evaluationSoundFollowsTheClock()
{
    FixedClock clock;
    QSet<QString> heard;
    // The loop runs the clock itself through 0 to 49 ms. Comparing with evaluationSound() alone
    // would also pass if it gave one file for every time, so the set checks that both files come
    // up.
    for (clock.msecs = 0; clock.msecs < 50; ++clock.msecs) {
        QCOMPARE(GameSound::file(Machine::Sound::Evaluation, clock), effects::evaluationSound(clock.msecs));
        heard.insert(GameSound::file(Machine::Sound::Evaluation, clock));
    }
    QCOMPARE(heard, (QSet<QString>{effects::Evaluation1, effects::Evaluation2}));
}

void GameSoundTest::readOutInPieces()
{
    FixedClock clock;
    Recorder out;
    GameSound game(&out, clock);
    game.readOut(250);
    std::vector<Recorder::Played> want;
    // The words are built from pieces: 250 is "two", "hundred", "fif", "ty". Each piece is played
    // in series so that it follows the one before, and the InSeries flag is cleared after the
    // last.
    for (const char *word : {"two", "hundred", "fif", "ty"})
        want.push_back({path(wordFile(QString::fromLatin1(word))), true, true});
    QCOMPARE(out.played, want);
    QVERIFY(!game.player().InSeries);
}

void GameSoundTest::followsTheMachine()
{
    ManualTicker reel(100), progress(1000), readOut(100);
    Machine machine(reel, progress, readOut);
    FixedClock clock;
    Recorder out;
    GameSound game(&out, clock);
    // From here on the machine's signals drive the sound. The test emits them itself, so no round
    // has to be played, and the connections act at once because everything runs in one thread.
    game.follow(machine);
    // Changing the balance makes no sound of its own: the list below starts with the accepted
    // stake. The read-out of 40 then gives "four" and "ty".
    machine.setBalance(40);
    emit machine.soundWanted(Machine::Sound::StakeAccepted);
    emit machine.readOut(40);
    QCOMPARE(out.played, (std::vector<Recorder::Played>{{path(effects::StakeAccepted), false, false},
                                                        {path(wordFile(QStringLiteral("four"))), true, true},
                                                        {path(wordFile(QStringLiteral("ty"))), true, true}}));
}

void GameSoundTest::missingFileSaidOnceAfterTheEvent()
{
    FixedClock clock;
    Recorder out;
    out.missing << path(effects::ReelTick);
    GameSound game(&out, clock);
    QSignalSpy said(&game, &GameSound::missing);
    // The failed open must not leave play() as an exception, since the caller is in the middle of
    // a game event. The message is kept for later, and the stake sound that follows is still
    // played.
    game.play(Machine::Sound::ReelTick);
    game.play(Machine::Sound::StakeAccepted); // the event goes on without the missing sound
    QCOMPARE(said.count(), 0);                // not while the event runs
    QCOMPARE(out.played, (std::vector<Recorder::Played>{{path(effects::StakeAccepted), false, false}}));
    // The signal comes through the event loop, which this macro runs while it waits. The text
    // arrives with a full stop added to the exception's message.
    QTRY_COMPARE(said.count(), 1);
    QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("Cannot open sound file %1: No such file.").arg(path(effects::ReelTick)));
    game.play(Machine::Sound::ReelTick); // the same file again: silent
    // Without this, a second message could still be waiting in the queue and the count would be 1
    // in any case.
    QCoreApplication::processEvents();
    QCOMPARE(said.count(), 1);
}

QTEST_GUILESS_MAIN(GameSoundTest)
#include "tst_gamesound.moc"
