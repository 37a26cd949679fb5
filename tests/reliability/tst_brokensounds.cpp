// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every recording missing or broken, on the game's real sound output (SDL's silent dummy driver):
// each file the round reaches for is reported once through the error display, and the round still
// comes to its evaluation and its spoken balance. A recording broken after it was played is noticed.

#include "support/controls.h"
#include "round/roundhelpers.h"
#include "sound/sdlsoundoutput.h"
#include "support/gamefixture.h"
#include "support/watchedoutput.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTest>

using namespace round_test;

namespace {

enum Damage { Missing, Empty, NotWav, HeaderCut, NoSamples, SamplesCut };

/// What the error display says about a file damaged so; empty when it still plays (perhaps silently).
QString reason(Damage damage)
{
    switch (damage) {
    case Missing: return qt_error_string(ENOENT);
    case Empty: return QStringLiteral("not a valid WAV file (the file is empty)");
    case NotWav:
    case HeaderCut: return QStringLiteral("not a valid WAV file (");
    case NoSamples:
    case SamplesCut: break;
    }
    return QString();
}

} // namespace

class BrokenSoundsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRecordingBroken_data();
    void everyRecordingBroken();
    void brokenAfterPlaying();

private:
    /// Damages every recording in the working directory; kind -1 gives the files different damages.
    static QHash<QString, Damage> damageAll(GameFixture &game, int kind);
    /// A round for a new player that wins 200: evaluation, spoken balance, OK.
    static void playWinningRound(TGlForm &form, int round);
    /// Empty when each file asked for that cannot be played was reported exactly once, with its
    /// reason, in the order first asked for; else what differs.
    static QString reportProblem(const QStringList &errors, const QStringList &asked, const QHash<QString, Damage> &damage);
};

void BrokenSoundsTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
}

QHash<QString, Damage> BrokenSoundsTest::damageAll(GameFixture &game, int kind)
{
    const QDir assets(qEnvironmentVariable("ZANDAVO_SOURCE_DIR") + QStringLiteral("/assets/data"));
    const QStringList files = assets.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    QHash<QString, Damage> damage;
    for (qsizetype i = 0; i < files.size(); ++i) {
        static const Damage mixed[] = {Missing, Empty, NotWav, HeaderCut, SamplesCut};
        const Damage d = kind < 0 ? mixed[i % 5] : Damage(kind);
        const QString target = game.path(QStringLiteral("data/") + files[i]);
        QFile original(assets.filePath(files[i]));
        if (!original.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(original.fileName()));
        const QByteArray wav = original.readAll();
        QFile::remove(target); // a link into assets/: never write through it
        damage.insert(QStringLiteral("data/") + files[i], d);
        QByteArray bytes;
        switch (d) {
        case Missing: continue;
        case Empty: break;
        case NotWav: bytes = "this is no sound at all"; break;
        case HeaderCut: bytes = wav.left(30); break; // cut inside the format chunk
        case NoSamples: bytes = wav.left(44); break; // a whole header, not one sample
        case SamplesCut: bytes = wav.left(44 + 200); break;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(target));
    }
    return damage;
}

void BrokenSoundsTest::playWinningRound(TGlForm &form, int round)
{
    QVERIFY(playRound(form, QStringLiteral("50"), 2, 2, 2));
    QCOMPARE(form.ui().AuswertEdit2->text(), QStringLiteral("Your profit is 200"));
    const QString balance = QString::number(250 + 200 * round);
    QCOMPARE(form.ui().PunkteEdit->text(), balance);
    tickSpeech(form);
    QCOMPARE(form.ui().AuswertEdit4->text(), QLatin1Char('"') + balance + QLatin1Char('"'));
    QVERIFY(!ui::HilfTimer2(form)->enabled());
    QVERIFY(form.ui().LoadBtn->isEnabled());
    form.ui().BitBtn2->click();
    QVERIFY(form.ui().SpiBitBtn->isEnabled());
    QCoreApplication::processEvents();
}

QString BrokenSoundsTest::reportProblem(const QStringList &errors, const QStringList &asked,
                                       const QHash<QString, Damage> &damage)
{
    QStringList expected; // unplayable files, in the order first asked for
    for (const QString &path : asked) {
        if (!reason(damage.value(path, SamplesCut)).isEmpty() && !expected.contains(path))
            expected << path;
    }
    if (errors.size() != expected.size())
        return QStringLiteral("%1 reports for %2 unplayable files:\n%3")
            .arg(errors.size())
            .arg(expected.size())
            .arg(errors.join(u'\n'));
    for (qsizetype i = 0; i < errors.size(); ++i) {
        const QString start = QStringLiteral("Cannot open sound file \"%1\": %2").arg(expected[i], reason(damage[expected[i]]));
        if (!errors[i].startsWith(start))
            return errors[i] + QStringLiteral("\nexpected: ") + start;
    }
    return QString();
}

void BrokenSoundsTest::everyRecordingBroken_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("missing") << int(Missing);
    QTest::newRow("zero bytes") << int(Empty);
    QTest::newRow("not a WAV") << int(NotWav);
    QTest::newRow("header cut short") << int(HeaderCut);
    QTest::newRow("header without samples") << int(NoSamples);
    QTest::newRow("samples cut short") << int(SamplesCut);
    // Each file one of the damages that are reported or still play.
    QTest::newRow("each file another way") << -1;
}

void BrokenSoundsTest::everyRecordingBroken()
{
    QFETCH(int, kind);

    GameFixture game; // its working directory and every fake but the sound
    WatchedOutput sound;
    QCOMPARE(sound.real.driverName(), QStringLiteral("dummy"));
    TGlForm form(Platform{&game.dialogs, &sound, &game.clock, &game.timers});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QHash<QString, Damage> damage = damageAll(game, kind);
    QVERIFY(newPlayer(form));

    playWinningRound(form, 1);
    if (QTest::currentTestFailed())
        return;
    // The stake effect, the reel ticks, an evaluation effect and the pieces of "four hundred fifty".
    QVERIFY(sound.asked.contains(QStringLiteral("data/Anfang.wav")));
    QVERIFY(sound.asked.contains(QStringLiteral("data/Wechsel.wav")));
    QVERIFY(sound.asked.contains(QStringLiteral("data/four.wav")));
    QString problem = reportProblem(game.dialogs.errors, sound.asked, damage);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The second round ("six hundred fifty") reports only what the first did not ask for.
    playWinningRound(form, 2);
    QVERIFY(sound.asked.contains(QStringLiteral("data/six.wav")));
    problem = reportProblem(game.dialogs.errors, sound.asked, damage);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A recording that played (here: one cut to its first 200 bytes of samples) and is then replaced by a
// broken file is decoded again and reported, not served from the cache.
void BrokenSoundsTest::brokenAfterPlaying()
{
    GameFixture game;
    WatchedOutput sound;
    TGlForm form(Platform{&game.dialogs, &sound, &game.clock, &game.timers});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    damageAll(game, SamplesCut);
    QVERIFY(newPlayer(form));
    playWinningRound(form, 1);
    QCOMPARE(game.dialogs.errors, QStringList());

    sound.asked.clear();
    const QHash<QString, Damage> damage = damageAll(game, NotWav);
    playWinningRound(form, 2);
    QVERIFY(!game.dialogs.errors.isEmpty());
    const QString problem = reportProblem(game.dialogs.errors, sound.asked, damage);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(BrokenSoundsTest)
#include "tst_brokensounds.moc"
