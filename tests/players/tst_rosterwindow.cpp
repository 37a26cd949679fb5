// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The roster as the window sees it: what start-up lists, how it stops on a roster file it cannot
// use, what the hide handler reports, and players surviving a restart.

#include "support/controls.h"
#include "playerwindow.h"
#include "round/roundhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace playerwindow;

namespace {

// Starts the window on different states of the file sav and checks the list, the reported errors
// and the bytes left behind. A readable roster leads to a filled list and a reset machine; a short
// or unopenable one stops start-up before the reset, with the window still usable. The later tests
// go on from there: they save, close and start again, to see where records land. Errors gather in
// game.dialogs.errors over a fixture's life, so their number tells which step complained.
const QString IoError103 = QStringLiteral("I/O error 103.");

// A start-up that stopped on the roster file: the window shows, the machine was never reset.
void verifyStoppedStartUp(TGlForm &form)
{
    // A failing check returns from this helper alone: Qt Test marks the test as failed, but the
    // caller runs on.
    QVERIFY(form.isVisible());
    QCOMPARE(listbox::count(form.ui().InitBox), 0);
    QVERIFY(lampsDark(form));
    // The reset writes the symbol texts, so empty fields show that it did not run.
    QCOMPARE(form.ui().Edit1->text(), QString());
    QCOMPARE(form.ui().Edit3->text(), QString());
    QVERIFY(form.ui().InitPanel->isVisible());
    // After a reset the abort button is hidden, as machineReset expects. Here it is still in view
    // because start-up stopped earlier.
    QVERIFY(form.ui().InitabortButton->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
}

} // namespace

class RosterWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpListsStoredPlayers_data();
    void startUpListsStoredPlayers();
    void shortFileStopsStartUp_data();
    void shortFileStopsStartUp();
    void saveAfterShortFileKeepsItsBytes();
    void unopenableSavIsLeftAlone();
    void appendGoesOverTrailingBytes();
    void savedPlayerComesBackAfterRestart();
};

// before is the file given to start-up and after what it must leave. They differ only where no
// champion can be read at all, with no file or an empty one.
void RosterWindowTest::startUpListsStoredPlayers_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("lines");

    // Start-up creates this single record when the file is missing or empty.
    const QByteArray fresh = recordBytes(RosterRecord::defaultChampion());
    RosterRecord champion = stored(QStringLiteral("Champ"), 9000, 41);
    champion.setDate(QStringLiteral("24.12.99"));

    // A name that once was longer leaves its tail behind the length byte.
    RosterRecord shortened = stored(QStringLiteral("Bartholomew"), 7);
    shortened.setName(QStringLiteral("Bo"));

    // Unsorted on purpose of order: "Zoe" comes before "adam", so a sorted list would fail. The
    // rest covers a negative balance, letters beyond ASCII, a full 20 letters, a shortened name
    // and an empty one.
    const QList<RosterRecord> players{
        stored(QStringLiteral("Zoe"), 250, 3),
        stored(QStringLiteral("adam"), -40),
        stored(QString::fromUtf8("Jürgen €"), 1234, 12),
        stored(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 1234),
        shortened,
        stored(QString(), 0),
    };
    const QByteArray many = rosterFileOf(players, champion);
    // Ten bytes are less than a record, so they must not become a third player.
    const QByteArray trailing = rosterFileOf(players.mid(0, 2)) + QByteArray(10, '\x7f');

    QTest::newRow("no file") << false << QByteArray() << fresh << QStringList();
    QTest::newRow("empty file") << true << QByteArray() << fresh << QStringList();
    QTest::newRow("champion only") << true << recordBytes(champion) << recordBytes(champion) << QStringList();
    QTest::newRow("players in file order") << true << many << many
                                           << QStringList{QStringLiteral("Zoe 250 $"), QStringLiteral("adam -40 $"),
                                                          QString::fromUtf8("Jürgen € 1234 $"),
                                                          QStringLiteral("ABCDEFGHIJKLMNOPQRST 1234 $"),
                                                          QStringLiteral("Bo 7 $"), QStringLiteral(" 0 $")};
    // Start-up leaves the odd bytes in the file as well as out of the list.
    QTest::newRow("bytes after the last record") << true << trailing << trailing
                                                 << QStringList{QStringLiteral("Zoe 250 $"), QStringLiteral("adam -40 $")};
}

