// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program dies at every point of every change to the roster file, with a write cut off at a page
// boundary or before it began. The next start must find the file as it was before the change or as
// after it, never in between, and must drop or finish the journal. Also: journals cut short, damaged
// or about another file, and faults while finishing one.

#include "reliability/faultysys.h"
#include "roster/players.h"
#include "roster/rosterfiles.h"
#include "roster/savinit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace faults;

namespace {

constexpr int R = RosterRecord::Size;

QByteArray numberedRoster(int records, int trailing = 0)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i, i % 7));
    return bytes + QByteArray(trailing, '\x7e');
}

using Operation = std::function<void(RecordFile &)>;

Operation writeAt(int record, const QString &name)
{
    return [record, name](RecordFile &f) {
        f.seek(record < 0 ? f.count() : record);
        f.write(player(name, 4711, 3, QStringLiteral("1.2.03")));
        f.sync();
    };
}

Operation removeEntry(int entry)
{
    return [entry](RecordFile &f) { players::remove(f, entry); };
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class CrashPointsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void crashAnywhere_data();
    void crashAnywhere();
    void crashWhileFinishing();
    void crashWithRemovalJournalLeft_data();
    void crashWithRemovalJournalLeft();
    void removalJournalThatWillNotGo();
    void damagedJournalIsDropped();
    void journalAboutAnotherFile_data();
    void journalAboutAnotherFile();
    void journalOfAMissingFileGoes();
    void journalThatIsNoFile();
    void faultWhileFinishingKeepsJournal_data();
    void faultWhileFinishingKeepsJournal();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("sav")); }
    QString journal() const { return RecordFile::journalPath(path()); }
    // The file after op ran on before, undisturbed.
    QByteArray changed(const QByteArray &before, const Operation &op);
    // Leaves before in the file with the journal of op, dying where crashAt says; true when it died.
    bool crash(const QByteArray &before, const Operation &op, int n, bool torn, Target target = Target::Any);
    // What the next start leaves in the file; recovery tells what it did about a journal.
    QByteArray restart(RecordFile::Recovery *recovery = nullptr);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CrashPointsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QByteArray CrashPointsTest::changed(const QByteArray &before, const Operation &op)
{
    writeRaw(path(), before);
    RecordFile file;
    file.open(path());
    op(file);
    file.close();
    return readRaw(path());
}

bool CrashPointsTest::crash(const QByteArray &before, const Operation &op, int n, bool torn, Target target)
{
    writeRaw(path(), before);
    QFile::remove(journal());
    FaultySys sys;
    RecordFile file;
    file.open(path());
    sys.crashAt(n, torn, target);
    try {
        op(file);
    } catch (const Crash &) {
    }
    return sys.crashed();
}

QByteArray CrashPointsTest::restart(RecordFile::Recovery *recovery)
{
    RecordFile file;
    if (recovery && file.open(path()))
        *recovery = file.recover();
    savInit(file, path(), 0);
    file.close();
    return readRaw(path());
}

void CrashPointsTest::crashAnywhere_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Operation>("operation");

    const QByteArray roster = numberedRoster(200);
    const QByteArray large = numberedRoster(5000); // 220 KB to move, across many pages
    const QByteArray stray = numberedRoster(200, 10);

    // Record 93 lies across the file's first 4 KiB page boundary.
    QTest::newRow("save across a page boundary") << roster << writeAt(93, QStringLiteral("Saved"));
    QTest::newRow("save inside a page") << roster << writeAt(10, QStringLiteral("Saved"));
    QTest::newRow("first save: append") << roster << writeAt(-1, QStringLiteral("New"));
    QTest::newRow("append over stray bytes") << stray << writeAt(-1, QStringLiteral("New"));
    QTest::newRow("new champion") << roster << writeAt(0, QStringLiteral("Champ"));
    QTest::newRow("default champion of an empty file")
        << QByteArray() << Operation([this](RecordFile &f) { savInit(f, path(), 0); });
    QTest::newRow("remove the first of 5000") << large << removeEntry(0);
    QTest::newRow("remove a middle player") << roster << removeEntry(100);
    QTest::newRow("remove the last player") << roster << removeEntry(198);
    QTest::newRow("remove with stray bytes") << stray << removeEntry(5);
    QTest::newRow("remove the second of 5000") << large << removeEntry(1);
}

