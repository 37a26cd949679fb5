// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Faults injected under every roster file operation: the player gets the right message, no record
// that the operation was not writing changes, and no journal is left for the next start to finish.

#include "reliability/faultysys.h"
#include "reliability/savfoldertest.h"
#include "roster/players.h"
#include "roster/rosterfiles.h"
#include "roster/savinit.h"
#include "support/ioerror.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace faults;

namespace {

constexpr int R = RosterRecord::Size;

QByteArray numberedRoster(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i, i % 7));
    return bytes;
}

/// What a failed operation may have changed.
enum Keeps {
    Everything,   ///< nothing: the file is byte for byte as before
    AllButRecord, ///< record `record` may differ (written in part or whole); every other one is as before
    AllButRemoved ///< records may have moved down, but every record except `record` is still there whole
};

QString recordsKept(const QByteArray &before, const QByteArray &after, Keeps keeps, int record)
{
    const int records = int(before.size() / R);
    switch (keeps) {
    case Everything:
        return after == before ? QString() : QStringLiteral("the file changed");
    case AllButRecord: {
        const qsizetype largest = qMax(before.size(), qsizetype(record + 1) * R);
        if (after.size() < before.size() || after.size() > largest)
            return QStringLiteral("size %1").arg(after.size());
        for (int i = 0; i < records; ++i) {
            if (i != record && after.mid(i * R, R) != before.mid(i * R, R))
                return QStringLiteral("record %1 changed").arg(i);
        }
        return QString();
    }
    case AllButRemoved: {
        if (after.size() != before.size() && after.size() != before.size() - R)
            return QStringLiteral("size %1").arg(after.size());
        QSet<QByteArray> present;
        for (qsizetype at = 0; at + R <= after.size(); at += R)
            present.insert(after.mid(at, R));
        for (int i = 0; i < records; ++i) {
            if (i != record && !present.contains(before.mid(i * R, R)))
                return QStringLiteral("record %1 lost").arg(i);
        }
        return record == 0 || after.left(R) == before.left(R) ? QString() : QStringLiteral("champion changed");
    }
    }
    return QStringLiteral("?");
}

using Operation = std::function<void(RecordFile &)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class FileFaultsTest : public SavFolderTest {
    Q_OBJECT
private slots:
    void init();
    void operationFails_data();
    void operationFails();
    void failedCloseStillCloses();
    void openFailsAtStartUp_data();
    void openFailsAtStartUp();
    void removedWhileOpen_data();
    void removedWhileOpen();
    void unreadableWhileOpen();
    void failedChangeThenRetry();

};

void FileFaultsTest::init()
{
    QVERIFY(freshFolder());
}