void RosterWindowTest::startUpListsStoredPlayers()
{
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, lines);

    // A null pointer means no file, which is a different case from a pointer to empty bytes.
    GameFixture game(hasFile ? &before : nullptr);
    game.start();
    TGlForm &form = game.form();
    QCOMPARE(game.dialogs.errors, QStringList());
    QCOMPARE(listLines(form.ui().InitBox), lines);
    QCOMPARE(game.savBytes(), after);
    QCOMPARE(form.roster().champion(), recordAt(after, 0));
    QCOMPARE(form.roster().currentEntry(), -1);
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(machineReset(form));
    QCOMPARE(listbox::selectedCount(form.ui().InitBox), 0);

    // Closing runs the hide handler, which must close the roster without adding an error.
    game.close();
    QCOMPARE(game.dialogs.errors, QStringList());
    QVERIFY(!form.roster().isOpen());
}

void RosterWindowTest::shortFileStopsStartUp_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("1 byte") << 1;
    // All sizes here must stay below RosterRecord::Size, or the champion could be read and
    // start-up would not stop.
    QTest::newRow("21 bytes") << 21;
    QTest::newRow("43 bytes") << 43;
}

void RosterWindowTest::shortFileStopsStartUp()
{
    QFETCH(int, size);
    // The beginning of a valid champion record, so the length is the one thing wrong with the
    // file.
    const QByteArray before = recordBytes(RosterRecord::defaultChampion()).left(size);

    GameFixture game(&before);
    game.start();
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("Read beyond end of file.")});
    verifyStoppedStartUp(game.form());
    QCOMPARE(game.savBytes(), before);

    // The file did open, so hiding closes it without complaint.
    game.close();
    // Still the one error from start-up; closing has added none.
    QCOMPARE(game.dialogs.errors.size(), 1);
    QCOMPARE(game.savBytes(), before);
}

// Start-up stops on a 20-byte file, but the window still lets a player be created and saved.
void RosterWindowTest::saveAfterShortFileKeepsItsBytes()
{
    // The file holds no champion record, yet record 0 is still the champion's place: a player saved
    // now must neither land there nor lose the bytes already in the file.
    const QByteArray before = recordBytes(RosterRecord::defaultChampion()).left(20);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(press(form.ui().InitnewBtn));
    typeName(form, QStringLiteral("Nora"));
    QVERIFY(press(form.ui().InitOkBtn));
    QVERIFY(press(form.ui().SaveBtn));

    QCOMPARE(game.dialogs.errors.size(), 1);
    QCOMPARE(game.dialogs.messages, QStringList{QStringLiteral("saved")});
    QByteArray after = game.savBytes();
    // Nora's record begins at one full record length, not at byte 20, which gives two records in
    // all.
    QCOMPARE(after.size(), 2 * RosterRecord::Size);
    QCOMPARE(after.left(20), before);
    QCOMPARE(recordAt(after, 1), stored(QStringLiteral("Nora"), 250));
    QCOMPARE(listLines(form.ui().InitBox), QStringList{QStringLiteral("Nora 250 $")});
    // Row 0 belongs to record 1 although the list was empty after start-up; the next save finds
    // the record through this number.
    QCOMPARE(form.roster().currentEntry(), 0);

    // The next save rewrites that record, in step with its list line.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("50"), 2, 3, 4)); // lost: 200
    QVERIFY(press(form.ui().SaveBtn));
    after = game.savBytes();
    QCOMPARE(after.size(), 2 * RosterRecord::Size);
    QCOMPARE(recordAt(after, 1).balance(), 200);
    QCOMPARE(listLines(form.ui().InitBox), QStringList{QStringLiteral("Nora 200 $")});
}