void CrashPointsTest::crashAnywhere()
{
    QFETCH(QByteArray, before);
    QFETCH(Operation, operation);

    const QByteArray after = changed(before, operation);
    QVERIFY(after != before);
    int finished = 0, dropped = 0;
    for (int n = 1;; ++n) {
        bool died = false;
        for (bool torn : {false, true}) {
            died = crash(before, operation, n, torn);
            if (!died)
                break;
            RecordFile::Recovery recovery = RecordFile::Recovery::None;
            const QByteArray got = restart(&recovery);
            const QString where = QStringLiteral("death at change %1%2").arg(n).arg(torn ? ", torn" : "");
            QVERIFY2(got == before || got == after, qPrintable(where + QStringLiteral(": neither before nor after")));
            QVERIFY2(!QFile::exists(journal()), qPrintable(where + QStringLiteral(": journal left")));
            finished += recovery == RecordFile::Recovery::Finished;
            dropped += recovery == RecordFile::Recovery::Discarded;
        }
        if (!died)
            break;
    }
    // Both happen: a journal still being written is dropped, a whole one is finished.
    QVERIFY(dropped > 0);
    QVERIFY(finished > 0);
    qInfo("%d deaths: journal dropped %d, finished %d", dropped + finished, dropped, finished);
}

// Dying again while the next start finishes the change still ends with the change made.
void CrashPointsTest::crashWhileFinishing()
{
    const QByteArray before = numberedRoster(5000);
    const Operation remove = removeEntry(0);
    const QByteArray after = changed(before, remove);
    for (int n = 1;; ++n) {
        // Dies with the records moved up to the first page boundary, so the file is in between.
        QVERIFY(crash(before, remove, 1, true, Target::Sav));
        const QByteArray halfDone = readRaw(path());
        QVERIFY(halfDone != before && halfDone != after);
        bool died = false;
        {
            FaultySys sys;
            sys.crashAt(n, true);
            RecordFile file;
            try {
                savInit(file, path(), 0);
            } catch (const Crash &) {
            }
            died = sys.crashed();
        }
        QCOMPARE(restart(), after);
        if (!died)
            break;
    }
}

void CrashPointsTest::crashWithRemovalJournalLeft_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<Operation>("save");

    QTest::newRow("save of a player the removal moved") << 5 << writeAt(10, QStringLiteral("Second"));
    QTest::newRow("save of a player before it") << 50 << writeAt(10, QStringLiteral("Second"));
    QTest::newRow("first save: append") << 5 << writeAt(-1, QStringLiteral("New"));
    QTest::newRow("new champion") << 5 << writeAt(0, QStringLiteral("Champ"));
    QTest::newRow("a second removal") << 5 << removeEntry(5);
}

// A removal's journal is removed only once the removal is on disk, at the latest when the next change
// begins. Whatever instant the program dies at, from the removal through the next change, the next
// start finds the removal undone (if it died in it), made, or made with the next change: the journal
// left behind never undoes the change after it.
void CrashPointsTest::crashWithRemovalJournalLeft()
{
    QFETCH(int, removed);
    QFETCH(Operation, save);

    const QByteArray before = numberedRoster(200);
    const QByteArray middle = changed(before, removeEntry(removed));
    const QByteArray after = changed(middle, save);
    QVERIFY(middle != before && after != middle);
    int journalsLeft = 0;
    for (int n = 1;; ++n) {
        bool died = false;
        for (bool torn : {false, true}) {
            writeRaw(path(), before);
            QFile::remove(journal());
            bool removalMade = false;
            {
                FaultySys sys;
                sys.removeLater = true;
                sys.crashAt(n, torn);
                try {
                    RecordFile file;
                    file.open(path());
                    removeEntry(removed)(file);
                    removalMade = true;
                    journalsLeft += QFile::exists(journal());
                    save(file);
                    file.close();
                } catch (const Crash &) {
                }
                died = sys.crashed();
                QVERIFY2(!sys.overlapped(), "the next change began before the last one's journal was removed");
            }
            if (!died)
                break;
            const QByteArray got = restart();
            const QString where = QStringLiteral("death at change %1%2").arg(n).arg(torn ? ", torn" : "");
            if (removalMade)
                QVERIFY2(got == middle || got == after, qPrintable(where + QStringLiteral(": removal lost or undone")));
            else
                QVERIFY2(got == before || got == middle, qPrintable(where + QStringLiteral(": neither before nor after")));
            QVERIFY2(!QFile::exists(journal()), qPrintable(where + QStringLiteral(": journal left")));
        }
        if (!died)
            break;
    }
    // The removal's journal was still there whenever the next change began.
    QVERIFY(journalsLeft > 0);
}

