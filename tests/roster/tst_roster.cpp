// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The roster's operations on the bytes of the file, without a window; and two copies of the game on
// one file: a change refused when the file no longer holds what the list shows, never a record of
// another player written over.

#include "roster/roster.h"
#include "roster/rosterfiles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QByteArray savOf(const QList<RosterRecord> &players)
{
    QByteArray bytes = defaultChampionBytes();
    for (const RosterRecord &p : players)
        bytes += recordBytes(p);
    return bytes;
}

const QList<RosterRecord> ThreePlayers{player(QStringLiteral("Alice"), 100, 1), player(QStringLiteral("Bob"), 200, 2),
                                       player(QStringLiteral("Carl"), 300, 3)};

/// A roster opened and listed on path; its lines collected.
struct Opened {
    explicit Opened(const QString &path)
    {
        roster.open(path, 0);
        roster.list([this](const QString &line) { lines << line; });
    }
    Roster roster;
    QStringList lines;
};

/// The lines the roster's list model shows.
QStringList modelLines(Roster &roster)
{
    QAbstractItemModel *model = roster.players();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->index(row, 0).data().toString();
    return lines;
}

QStringList linesOf(const QList<RosterRecord> &players)
{
    QStringList lines;
    for (const RosterRecord &p : players)
        lines << listLine(p);
    return lines;
}

} // namespace

class RosterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void operations_data();
    void operations();
    void typedNamesFollowTheirEntries();
    void nameTaken();
    void championWritten();
    void otherCopyChangedTheFile_data();
    void otherCopyChangedTheFile();
    void outOfMemoryWhileListing();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void RosterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("sav"));
    QVERIFY(writeRaw(m_path, savOf(ThreePlayers)));
}

using Operation = std::function<void(Roster &)>;

void RosterTest::operations_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QList<RosterRecord>>("after");
    QTest::addColumn<int>("current");

    QList<RosterRecord> saved = ThreePlayers;
    saved[1].setBalance(999);
    saved[1].setRounds(7);
    QTest::newRow("save over a loaded player")
        << Operation([](Roster &r) { QVERIFY(r.load(1)); r.save(999, 7); }) << saved << 1;

    // Written from the buffer the listing left Carl in: his date stays, as the window's saves do.
    RosterRecord nora = player(QStringLiteral("Nora"), 250, 0);
    QTest::newRow("first save appends")
        << Operation([](Roster &r) { r.startNewPlayer(QStringLiteral("Nora")); r.save(250, 0); })
        << ThreePlayers + QList<RosterRecord>{nora} << 3;

    QList<RosterRecord> renamed = ThreePlayers;
    renamed[2].setName(QStringLiteral("Cy"));
    QTest::newRow("rename keeps the tail of the longer name")
        << Operation([](Roster &r) { QCOMPARE(r.beginRename(2), QStringLiteral("Carl")); r.rename(2, QStringLiteral("Cy")); })
        << renamed << -1;

    QTest::newRow("remove before the current player")
        << Operation([](Roster &r) { QVERIFY(r.load(2)); QVERIFY(r.remove(0)); })
        << QList<RosterRecord>{ThreePlayers[1], ThreePlayers[2]} << 1;
    QTest::newRow("remove the current player")
        << Operation([](Roster &r) { QVERIFY(r.load(1)); QVERIFY(r.remove(1)); })
        << QList<RosterRecord>{ThreePlayers[0], ThreePlayers[2]} << -1;
    QTest::newRow("no such entry: nothing removed or loaded")
        << Operation([](Roster &r) { QVERIFY(!r.remove(3)); QVERIFY(!r.remove(-1)); QVERIFY(!r.load(3)); })
        << ThreePlayers << -1;
}

void RosterTest::operations()
{
    QFETCH(Operation, operation);
    QFETCH(QList<RosterRecord>, after);
    QFETCH(int, current);

    Opened opened(m_path);
    QCOMPARE(opened.lines, (QStringList{QStringLiteral("Alice 100 $"), QStringLiteral("Bob 200 $"), QStringLiteral("Carl 300 $")}));
    QCOMPARE(modelLines(opened.roster), opened.lines);
    QAbstractItemModel *model = opened.roster.players();
    // Fails the test on any row announced out of step with the entries.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    operation(opened.roster);

    QCOMPARE(readRaw(m_path), savOf(after));
    QCOMPARE(opened.roster.entries(), after.size());
    QCOMPARE(opened.roster.currentEntry(), current);
    QCOMPARE(added.size() + changed.size() + removed.size(), after == ThreePlayers ? 0 : 1);
    // The list shows what the file holds.
    QCOMPARE(modelLines(opened.roster), linesOf(after));
}

