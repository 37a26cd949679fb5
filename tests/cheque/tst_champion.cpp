// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The champion record and the way out of the game: who becomes champion, what record 0 of the
// roster file holds afterwards, and the panels and sounds of "champion", "&quit?" and "GOOOODBYE".

#include "support/controls.h"
#include "chequehelpers.h"
#include "round/roundhelpers.h"

#include <QCoreApplication>
#include <QListView>
#include <QTest>

using namespace cheque_test;

namespace {

// Drives the main window through its buttons and judges the result by the roster file's bytes, the
// visible panels and the recorded sounds. A test usually hands GameFixture the bytes of a roster
// file, champion first and players behind, starts the game, gets a player through loadLastPlayer
// or newPlayer and then presses RekBitBtn or BitBtn1. Both buttons lead to the same comparison
// with record 0, but only BitBtn1 goes on to the farewell panel. The fixture's clock supplies the
// date text, and its sound and dialog recorders are read after the click, so sounds of the setup
// must be cleared first where they would disturb a count.
const QString ChampionSound = QStringLiteral("data/Rekord2.wav");
const QString GoodbyeSound = QStringLiteral("data/tschue.wav");

/// Record 0 from earlier runs: a ten-letter name and a ten-character date, filler bytes set, so
/// that a shorter new champion shows what it leaves behind.
QByteArray longChampion()
{
    // A record is 44 bytes: name length at 0, name area 1 to 20, filler 21 to 23, balance 24 to
    // 27, rounds 28 to 31, date length at 32, date area 33 to 42, filler 43. Both numbers are
    // little-endian.
    QByteArray record(44, '\0');
    record.replace(21, 3, QByteArray::fromHex("aabbcc"));
    record[43] = '\xdd';
    return patched(record, "Maximilian", 333, 5, "31.12.1999");
}

/// Records the roster file as it is at the moment a widget is shown.
class ShowWatch : public QObject {
public:
    // Both the widget and the game must outlive the watch: the game is kept by reference and read
    // on every show. The tests declare the watch after the fixture, so it is destroyed first.
    ShowWatch(QWidget *watched, GameFixture &game) : m_game(game) { watched->installEventFilter(this); }
    QList<QByteArray> savAtShow;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt runs an event filter before the widget handles the event, so the bytes are those on
        // disk before the panel has reacted to being shown. Each show adds one entry, which also
        // reveals a panel shown twice.
        if (event->type() == QEvent::Show)
            savAtShow << m_game.savBytes();
        // False passes the event on; true would swallow the show event.
        return false;
    }

private:
    GameFixture &m_game;
};

// Counts plays that match in both path and waiting mode, so a champion sound played with the wrong
// mode is missed here and the caller's total no longer fits.
int timesPlayed(const FakeSound &sound, const QString &path, bool waited)
{
    int n = 0;
    for (const auto &p : sound.played)
        n += p.path == path && p.waited == waited;
    return n;
}

} // namespace

// Every test builds its own GameFixture, so no roster, clock or sound list carries over and the
// tests can run in any order. A slot ending in _data supplies the rows for the slot of the same
// name.
class ChampionTest : public QObject {
    Q_OBJECT
private slots:
    void championButton_data();
    void championButton();
    void newPlayerNeverSavedBecomesChampion();
    void secondPressShowsTheSameChampion();
    void missingChampionSoundStillStoresTheChampion();
    void quitWithRecordStoresChampionBeforeThePanel();
    void quitWithoutRecordSaysGoodbyeAtOnce_data();
    void quitWithoutRecordSaysGoodbyeAtOnce();
    void championOkWithoutQuitGoesBackToTheGame();
    void goodbyeWaitsForItsSoundAndCloses();
};