// A removal's journal that cannot be removed stays: the next change is refused (its own journal
// cannot be made under that name), the next start finishes the removal again, which changes nothing,
// and once the journal can go the change is made.
void CrashPointsTest::removalJournalThatWillNotGo()
{
    const QByteArray before = numberedRoster(200);
    const QByteArray middle = changed(before, removeEntry(5));
    const QByteArray after = changed(middle, writeAt(10, QStringLiteral("Second")));
    writeRaw(path(), before);
    for (bool later : {false, true}) {
        writeRaw(path(), before);
        QFile::remove(journal());
        {
            FaultySys sys;
            sys.removeLater = later;
            sys.arm({Call::Unlink, Target::Journal, 0, EIO});
            RecordFile file;
            file.open(path());
            removeEntry(5)(file);
            QVERIFY(QFile::exists(journal()));
            try {
                writeAt(10, QStringLiteral("Second"))(file);
                QFAIL("a change went ahead over the journal of the one before");
            } catch (const EInOutError &e) {
                QCOMPARE(e.message(), QStringLiteral("I/O error 5"));
            }
            QVERIFY(sys.failed());
            QCOMPARE(readRaw(path()), middle);
            QVERIFY(QFile::exists(journal()));
        }
        RecordFile::Recovery recovery = RecordFile::Recovery::None;
        QCOMPARE(restart(&recovery), middle);
        QCOMPARE(recovery, RecordFile::Recovery::Finished);
        QVERIFY(!QFile::exists(journal()));
        RecordFile file;
        savInit(file, path(), 0);
        writeAt(10, QStringLiteral("Second"))(file);
        file.close();
        QCOMPARE(readRaw(path()), after);
    }
}

// A journal cut short at any length or with any one bit wrong is dropped; the file stays as it was.
void CrashPointsTest::damagedJournalIsDropped()
{
    const QByteArray before = numberedRoster(20);
    const Operation remove = removeEntry(0);
    const QByteArray after = changed(before, remove);
    QVERIFY(crash(before, remove, 1, false, Target::Sav));
    const QByteArray whole = readRaw(journal());
    QCOMPARE(whole.size(), int(journal::HeaderSize) + 18 * R + 8);

    // The file itself stays as it is throughout (checked each time), so only the journal is written.
    const auto startWith = [&](const QByteArray &journalBytes) {
        writeRaw(journal(), journalBytes);
        RecordFile file;
        file.open(path());
        const RecordFile::Recovery recovery = file.recover();
        file.close();
        return recovery;
    };
    for (int length = 0; length < whole.size(); ++length) {
        QCOMPARE(startWith(whole.left(length)), RecordFile::Recovery::Discarded);
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(readRaw(path()), before);
    }
    for (int at = 0; at < whole.size(); ++at) {
        QByteArray damaged = whole;
        damaged[at] = char(damaged[at] ^ (1 << (at % 8)));
        if (startWith(damaged) != RecordFile::Recovery::Discarded)
            QFAIL(qPrintable(QStringLiteral("damage at byte %1 not seen").arg(at)));
        QCOMPARE(readRaw(path()), before);
    }
    QCOMPARE(startWith(whole), RecordFile::Recovery::Finished);
    QCOMPARE(readRaw(path()), after);
    QVERIFY(!QFile::exists(journal()));
}