// A name typed longer than a record holds stays whole in its line, also when its write fails,
// until the entry is saved again; it moves with its entry when a line above it goes.
void RosterTest::typedNamesFollowTheirEntries()
{
    const QString longName = QStringLiteral("Bartholomew Ferdinand");
    Opened opened(m_path);
    QAbstractItemModelTester tester(opened.roster.players(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    opened.roster.beginRename(1);
    opened.roster.rename(1, longName);
    QCOMPARE(modelLines(opened.roster).at(1), longName + QStringLiteral(" 200 $"));
    QCOMPARE(readRaw(m_path).mid(2 * RosterRecord::Size + 1, 20), longName.left(20).toLatin1());

    QVERIFY(opened.roster.remove(0));
    QCOMPARE(modelLines(opened.roster), (QStringList{longName + QStringLiteral(" 200 $"), QStringLiteral("Carl 300 $")}));

    // Saved again, the entry shows its record: the loaded player's name, as the file holds it.
    QVERIFY(opened.roster.load(0));
    opened.roster.save(250, 4);
    QCOMPARE(modelLines(opened.roster), (QStringList{longName.left(20) + QStringLiteral(" 250 $"), QStringLiteral("Carl 300 $")}));

    // Listed anew, every line is the record's.
    opened.roster.beginRename(1);
    opened.roster.rename(1, longName);
    opened.roster.list();
    QCOMPARE(modelLines(opened.roster), (QStringList{longName.left(20) + QStringLiteral(" 250 $"), longName.left(20) + QStringLiteral(" 300 $")}));
}

void RosterTest::nameTaken()
{
    Opened opened(m_path);
    QVERIFY(opened.roster.nameTaken(QStringLiteral("Bob")));
    QVERIFY(!opened.roster.nameTaken(QStringLiteral("bob")));
    QVERIFY(!opened.roster.nameTaken(QStringLiteral("Bob ")));
}

void RosterTest::championWritten()
{
    Opened opened(m_path);
    opened.roster.startNewPlayer(QStringLiteral("Dora"));
    opened.roster.recordChampion(5000, 12, QStringLiteral("16.12.26"));
    QCOMPARE(opened.roster.champion().name(), QStringLiteral("Dora"));
    QCOMPARE(opened.roster.champion().balance(), 5000);
    QCOMPARE(readRaw(m_path).left(RosterRecord::Size), recordBytes(opened.roster.champion()));
    QCOMPARE(readRaw(m_path).mid(RosterRecord::Size), savOf(ThreePlayers).mid(RosterRecord::Size));

    Opened again(m_path);
    QCOMPARE(again.roster.champion(), opened.roster.champion());
}

// Copy B lists (and maybe loads), then copy A changes the file behind its back, then B tries a
// change. B refuses it and writes nothing: the file stays as A left it, and B keeps its list.
void RosterTest::otherCopyChangedTheFile_data()
{
    QTest::addColumn<Operation>("beforeA");
    QTest::addColumn<Operation>("byA");
    QTest::addColumn<Operation>("byB");

    const Operation nothing = [](Roster &) {};
    const Operation loadBob = [](Roster &b) { QVERIFY(b.load(1)); };
    const Operation saveB = [](Roster &b) { b.save(1, 1); };
    const Operation appendB = [](Roster &b) { b.startNewPlayer(QStringLiteral("Ben")); b.save(250, 0); };
    QTest::newRow("A removed the player B saves") << loadBob << Operation([](Roster &a) { QVERIFY(a.remove(1)); }) << saveB;
    QTest::newRow("A removed the player before B's") << loadBob << Operation([](Roster &a) { QVERIFY(a.remove(0)); }) << saveB;
    QTest::newRow("A renamed the player B saves")
        << loadBob << Operation([](Roster &a) { a.beginRename(1); a.rename(1, QStringLiteral("Zed")); }) << saveB;
    QTest::newRow("A saved over the player B saves")
        << loadBob << Operation([](Roster &a) { QVERIFY(a.load(1)); a.save(5, 5); }) << saveB;
    QTest::newRow("A appended, B appends")
        << nothing << Operation([](Roster &a) { a.startNewPlayer(QStringLiteral("Ann")); a.save(250, 0); }) << appendB;
    QTest::newRow("A appended, B appends twice")
        << nothing << Operation([](Roster &a) { a.startNewPlayer(QStringLiteral("Ann")); a.save(250, 0); })
        << Operation([=](Roster &b) {
               QVERIFY_THROWS_EXCEPTION(ERosterChanged, appendB(b));
               appendB(b);
           });
    QTest::newRow("A removed the last player, B removes it") << nothing << Operation([](Roster &a) { QVERIFY(a.remove(2)); })
                                                             << Operation([](Roster &b) { b.remove(2); });
    QTest::newRow("A removed a player, B renames the last") << nothing << Operation([](Roster &a) { QVERIFY(a.remove(0)); })
                                                            << Operation([](Roster &b) { b.beginRename(2); });
    QTest::newRow("A removed a player, B loads") << nothing << Operation([](Roster &a) { QVERIFY(a.remove(0)); })
                                                 << Operation([](Roster &b) { b.load(0); });
}

void RosterTest::otherCopyChangedTheFile()
{
    QFETCH(Operation, beforeA);
    QFETCH(Operation, byA);
    QFETCH(Operation, byB);

    Opened a(m_path), b(m_path);
    beforeA(b.roster);
    byA(a.roster);
    const QByteArray leftByA = readRaw(m_path);
    QVERIFY_THROWS_EXCEPTION(ERosterChanged, byB(b.roster));
    QCOMPARE(readRaw(m_path), leftByA);
}

// Memory running out while the list is filled: what the list took is released before the error
// goes on to the window, which then needs memory to tell the player; the file is untouched.
void RosterTest::outOfMemoryWhileListing()
{
    const QByteArray before = savOf(ThreePlayers);
    QVERIFY(writeRaw(m_path, before));
    Roster roster;
    roster.open(m_path, 0);
    int lines = 0;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, roster.list([&](const QString &) {
        if (++lines == 3)
            throw std::bad_alloc();
    }));
    QCOMPARE(roster.entries(), 0);
    QCOMPARE(roster.players()->rowCount(), 0);
    roster.close();
    QCOMPARE(readRaw(m_path), before);
}

QTEST_GUILESS_MAIN(RosterTest)
#include "tst_roster.moc"