void FileFaultsTest::operationFails_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("keeps");
    QTest::addColumn<int>("record");

    const QString eio = QStringLiteral("I/O error 5");
    const QString denied = QStringLiteral("File access denied");
    const QString full = QStringLiteral("Disk full");
    const QString beyond = QStringLiteral("Read beyond end of file");

    const Operation count = [](RecordFile &f) { f.count(); };
    const Operation eof = [](RecordFile &f) { f.eof(); };
    const Operation read = [](RecordFile &f) {
        RosterRecord r;
        f.seek(93);
        f.read(r);
    };
    const Operation readRun = [](RecordFile &f) { // the second read fetches a block ahead
        RosterRecord r;
        f.seek(1);
        for (int i = 0; i < 150; ++i)
            f.read(r);
    };
    // Record 93 lies across the first 4 KiB page boundary of the file.
    const Operation write = [](RecordFile &f) {
        f.seek(93);
        f.write(player(QStringLiteral("Written"), 1));
    };
    const Operation append = [](RecordFile &f) {
        f.seek(f.count());
        f.write(player(QStringLiteral("Appended"), 2));
    };
    const Operation writeAndSync = [write](RecordFile &f) {
        write(f);
        f.sync();
    };
    const Operation remove = [](RecordFile &f) { players::remove(f, 0); };

    const auto row = [](const char *name, int records, Operation op, Fault fault, int code, QString message,
                        Keeps keeps, int record = -1) {
        QTest::newRow(name) << records << op << fault << code << message << int(keeps) << record;
    };

    row("count: size unknown", 200, count, {Call::Fstat, Target::Sav, 0, EIO}, 5, eio, Everything);
    row("eof: size unknown", 200, eof, {Call::Fstat, Target::Sav, 0, EIO}, 5, eio, Everything);
    row("read: EIO", 200, read, {Call::Pread, Target::Sav, 0, EIO}, 5, eio, Everything);
    row("read: access taken away", 200, read, {Call::Pread, Target::Sav, 0, EACCES}, 5, denied, Everything);
    row("read: nothing comes", 200, read, {Call::Pread, Target::Sav, 0, 0}, 100, beyond, Everything);
    row("read: half a record, then nothing", 200, read, {Call::Pread, Target::Sav, 0, 0, 20}, 100, beyond, Everything);
    row("read run: EIO on the block ahead and the record", 200, readRun, {Call::Pread, Target::Sav, 1, EIO}, 5, eio,
        Everything);

    // A folder that refuses the journal for want of rights is the in-place case (readOnlyFolder).
    row("write: journal cannot be made", 200, write, {Call::Open, Target::Journal, 0, EMFILE}, 4,
        QStringLiteral("Too many open files"), Everything);
    row("write: journal on a full disk", 200, write, {Call::Pwrite, Target::Journal, 0, ENOSPC}, 101, full, Everything);
    row("write: journal short, then nothing", 200, write, {Call::Pwrite, Target::Journal, 0, 0, 10}, 101, full,
        Everything);
    row("write: journal checksum fails", 200, write, {Call::Pwrite, Target::Journal, 2, EIO}, 5, eio, Everything);
    row("write: journal close reports EIO", 200, write, {Call::Close, Target::Journal, 0, EIO}, 5, eio, Everything);
    row("write: journal cannot be synced", 200, write, {Call::Fsync, Target::Journal, 0, EIO}, 5, eio, Everything);
    row("write: its folder entry cannot be synced", 200, write, {Call::Fsync, Target::Dir, 0, EIO}, 5, eio,
        Everything);
    row("write: EIO", 200, write, {Call::Pwrite, Target::Sav, 0, EIO}, 5, eio, AllButRecord, 93);
    row("write: full disk", 200, write, {Call::Pwrite, Target::Sav, 0, ENOSPC}, 101, full, AllButRecord, 93);
    row("write: short, then full", 200, write, {Call::Pwrite, Target::Sav, 0, ENOSPC, 4}, 101, full, AllButRecord, 93);
    row("write: short, then nothing", 200, write, {Call::Pwrite, Target::Sav, 0, 0, 30}, 101, full, AllButRecord, 93);
    row("append: journal on a full disk", 200, append, {Call::Pwrite, Target::Journal, 0, ENOSPC}, 101, full,
        Everything);
    row("append: short, then full", 200, append, {Call::Pwrite, Target::Sav, 0, ENOSPC, 17}, 101, full, AllButRecord,
        200);
    row("sync: EIO", 200, writeAndSync, {Call::Fsync, Target::Sav, 0, EIO}, 5, eio, AllButRecord, 93);

    // 5000 records: read once, copied into the journal, then written one record down in one piece.
    row("remove: journal full part way through the records", 5000, remove,
        {Call::Pwrite, Target::Journal, 1, ENOSPC, 100000}, 101, full, Everything);
    row("remove: EIO reading for the journal", 5000, remove, {Call::Pread, Target::Sav, 0, EIO}, 5, eio, Everything);
    row("remove: EIO part way through reading the records", 5000, remove, {Call::Pread, Target::Sav, 0, EIO, 100000},
        5, eio, Everything);
    row("remove: EIO reading the record taken out", 5000, remove, {Call::Pread, Target::Sav, 1, EIO}, 5, eio,
        Everything);
    row("remove: journal cannot be made", 5000, remove, {Call::Open, Target::Journal, 0, ENOSPC}, 101, full,
        Everything);
    row("remove: journal on a full disk", 5000, remove, {Call::Pwrite, Target::Journal, 0, ENOSPC}, 101, full,
        Everything);
    row("remove: no room for the journal's checksum", 5000, remove, {Call::Pwrite, Target::Journal, 2, ENOSPC}, 101,
        full, Everything);
    row("remove: EIO part way through the move", 5000, remove, {Call::Pwrite, Target::Sav, 0, EIO, 100000}, 5, eio,
        AllButRemoved, 1);
    row("remove: move cut short inside a record", 5000, remove, {Call::Pwrite, Target::Sav, 0, ENOSPC, 300}, 101, full,
        AllButRemoved, 1);
    row("remove: moved, not cut", 5000, remove, {Call::Ftruncate, Target::Sav, 0, EIO}, 5, eio, AllButRemoved, 1);
    row("remove: cut, not synced", 5000, remove, {Call::Fsync, Target::Sav, 0, EIO}, 5, eio, AllButRemoved, 1);
    const Operation removeLast = [](RecordFile &f) { players::remove(f, 198); };
    row("remove last: not cut", 200, removeLast, {Call::Ftruncate, Target::Sav, 0, EIO}, 5, eio, Everything);
    row("remove last: cut not allowed", 200, removeLast, {Call::Ftruncate, Target::Sav, 0, EPERM}, 5, denied,
        Everything);
}

void FileFaultsTest::operationFails()
{
    QFETCH(int, records);
    QFETCH(Operation, operation);
    QFETCH(Fault, fault);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, keeps);
    QFETCH(int, record);

    const QByteArray before = numberedRoster(records);
    QVERIFY(writeRaw(path(), before));
    {
        FaultySys sys;
        RecordFile file;
        QVERIFY(file.open(path()));
        sys.arm(fault);
        QVERIFY_IO_ERROR(operation(file), code, message);
        QVERIFY2(sys.failed(), "the fault was never reached");
    }
    const QByteArray after = readRaw(path());
    const QString lost = recordsKept(before, after, Keeps(keeps), record);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    QVERIFY2(!QFile::exists(journal()), "a failed change left its journal for the next start to finish");

    // The next start takes the file as it is.
    RecordFile again;
    savInit(again, path(), 0);
    QCOMPARE(again.count(), after.size() / R);
    again.close();
    QCOMPARE(readRaw(path()), after);
}

