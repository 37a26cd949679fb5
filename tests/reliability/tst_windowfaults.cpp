// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File faults met through the window: save, first save, rename, clear and the champion. The player
// sees the error, no other player's record changes, and once the fault is gone the same click does
// exactly its job. Start-up finishes a change a killed run left half done.

#include "support/controls.h"
#include "players/playerwindow.h"
#include "round/roundhelpers.h"
#include "reliability/faultysys.h"
#include "roster/players.h"
#include "roster/roster.h"

#include <QFile>

using namespace faults;
using namespace playerwindow;

namespace {

constexpr int R = RosterRecord::Size;
const QString Saved = QStringLiteral("saved");

QList<RosterRecord> fivePlayers()
{
    QList<RosterRecord> players;
    for (const char *name : {"Anna", "Bernadette", "Carl", "Dora", "Emil"})
        players << stored(QString::fromLatin1(name), 100 + int(players.size()), 3);
    return players;
}

/// Every record but `except` (-1: none) as in before, and no more records than before.
bool othersKept(const QByteArray &before, const QByteArray &after, int except)
{
    if (after.size() != before.size())
        return false;
    for (qsizetype at = 0; at < before.size(); at += R) {
        if (at / R != except && after.mid(at, R) != before.mid(at, R))
            return false;
    }
    return true;
}

/// Loads list row and comes back to the selection panel.
bool load(TGlForm &form, int row)
{
    return pick(form.ui().InitBox, row) && press(form.ui().InitloadBtn) && !form.ui().InitPanel->isVisible();
}

} // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void saveFails_data();
    void saveFails();
    void firstSaveFails();
    void renameFails();
    void clearFails_data();
    void clearFails();
    void championNotWritten();
    void savDeletedWhilePlaying();
    void otherCopyChangedSav_data();
    void otherCopyChangedSav();
    void startUpAfterKill_data();
    void startUpAfterKill();
    void foreignJournalAtStartUp();
    void folderRefusesTheJournal();
};

void WindowFaultsTest::saveFails_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("written"); // the record got to the file before the failure

    QTest::newRow("journal on a full disk") << Fault{Call::Pwrite, Target::Journal, 0, ENOSPC} << "Disk full." << false;
    QTest::newRow("journal cannot be made") << Fault{Call::Open, Target::Journal, 0, EMFILE} << "Too many open files."
                                            << false;
    QTest::newRow("EIO writing the record") << Fault{Call::Pwrite, Target::Sav, 0, EIO} << "I/O error 5." << false;
    QTest::newRow("record written, sync fails") << Fault{Call::Fsync, Target::Sav, 0, EIO} << "I/O error 5." << true;
}

void WindowFaultsTest::saveFails()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(bool, written);

    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(load(form, 1));
    // A lost round of 100 takes Bernadette from 101 to 1 and counts a fourth round.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("100"), 2, 3, 4));

    FaultySys sys;
    sys.arm(fault);
    QVERIFY(press(form.ui().SaveBtn));
    QVERIFY(sys.failed());
    QCOMPARE(game.dialogs.errors, QStringList{error});
    QCOMPARE(game.dialogs.messages, QStringList());
    QVERIFY(othersKept(before, game.savBytes(), 2));
    QVERIFY(!QFile::exists(game.path(QStringLiteral("sav.journal"))));
    // The list line is replaced after the write: it shows what the file holds.
    QCOMPARE(listbox::line(form.ui().InitBox, 1), written ? QStringLiteral("Bernadette 1 $") : listLine(players[1]));

    sys.disarm();
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.messages, QStringList{Saved});
    QList<RosterRecord> expected = players;
    expected[1].setBalance(1);
    expected[1].setRounds(4);
    QCOMPARE(game.savBytes(), rosterFileOf(expected));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(expected));
}

// The first save of a new player fails: no list line, still no record of its own, so the save that
// works afterwards appends it once.
void WindowFaultsTest::firstSaveFails()
{
    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(press(form.ui().InitnewBtn));
    typeName(form, QStringLiteral("Nora"));
    QVERIFY(press(form.ui().InitOkBtn));

    FaultySys sys;
    sys.arm({Call::Pwrite, Target::Journal, 0, ENOSPC});
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("Disk full.")});
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(listbox::count(form.ui().InitBox), players.size());
    QCOMPARE(form.roster().currentEntry(), -1);

    sys.disarm();
    QVERIFY(press(form.ui().SaveBtn));
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.messages, (QStringList{Saved, Saved}));
    const QList<RosterRecord> expected = players + QList<RosterRecord>{stored(QStringLiteral("Nora"), 250)};
    QCOMPARE(game.savBytes(), rosterFileOf(expected));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(expected));
    QCOMPARE(form.roster().currentEntry(), 5);
}