// Start-up, the duplicate check and closing each meet the roster that could not be opened, and
// each adds one error. What lies at that path must survive all three.
void RosterWindowTest::unopenableSavIsLeftAlone()
{
    GameFixture game;
    // A directory takes the place of the file, so opening it as a file fails. The file inside
    // serves to show that nothing was removed or replaced.
    QVERIFY(QDir().mkpath(game.path(QStringLiteral("sav"))));
    QFile inside(game.path(QStringLiteral("sav/keep")));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("mine");
    inside.close();

    game.start();
    QCOMPARE(game.dialogs.errors, QStringList{IoError103});
    verifyStoppedStartUp(game.form());

    // The duplicate check of a new player meets the closed file: the player is not made.
    TGlForm &form = game.form();
    QVERIFY(press(form.ui().InitnewBtn));
    typeName(form, QStringLiteral("Nora"));
    QVERIFY(press(form.ui().InitOkBtn));
    // The second error comes from the duplicate check, which needs to read the records.
    QCOMPARE(game.dialogs.errors, (QStringList{IoError103, IoError103}));
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().NamePanel->isVisible());
    // The entry is kept, as it is for a refused name.
    QCOMPARE(form.ui().InitEdit->text(), QStringLiteral("Nora"));
    QVERIFY(!form.ui().GetBitBtn->isVisible());

    game.close();
    QCOMPARE(game.dialogs.errors, (QStringList{IoError103, IoError103, IoError103}));
    QVERIFY(QFileInfo(game.path(QStringLiteral("sav"))).isDir());
    QVERIFY(inside.open(QIODevice::ReadOnly));
    QCOMPARE(inside.readAll(), QByteArray("mine"));
}

// A new record goes to the next whole record position and not to the end of the file, otherwise
// the ten odd bytes would shift it.
void RosterWindowTest::appendGoesOverTrailingBytes()
{
    const QList<RosterRecord> players{stored(QStringLiteral("Zoe"), 250), stored(QStringLiteral("adam"), -40)};
    const QByteArray before = rosterFileOf(players) + QByteArray(10, '\x7f');
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    QVERIFY(press(form.ui().InitnewBtn));
    typeName(form, QStringLiteral("Nora"));
    QVERIFY(press(form.ui().InitOkBtn));
    QVERIFY(press(form.ui().SaveBtn));

    const QByteArray after = game.savBytes();
    // Champion, Zoe, adam and Nora: Nora's record starts where the ten bytes stood and covers
    // them.
    QCOMPARE(after.size(), 4 * RosterRecord::Size);
    QCOMPARE(after.left(3 * RosterRecord::Size), before.left(3 * RosterRecord::Size));
    QCOMPARE(recordAt(after, 3).name(), QStringLiteral("Nora"));
    QCOMPARE(form.roster().currentEntry(), 2);
}

// The first window is closed and its fixture gone before the second starts, so the bytes in sav
// are all that passes between them.
void RosterWindowTest::savedPlayerComesBackAfterRestart()
{
    QByteArray sav;
    {
        GameFixture first;
        first.start();
        TGlForm &form = first.form();
        QVERIFY(press(form.ui().InitnewBtn));
        // The ö is beyond ASCII, so the name is tested from key event to file and back.
        typeName(form, QString::fromUtf8("Sören"));
        QVERIFY(press(form.ui().InitOkBtn));
        // Three equal pictures at a stake of 10: 290 after one round.
        QVERIFY(round_test::playWholeRound(form, QStringLiteral("10"), 4, 4, 4));
        QVERIFY(press(form.ui().SaveBtn));
        first.close();
        QCOMPARE(first.dialogs.errors, QStringList());
        // Copied out after closing, so the restart sees the file as the first run finally left it.
        sav = first.savBytes();
    }

    GameFixture second(&sav);
    second.start();
    TGlForm &form = second.form();
    QCOMPARE(listLines(form.ui().InitBox), QStringList{QString::fromUtf8("Sören 290 $")});
    QVERIFY(pick(form.ui().InitBox, 0));
    QVERIFY(press(form.ui().InitloadBtn));
    QCOMPARE(form.roster().playerName(), QString::fromUtf8("Sören"));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("290"));
    // The round played before the save comes back from the record and is not counted anew.
    QCOMPARE(form.machine().rounds(), 1);
    QCOMPARE(form.roster().currentEntry(), 0);
    QCOMPARE(second.dialogs.errors, QStringList());
}

// Builds main() for this test program, separate from the player selection tests.
QTEST_MAIN(RosterWindowTest)
#include "tst_rosterwindow.moc"