void ChampionTest::championButton_data()
{
    QTest::addColumn<QByteArray>("record0");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<qint32>("rounds");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QByteArray>("expected0");
    QTest::addColumn<QStringList>("shown"); // name, money, rounds, date on the panel

    const QByteArray def = defaultChampion();
    // A new champion needs strictly more than the old one: 333 against 333 leaves record 0
    // untouched, and the panel shows the reigning xxx instead of Ann.
    QTest::newRow("equal balance is no new champion")
        << def << "Ann" << "333" << 4 << "16.12.26" << def << QStringList{"xxx", "333", "0", "1.1.00"};
    QTest::newRow("below the champion") << def << "Ann" << "-5" << 4 << "16.12.26" << def
                                        << QStringList{"xxx", "333", "0", "1.1.00"};
    // "Bo" covers two of the three x's: the third stays in the name area behind the length.
    QTest::newRow("334 beats the default 333")
        << def << "Bo" << "334" << 7 << "16.12.26"
        << QByteArray::fromHex("02426f78"
                               "0000000000000000000000000000000000000000"
                               "4e010000"
                               "07000000"
                               "0831362e31322e3236"
                               "000000")
        << QStringList{"Bo", "334", "7", "16.12.26"};
    // "Bo" over "Maximilian" changes bytes 1 and 2 only, so "ximilian" stays behind the new length
    // 2. Likewise "1.2.26" covers six of the ten date characters.
    QTest::newRow("shorter name and date leave the old tails and fillers")
        << longChampion() << "Bo" << "334" << 7 << "1.2.26" << patched(longChampion(), "Bo", 334, 7, "1.2.26")
        << QStringList{"Bo", "334", "7", "1.2.26"};
    // The date area holds ten characters, and "Wednesday," with its comma is exactly ten.
    QTest::newRow("date text longer than 10 characters is cut")
        << def << "Ann" << "1000" << 0 << "Wednesday, 16 December 2026" << patched(def, "Ann", 1000, 0, "Wednesday,")
        << QStringList{"Ann", "1000", "0", "Wednesday,"};
    // Fills the name area to its last byte, which works only with one byte per character: Ü is
    // stored as dc, where UTF-8 would take two. Balance and rounds are both at the 32-bit signed
    // maximum.
    QTest::newRow("twenty-character name, non-ASCII")
        << def << QString::fromUtf8("Ünterwäldner Zoë 20c") << "2147483647" << 2147483647 << "16.12.26"
        << patched(def, QByteArray("\xdcnterw\xe4ldner Zo\xeb 20c"), 2147483647, 2147483647, "16.12.26")
        << QStringList{QString::fromUtf8("Ünterwäldner Zoë 20c"), "2147483647", "2147483647", "16.12.26"};
}

void ChampionTest::championButton()
{
    QFETCH(QByteArray, record0);
    QFETCH(QString, player);
    QFETCH(QString, balance);
    QFETCH(qint32, rounds);
    QFETCH(QString, dateText);
    QFETCH(QByteArray, expected0);
    QFETCH(QStringList, shown);

    const QByteArray stored = storedPlayer(player, balance.toInt(), rounds);
    // Ann or Bo goes last because loadLastPlayer picks the last entry; somePlayer in between shows
    // that writing record 0 leaves its neighbours alone.
    const QByteArray sav = record0 + somePlayer() + stored;
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    // Three records give two list entries: the champion in record 0 is not offered as a player.
    QCOMPARE(listbox::count(form.ui().InitBox), 2);
    QVERIFY(loadLastPlayer(form));
    game.clock.dateText = dateText;
    game.sound.played.clear();

    QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);

    // Compared as hex so that a failure prints readable bytes. The player's own record must stay
    // as it was too.
    QCOMPARE(game.savBytes().toHex(), (expected0 + somePlayer() + stored).toHex());
    QVERIFY(form.ui().RekordPan->isVisible());
    QCOMPARE((QStringList{form.ui().NameEdit->text(), form.ui().GeldEdit->text(), form.ui().SpieleEdit->text(),
                          form.ui().DatumEdit->text()}),
             shown);
    QCOMPARE(game.sound.paths(), QStringList{ChampionSound});
    QCOMPARE(game.sound.played.front().waited, false);
    QVERIFY(!form.ui().EndePanel->isVisible());
    // A sound that cannot be played is reported only after the click handler has returned, so
    // pending events must run before an empty error list means anything.
    QCoreApplication::processEvents();
    QCOMPARE(game.dialogs.errors, QStringList());
}