// A rename whose write fails stays in rename mode with the new name already in the list line, as
// designed; the file keeps the old name until the next OK goes through.
void WindowFaultsTest::renameFails()
{
    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(pick(form.ui().InitBox, 2));
    QVERIFY(press(form.ui().InitChangeBtn));
    typeName(form, QStringLiteral("Zed"));

    FaultySys sys;
    sys.arm({Call::Pwrite, Target::Journal, 0, ENOSPC});
    QVERIFY(press(form.ui().ChangeOkBtn));
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("Disk full.")});
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(listbox::line(form.ui().InitBox, 2), QStringLiteral("Zed 102 $"));
    QVERIFY(form.ui().ChangeOkBtn->isVisible());
    QVERIFY(!form.ui().InitBox->isEnabled());

    sys.disarm();
    QVERIFY(press(form.ui().ChangeOkBtn));
    QList<RosterRecord> expected = players;
    expected[2].setName(QStringLiteral("Zed"));
    QCOMPARE(game.savBytes(), rosterFileOf(expected));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(expected));
    QVERIFY(!form.ui().NamePanel->isVisible());
    QCOMPARE(game.dialogs.errors.size(), 1);
}

void WindowFaultsTest::clearFails_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("moved"); // records moved down before the failure

    QTest::newRow("journal on a full disk") << Fault{Call::Pwrite, Target::Journal, 1, ENOSPC} << "Disk full." << false;
    // The first read is the check that the file still holds the player; the second reads for the journal.
    QTest::newRow("EIO reading for the journal") << Fault{Call::Pread, Target::Sav, 1, EIO} << "I/O error 5." << false;
    QTest::newRow("moved, not cut") << Fault{Call::Ftruncate, Target::Sav, 0, EIO} << "I/O error 5." << true;
}

// A removal that fails keeps its list entry. Refused before anything moved, the file is as it was and
// the next click removes the player; failed after the move, the records stay moved and the file is
// not cut, as designed, and no player but the removed one is lost.
void WindowFaultsTest::clearFails()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(bool, moved);

    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(pick(form.ui().InitBox, 1));

    FaultySys sys;
    sys.arm(fault);
    QVERIFY(press(form.ui().InitclearBtn));
    QVERIFY(sys.failed());
    QCOMPARE(game.dialogs.errors, QStringList{error});
    QCOMPARE(listLines(form.ui().InitBox), storedLines(players));
    QVERIFY(!QFile::exists(game.path(QStringLiteral("sav.journal"))));
    sys.disarm();

    QList<RosterRecord> without = players;
    without.removeAt(1);
    if (moved) {
        QCOMPARE(game.savBytes(), rosterFileOf(without) + recordBytes(players.last()));
        return;
    }
    QCOMPARE(game.savBytes(), before);
    QVERIFY(pick(form.ui().InitBox, 1));
    QVERIFY(press(form.ui().InitclearBtn));
    QCOMPARE(game.savBytes(), rosterFileOf(without));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(without));
}

// A new champion that cannot be written leaves record 0 and every player as they were.
void WindowFaultsTest::championNotWritten()
{
    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(load(form, 0));
    // Three equal pictures at a stake of 100 take Anna from 100 to 500, above the champion's 333.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("100"), 4, 4, 4));

    FaultySys sys;
    sys.arm({Call::Pwrite, Target::Journal, 0, ENOSPC});
    QVERIFY(press(form.ui().RekBitBtn));
    QVERIFY(sys.failed());
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("Disk full.")});
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(form.roster().champion().balance(), recordAt(before, 0).balance());

    // Once the disk has room again, the next check writes the champion after all.
    sys.disarm();
    QVERIFY(press(form.ui().RekBitBtn));
    QCOMPARE(form.roster().champion().balance(), 500);
    QCOMPARE(recordAt(game.savBytes(), 0).balance(), 500);
}

// The roster file deleted while the game runs: a save would vanish with the file at exit, so it is
// refused, and "saved" is not said.
void WindowFaultsTest::savDeletedWhilePlaying()
{
    const QByteArray before = rosterFileOf(fivePlayers());
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(load(form, 3));
    QVERIFY(QFile::remove(game.path(QStringLiteral("sav"))));
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(game.dialogs.messages, QStringList());
    QVERIFY(!QFile::exists(game.path(QStringLiteral("sav.journal"))));
}

// A second copy of the game changes sav while this one plays. This copy's save, rename or removal
// then refuses with an error, writes nothing (no other player's record is overwritten) and does
// not crash, however often it is clicked. A refused rename does not open the rename panel, which
// would hold the list locked for a rename that can never be written.
void WindowFaultsTest::otherCopyChangedSav_data()
{
    QTest::addColumn<bool>("loadFirst");   // this copy loads Bernadette before the other copy acts
    QTest::addColumn<int>("otherRemoves"); // entry the other copy removes, -1: it appends a player
    QTest::addColumn<QString>("button");   // what this copy clicks, twice

    QTest::newRow("the loaded player removed, save") << true << 1 << "SaveBtn";
    QTest::newRow("a player before the loaded one removed, save") << true << 0 << "SaveBtn";
    QTest::newRow("a player appended, first save of a new one") << false << -1 << "SaveBtn";
    QTest::newRow("a player removed, clear the last") << false << 0 << "InitclearBtn";
    QTest::newRow("a player removed, rename the last") << false << 0 << "InitChangeBtn";
}