void FileFaultsTest::failedCloseStillCloses()
{
    const QByteArray before = numberedRoster(3);
    QVERIFY(writeRaw(path(), before));
    FaultySys sys;
    RecordFile file;
    QVERIFY(file.open(path()));
    sys.arm({Call::Close, Target::Sav, 0, EIO});
    QVERIFY_IO_ERROR(file.close(), 5, "I/O error 5");
    sys.disarm();
    // Closed all the same: everything after reports the closed file and changes nothing.
    QVERIFY(!file.isOpen());
    RosterRecord record;
    QVERIFY_IO_ERROR(file.seek(1), 103, "I/O error 103");
    QVERIFY_IO_ERROR(file.read(record), 103, "I/O error 103");
    QVERIFY_IO_ERROR(file.write(record), 103, "I/O error 103");
    QVERIFY_IO_ERROR(file.remove(1), 103, "I/O error 103");
    QVERIFY_IO_ERROR(file.close(), 103, "I/O error 103");
    QCOMPARE(readRaw(path()), before);
}

void FileFaultsTest::openFailsAtStartUp_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("access denied") << EACCES;
    QTest::newRow("too many open files") << EMFILE;
    QTest::newRow("EIO") << EIO;
}

void FileFaultsTest::openFailsAtStartUp()
{
    QFETCH(int, error);
    const QByteArray before = numberedRoster(3);
    QVERIFY(writeRaw(path(), before));
    FaultySys sys;
    sys.arm({Call::Open, Target::Sav, 0, error});
    RecordFile file;
    // The open is unchecked; the seek after it reports the closed file, and the file stays as it is.
    QVERIFY_IO_ERROR(savInit(file, path(), 0), 103, "I/O error 103");
    QCOMPARE(file.lastError(), error);
    QCOMPARE(readRaw(path()), before);
}

void FileFaultsTest::removedWhileOpen_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("write") << Operation([](RecordFile &f) {
        f.seek(1);
        f.write(player(QStringLiteral("Lost"), 1));
    });
    QTest::newRow("remove") << Operation([](RecordFile &f) { players::remove(f, 0); });
}

// A roster file deleted under the running game: a save into it would be gone at exit, and its
// journal would lie beside whatever takes its name. The change is refused as a missing file.
void FileFaultsTest::removedWhileOpen()
{
    QFETCH(Operation, operation);
    QVERIFY(writeRaw(path(), numberedRoster(5)));
    RecordFile file;
    QVERIFY(file.open(path()));
    QVERIFY(QFile::remove(path()));
    QVERIFY_IO_ERROR(operation(file), 2, "File not found");
    QVERIFY(!QFile::exists(journal()));
    // What is open can still be read.
    RosterRecord record;
    file.seek(4);
    file.read(record);
    QCOMPARE(record.name(), QStringLiteral("P4"));
    QCOMPARE(file.count(), 5);
}

// Taking the rights away does not take them from the open file: play goes on and nothing is lost.
// (Root keeps its rights anyway; the refused open at the next start is openFailsAtStartUp.)
void FileFaultsTest::unreadableWhileOpen()
{
    QVERIFY(writeRaw(path(), numberedRoster(5)));
    RecordFile file;
    QVERIFY(file.open(path()));
    QVERIFY(QFile::setPermissions(path(), {}));
    file.seek(2);
    file.write(player(QStringLiteral("Still"), 9));
    file.sync();
    players::remove(file, 0);
    RosterRecord record;
    file.seek(1);
    file.read(record);
    QCOMPARE(record.name(), QStringLiteral("Still"));
    file.close();
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    QByteArray expected = numberedRoster(5);
    expected.replace(2 * R, R, recordBytes(player(QStringLiteral("Still"), 9)));
    expected.remove(R, R);
    QCOMPARE(readRaw(path()), expected);
}

// A change refused for want of room leaves nothing behind, so trying again once there is room makes
// exactly that change.
void FileFaultsTest::failedChangeThenRetry()
{
    const QByteArray before = numberedRoster(200);
    QVERIFY(writeRaw(path(), before));
    FaultySys sys;
    RecordFile file;
    savInit(file, path(), 0);
    const RosterRecord newcomer = player(QStringLiteral("New"), 250);
    sys.arm({Call::Pwrite, Target::Journal, 0, ENOSPC});
    file.seek(file.count());
    QVERIFY_IO_ERROR(file.write(newcomer), 101, "Disk full");
    QVERIFY_IO_ERROR(players::remove(file, 10), 101, "Disk full");
    QCOMPARE(readRaw(path()), before);

    sys.disarm();
    file.seek(file.count());
    file.write(newcomer);
    players::remove(file, 10);
    QByteArray expected = before + recordBytes(newcomer);
    expected.remove(11 * R, R);
    QCOMPARE(readRaw(path()), expected);
    QVERIFY(!QFile::exists(journal()));
}

QTEST_GUILESS_MAIN(FileFaultsTest)
#include "tst_filefaults.moc"