void ChampionTest::newPlayerNeverSavedBecomesChampion()
{
    // A modest champion, so that a new player's starting 250 beats it.
    const QByteArray record0 = patched(defaultChampion(), "xxx", 100, 0, "1.1.00");
    // The file holds the champion alone, so any record appended for Neo would make it longer than
    // the 44 bytes expected below.
    GameFixture game(&record0);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form, QStringLiteral("Neo")));

    form.ui().RekBitBtn->click();

    // The champion takes the name all the same, and the player still has no record of their own.
    QCOMPARE(game.savBytes().toHex(), patched(defaultChampion(), "Neo", 250, 0, "16.12.26").toHex());
    QCOMPARE(form.ui().NameEdit->text(), QStringLiteral("Neo"));
    QCOMPARE(form.ui().GeldEdit->text(), QStringLiteral("250"));
}

void ChampionTest::secondPressShowsTheSameChampion()
{
    const QByteArray ann = storedPlayer(QStringLiteral("Ann"), 334, 2);
    const QByteArray sav = defaultChampion() + ann;
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadLastPlayer(form));
    game.sound.played.clear();

    form.ui().RekBitBtn->click();
    const QByteArray afterFirst = game.savBytes();
    QCOMPARE(afterFirst, patched(defaultChampion(), "Ann", 334, 2, "16.12.26") + ann);
    form.ui().BitBtn3->click();
    QVERIFY(!form.ui().RekordPan->isVisible());

    // Same balance, a day later: no new champion, so the date stays.
    game.clock.dateText = QStringLiteral("17.12.26");
    // A round at stake 0 counts a third round and leaves the balance as it was.
    const qsizetype beforeRound = game.sound.played.size();
    // The round makes the player's data differ from the stored champion in rounds (3 against 2)
    // while the balance stays 334. A rewrite on an equal balance would then show up in rounds and
    // date alike.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("0"), 2, 3, 4));
    const int roundSounds = int(game.sound.played.size() - beforeRound);
    form.ui().RekBitBtn->click();
    QCOMPARE(game.savBytes(), afterFirst);
    QVERIFY(form.ui().RekordPan->isVisible());
    QCOMPARE(form.ui().DatumEdit->text(), QStringLiteral("16.12.26"));
    QCOMPARE(form.ui().SpieleEdit->text(), QStringLiteral("2"));
    QCOMPARE(timesPlayed(game.sound, ChampionSound, false), 2);
    // One champion sound for each press plus those of the round: closing the panel adds none.
    QCOMPARE(int(game.sound.played.size()), 2 + roundSounds);
}

void ChampionTest::missingChampionSoundStillStoresTheChampion()
{
    const QByteArray ann = storedPlayer(QStringLiteral("Ann"), 500);
    const QByteArray sav = defaultChampion() + ann;
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadLastPlayer(form));
    game.removeSound(QStringLiteral("Rekord2.wav"));

    form.ui().RekBitBtn->click();
    QCOMPARE(game.savBytes(), patched(defaultChampion(), "Ann", 500, 0, "16.12.26") + ann);
    form.ui().BitBtn3->click();
    // The second press asks for the missing sound again, which is what makes the single report
    // below a real check.
    form.ui().RekBitBtn->click();
    QCoreApplication::processEvents();
    // Reported once, after the handler; the game goes on without the sound.
    QCOMPARE(game.dialogs.errors.size(), 1);
    QVERIFY2(game.dialogs.errors.front().contains(QStringLiteral("Rekord2.wav")), qPrintable(game.dialogs.errors.front()));
    QVERIFY(form.ui().RekordPan->isVisible());
    QCOMPARE(form.ui().GeldEdit->text(), QStringLiteral("500"));
}