void WindowFaultsTest::otherCopyChangedSav()
{
    QFETCH(bool, loadFirst);
    QFETCH(int, otherRemoves);
    QFETCH(QString, button);

    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    if (loadFirst) {
        QVERIFY(load(form, 1));
    } else if (button == QLatin1String("SaveBtn")) {
        QVERIFY(press(form.ui().InitnewBtn));
        typeName(form, QStringLiteral("Nora"));
        QVERIFY(press(form.ui().InitOkBtn));
    }

    Roster other;
    other.open(game.path(QStringLiteral("sav")), 0);
    other.list([](const QString &) {});
    if (otherRemoves >= 0) {
        QVERIFY(other.remove(otherRemoves));
    } else {
        other.startNewPlayer(QStringLiteral("Otto"));
        other.save(250, 0);
    }
    other.close();
    const QByteArray leftByOther = game.savBytes();

    for (int click = 1; click <= 2; ++click) {
        if (button != QLatin1String("SaveBtn"))
            QVERIFY(pick(form.ui().InitBox, players.size() - 1));
        QVERIFY(press(form.component<QPushButton>(button)));
        QCOMPARE(game.dialogs.errors.size(), click);
        QVERIFY(game.dialogs.errors.last().startsWith(QStringLiteral("The roster file sav was changed outside this game")));
        QCOMPARE(game.savBytes(), leftByOther);
    }
    QCOMPARE(game.dialogs.messages, QStringList());
    QCOMPARE(listLines(form.ui().InitBox), storedLines(players));
    QVERIFY(!form.ui().NamePanel->isVisible());
    QVERIFY(form.ui().InitBox->isEnabled());
}

void WindowFaultsTest::startUpAfterKill_data()
{
    QTest::addColumn<Target>("diedIn");
    QTest::addColumn<bool>("finished");

    QTest::newRow("killed writing the journal") << Target::Journal << false;
    QTest::newRow("killed moving the records") << Target::Sav << true;
}

// A removal killed half way: the next start lists the players as before it or as after it.
void WindowFaultsTest::startUpAfterKill()
{
    QFETCH(Target, diedIn);
    QFETCH(bool, finished);

    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    {
        FaultySys sys;
        RecordFile file;
        QVERIFY(file.open(game.path(QStringLiteral("sav"))));
        sys.crashAt(2, true, diedIn);
        try {
            players::remove(file, 0);
        } catch (const Crash &) {
        }
        QVERIFY(sys.crashed());
    }
    QVERIFY(QFile::exists(game.path(QStringLiteral("sav.journal"))));

    game.start();
    const QList<RosterRecord> expected = finished ? players.mid(1) : players;
    QCOMPARE(game.dialogs.errors, QStringList());
    QCOMPARE(listLines(game.form().ui().InitBox), storedLines(expected));
    QCOMPARE(game.savBytes(), rosterFileOf(expected));
    QVERIFY(!QFile::exists(game.path(QStringLiteral("sav.journal"))));
}

// A journal that describes no change the game makes (here: cut the file to nothing) is dropped; the
// player is told once and the roster is listed as it is.
void WindowFaultsTest::foreignJournalAtStartUp()
{
    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    QFile journal(game.path(QStringLiteral("sav.journal")));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray("ZNDVJNL3") + QByteArray(92, '\0'));
    journal.close();

    game.start();
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("sav.journal was damaged or not about this roster file; it "
                                                             "was removed and the roster left as it was.")});
    QCOMPARE(listLines(game.form().ui().InitBox), storedLines(players));
    QCOMPARE(game.savBytes(), before);
    QVERIFY(!QFile::exists(game.path(QStringLiteral("sav.journal"))));
}

// The folder does not let the game make its journal: saves and removals still work, in place, and
// the player is told so once.
void WindowFaultsTest::folderRefusesTheJournal()
{
    const QList<RosterRecord> players = fivePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(load(form, 1));
    // A lost round of 100 takes Bernadette from 101 to 1 and counts a fourth round.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("100"), 2, 3, 4));

    FaultySys sys;
    sys.arm({Call::Open, Target::Journal, 0, EACCES});
    const QStringList told{QStringLiteral("The folder of sav cannot be written: changes to it are saved without their "
                                          "journal.")};
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.messages, QStringList{Saved});
    QCOMPARE(game.dialogs.errors, told);
    QVERIFY(press(form.ui().SaveBtn));
    QCOMPARE(game.dialogs.messages, (QStringList{Saved, Saved}));
    QVERIFY(press(form.ui().LoadBtn));
    QVERIFY(pick(form.ui().InitBox, 3) && press(form.ui().InitclearBtn));
    QVERIFY(sys.failed());
    QCOMPARE(game.dialogs.errors, told);

    QList<RosterRecord> expected = players;
    expected[1].setBalance(1);
    expected[1].setRounds(4);
    expected.removeAt(3);
    QCOMPARE(game.savBytes(), rosterFileOf(expected));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(expected));
}

QTEST_MAIN(WindowFaultsTest)
#include "tst_windowfaults.moc"