void CrashPointsTest::journalAboutAnotherFile_data()
{
    QTest::addColumn<QByteArray>("now"); // the file as found at the next start

    QTest::newRow("a record longer") << numberedRoster(21);
    QTest::newRow("much shorter") << numberedRoster(3);
    QTest::newRow("empty") << QByteArray();
}

// The file's length says it was changed since the journal was written (by hand, by another program):
// the journal is not about it and goes; the file is left as it is.
void CrashPointsTest::journalAboutAnotherFile()
{
    QFETCH(QByteArray, now);
    QVERIFY(crash(numberedRoster(20), removeEntry(0), 1, false, Target::Sav));
    QVERIFY(writeRaw(path(), now));
    RecordFile file;
    QVERIFY(file.open(path()));
    QCOMPARE(file.recover(), RecordFile::Recovery::Discarded);
    QCOMPARE(readRaw(path()), now);
    QVERIFY(!QFile::exists(journal()));
}

void CrashPointsTest::journalOfAMissingFileGoes()
{
    QVERIFY(crash(numberedRoster(20), removeEntry(0), 1, false, Target::Sav));
    QVERIFY(QFile::remove(path()));
    QCOMPARE(restart(), defaultChampionBytes());
    QVERIFY(!QFile::exists(journal()));
}

// Something else under the journal's name is none of ours: left alone, and start-up goes on.
void CrashPointsTest::journalThatIsNoFile()
{
    const QByteArray before = numberedRoster(3);
    QVERIFY(writeRaw(path(), before));
    QVERIFY(QDir().mkdir(journal()));
    RecordFile file;
    QCOMPARE(savInit(file, path(), 0).name(), QStringLiteral("P0"));
    QCOMPARE(file.recover(), RecordFile::Recovery::None);
    QVERIFY(QFileInfo(journal()).isDir());
    // Nor can a change write its journal there: refused, the file as it was.
    file.seek(1);
    try {
        file.write(player(QStringLiteral("X"), 1));
        QFAIL("the change went ahead without its journal");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), QStringLiteral("I/O error %1").arg(EISDIR));
    }
    QCOMPARE(readRaw(path()), before);
}

void CrashPointsTest::faultWhileFinishingKeepsJournal_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("journal cannot be opened") << Fault{Call::Open, Target::Journal, 0, EACCES} << 5
                                              << "File access denied";
    QTest::newRow("journal cannot be read") << Fault{Call::Pread, Target::Journal, 1, EIO} << 5 << "I/O error 5";
    QTest::newRow("file cannot be written") << Fault{Call::Pwrite, Target::Sav, 0, EIO} << 5 << "I/O error 5";
    QTest::newRow("file cannot be cut") << Fault{Call::Ftruncate, Target::Sav, 0, EIO} << 5 << "I/O error 5";
    QTest::newRow("file cannot be synced") << Fault{Call::Fsync, Target::Sav, 0, EIO} << 5 << "I/O error 5";
}

// A half-done change that cannot be finished now stops start-up with the error and keeps its journal,
// so the start after that finishes it.
void CrashPointsTest::faultWhileFinishingKeepsJournal()
{
    QFETCH(Fault, fault);
    QFETCH(int, code);
    QFETCH(QString, message);

    const QByteArray before = numberedRoster(20);
    const QByteArray after = changed(before, removeEntry(0));
    QVERIFY(crash(before, removeEntry(0), 1, false, Target::Sav));
    {
        FaultySys sys;
        sys.arm(fault);
        RecordFile file;
        try {
            savInit(file, path(), 0);
            QFAIL("start-up went on");
        } catch (const EInOutError &e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message(), message);
        }
        QVERIFY(sys.failed());
    }
    QVERIFY(QFile::exists(journal()));
    QCOMPARE(restart(), after);
    QVERIFY(!QFile::exists(journal()));
}

QTEST_GUILESS_MAIN(CrashPointsTest)
#include "tst_crashpoints.moc"