void ChampionTest::quitWithRecordStoresChampionBeforeThePanel()
{
    const QByteArray ann = storedPlayer(QStringLiteral("Ann"), 900, 12);
    const QByteArray sav = defaultChampion() + ann;
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadLastPlayer(form));
    // Installed before the click, since the panel is shown while the click is being handled.
    ShowWatch watch(form.ui().RekordPan, game);
    const QByteArray expected = patched(defaultChampion(), "Ann", 900, 12, "16.12.26") + ann;

    QTest::mouseClick(form.ui().BitBtn1, Qt::LeftButton);

    // Exactly one show, with the new champion already in the file. Storing only when the panel is
    // closed would lose the record if the game ended while it was up.
    QCOMPARE(watch.savAtShow, QList<QByteArray>{expected});
    QVERIFY(form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().EndePanel->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QCOMPARE(form.ui().NameEdit->text(), QStringLiteral("Ann"));
    QCOMPARE(game.sound.paths(), QStringList{ChampionSound});

    // The same OK button that otherwise returns to the game now leads to the farewell panel,
    // because the quit is still pending.
    QTest::mouseClick(form.ui().BitBtn3, Qt::LeftButton);
    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(form.ui().EndePanel->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    QCOMPARE(game.savBytes(), expected);

    // Ended without "GOOOODBYE": the champion is on disk.
    game.close();
    QCOMPARE(game.savBytes(), expected);
    QCOMPARE(game.dialogs.errors, QStringList());
}

void ChampionTest::quitWithoutRecordSaysGoodbyeAtOnce_data()
{
    QTest::addColumn<QString>("balance");
    QTest::newRow("equal to the champion") << "333";
    QTest::newRow("below the champion") << "12";
    QTest::newRow("negative") << "-40";
}

void ChampionTest::quitWithoutRecordSaysGoodbyeAtOnce()
{
    QFETCH(QString, balance);
    const QByteArray sav = defaultChampion() + storedPlayer(QStringLiteral("Ann"), balance.toInt());
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadLastPlayer(form));
    const QByteArray before = game.savBytes();
    game.sound.played.clear();

    QTest::mouseClick(form.ui().BitBtn1, Qt::LeftButton);

    QVERIFY(form.ui().EndePanel->isVisible());
    QVERIFY(form.ui().TschueButton->isVisible());
    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    QVERIFY(game.sound.played.empty());
    QCOMPARE(game.savBytes(), before);
    // No champion panel came up whose OK could use the pending quit. Left set, the flag would turn
    // a later champion OK into a farewell.
    QVERIFY(!form.machine().quitAfterChampion());
}

void ChampionTest::championOkWithoutQuitGoesBackToTheGame()
{
    // 400 beats 333, so the panel shows a new champion here; even then OK must not start the way
    // out.
    const QByteArray sav = defaultChampion() + storedPlayer(QStringLiteral("Ann"), 400);
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadLastPlayer(form));

    QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);
    QTest::mouseClick(form.ui().BitBtn3, Qt::LeftButton);

    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().EndePanel->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QVERIFY(form.isVisible());
}

void ChampionTest::goodbyeWaitsForItsSoundAndCloses()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form, QStringLiteral("Ann")));
    // The new player's balance is no record, so the farewell panel comes up without the champion
    // panel in between.
    form.ui().BitBtn1->click();
    QVERIFY(form.ui().EndePanel->isVisible());
    game.sound.played.clear();

    QTest::mouseClick(form.ui().TschueButton, Qt::LeftButton);

    QCOMPARE(game.sound.paths(), QStringList{GoodbyeSound});
    // The goodbye sound is played waiting, unlike the champion sound: the window closes right
    // after it and would otherwise cut it off.
    QCOMPARE(game.sound.played.front().waited, true);
    QVERIFY(!form.ui().EndePanel->isVisible());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.roster().isOpen());
    QCoreApplication::processEvents();
    QCOMPARE(game.dialogs.errors, QStringList());
}

// The class with Q_OBJECT is declared in this source file itself, so its generated moc code has to
// be included after it.
QTEST_MAIN(ChampionTest)
#include "tst_champion.moc"
