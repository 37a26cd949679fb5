// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The roster file's operations and the exact errors the player sees when one fails.

#include "roster/recordfile.h"
#include "roster/rosterfiles.h"
#include "support/ioerror.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

// Fills a file with records P0, P1, ... whose balance is their number, plus optional trailing bytes.
QByteArray numberedRoster(int records, int trailing = 0)
{
    // Record i starts at byte i * 44 and carries i as its balance, so a lost, repeated or
    // misplaced record shows up as a wrong number. With records 3 and trailing 10 the result is
    // 142 bytes: three whole records and a tail too short to be a fourth.
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i));
    return bytes + QByteArray(trailing, '\x7e');
}

// Lowers the file-size limit for the current scope, with SIGXFSZ ignored so a write fails with EFBIG.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so within the scope it also stops the journal and
    // anything else the test writes. Keep the scope down to the calls that are meant to fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Must come before the limit is lowered: the default action of SIGXFSZ ends the process,
        // and the test would die instead of seeing EFBIG.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit moves. The hard limit stays as saved, which lets the destructor
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the constructor in reverse: the limit goes back up first, so no write can meet the
    // low limit with the default signal action in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // False when setrlimit refused the new limit. A test has to check this first, since its write
    // would then succeed and prove nothing.
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

using FileOperation = std::function<void(RecordFile &)>;
// Makes the callable known to Qt's meta-type system, through which addColumn and QFETCH carry a
// table value.
Q_DECLARE_METATYPE(FileOperation)
using FileChange = std::function<void(RecordFile &, const QString &path)>;
Q_DECLARE_METATYPE(FileChange)

class RecordFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    // QtTest pairs the slots by name: notOpen_data fills the table, then notOpen runs once for
    // each of its rows. Renaming one without the other breaks the pair.
    void notOpen_data();
    void notOpen();
    void readBeyondEnd_data();
    void readBeyondEnd();
    void fileSizeLimitIsDiskFull();
    void deviceFullIsDiskFull();
    void invalidPosition();
    void errnoTexts_data();
    void errnoTexts();
    void openFailuresAreUnchecked();

    void readWriteSeekCount();
    void readRun_data();
    void readRun();
    void readRunSeesChanges_data();
    void readRunSeesChanges();
    void writeBeyondEndLeavesAHole();
    void removeRecord_data();
    void removeRecord();

private:
    // Gives the name only. Nothing exists there until a test writes or creates the file.
    QString path() const { return m_dir->filePath(QStringLiteral("sav")); }
    // Owns the directory: replacing or destroying the object deletes it with all the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and each data row, so no row meets a file or journal another one
// left behind.
void RecordFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void RecordFileTest::notOpen_data()
{
    QTest::addColumn<FileOperation>("operation");

    // The lambdas capture this by value because they run after this function has returned; a
    // reference would dangle.
    RosterRecord record;
    QTest::newRow("close") << FileOperation([](RecordFile &f) { f.close(); });
    QTest::newRow("count") << FileOperation([](RecordFile &f) { f.count(); });
    QTest::newRow("seek") << FileOperation([](RecordFile &f) { f.seek(0); });
    QTest::newRow("eof") << FileOperation([](RecordFile &f) { f.eof(); });
    // Needs mutable because read() fills the record it is given, and a captured copy is const
    // otherwise.
    QTest::newRow("read") << FileOperation([record](RecordFile &f) mutable { f.read(record); });
    QTest::newRow("write") << FileOperation([record](RecordFile &f) { f.write(record); });
    QTest::newRow("remove") << FileOperation([](RecordFile &f) { f.remove(1); });
    QTest::newRow("sync") << FileOperation([](RecordFile &f) { f.sync(); });
}

// Each operation has to give the same error 103 in the three ways a file can be not open: never
// opened, opening failed, and closed again. The last case also checks that the bytes on disk are
// untouched, which matters for write and remove.
void RecordFileTest::notOpen()
{
    QFETCH(FileOperation, operation);

    RecordFile never;
    QVERIFY_IO_ERROR(operation(never), 103, "I/O error 103");

    RecordFile failed;
    QVERIFY(!failed.open(m_dir->filePath(QStringLiteral("missing"))));
    QVERIFY_IO_ERROR(operation(failed), 103, "I/O error 103");

    QVERIFY(writeRaw(path(), numberedRoster(2)));
    RecordFile closed;
    QVERIFY(closed.open(path()));
    closed.close();
    QVERIFY_IO_ERROR(operation(closed), 103, "I/O error 103");
    QCOMPARE(readRaw(path()), numberedRoster(2));
}

void RecordFileTest::readBeyondEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("atEof"); // eof() counts bytes, so stray bytes are not the end yet

    QTest::newRow("empty file") << QByteArray() << 0 << true;
    // A record is 44 bytes, so 43 leave something to read but no whole record: eof() is false and
    // read() fails all the same.
    QTest::newRow("one byte short") << QByteArray(43, 'x') << 0 << false;
    QTest::newRow("at the end") << numberedRoster(1) << 1 << true;
    // Position 3 is byte 132 of 142. The ten bytes left keep eof() false, though they make no
    // record.
    QTest::newRow("trailing bytes") << numberedRoster(3, 10) << 3 << false;
    // Seeking past the end is allowed; the error comes only with the read.
    QTest::newRow("far beyond") << numberedRoster(1) << 1000 << true;
}

void RecordFileTest::readBeyondEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(int, position);
    QFETCH(bool, atEof);

    QVERIFY(writeRaw(path(), content));
    RecordFile file;
    QVERIFY(file.open(path()));
    file.seek(position);
    QCOMPARE(file.eof(), atEof);
    // Filled with values of its own, so that a failed read which changed even part of the record
    // would be noticed.
    const RosterRecord before = player(QStringLiteral("kept"), 7);
    RosterRecord record = before;
    QVERIFY_IO_ERROR(file.read(record), 100, "Read beyond end of file");
    QCOMPARE(record, before);
    QCOMPARE(readRaw(path()), content);
}

void RecordFileTest::fileSizeLimitIsDiskFull()
{
    // Four records, so that the limit leaves room for the journal (which is not cut short) and
    // stops the append to sav itself part way.
    QVERIFY(writeRaw(path(), numberedRoster(4)));
    RecordFile file;
    QVERIFY(file.open(path()));
    const RosterRecord fifth = player(QStringLiteral("Fifth"), 5);
    {
        // 196 bytes: the four records take 176, and the fifth, which would end at 220, is cut
        // after its first 20 bytes.
        FileSizeLimit limit(4 * 44 + 20);
        QVERIFY(limit.active());
        file.seek(4);
        QVERIFY_IO_ERROR(file.write(fifth), 101, "Disk full");
    }
    // What got written before the limit stays; the records before it are intact.
    const QByteArray after = readRaw(path());
    QCOMPARE(after.size(), 4 * 44 + 20);
    QCOMPARE(after.left(4 * 44), numberedRoster(4));
    QCOMPARE(after.mid(4 * 44), recordBytes(fifth).left(20));
    // 196 / 44 gives 4: the cut record is not counted.
    QCOMPARE(file.count(), 4);
}

void RecordFileTest::deviceFullIsDiskFull()
{
    RecordFile file;
    if (!file.open(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full to write to");
    // Every write to /dev/full fails with ENOSPC, so this reaches "Disk full" by another errno
    // than the EFBIG of the file-size limit.
    QVERIFY_IO_ERROR(file.write(RosterRecord()), 101, "Disk full");
}

void RecordFileTest::invalidPosition()
{
    QVERIFY(writeRaw(path(), numberedRoster(3)));
    RecordFile file;
    QVERIFY(file.open(path()));
    QVERIFY_IO_ERROR(file.seek(-1), EINVAL, QStringLiteral("I/O error %1").arg(EINVAL));
    // The champion's record is never taken out, nor one beyond the last.
    QVERIFY_IO_ERROR(file.remove(0), EINVAL, QStringLiteral("I/O error %1").arg(EINVAL));
    // Three records have the numbers 0 to 2, so 3 is the first one beyond the last.
    QVERIFY_IO_ERROR(file.remove(3), EINVAL, QStringLiteral("I/O error %1").arg(EINVAL));
    QVERIFY_IO_ERROR(file.remove(-1), EINVAL, QStringLiteral("I/O error %1").arg(EINVAL));
    // A refused remove must not have moved or cut anything before it failed.
    QCOMPARE(readRaw(path()), numberedRoster(3));
}

void RecordFileTest::errnoTexts_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
    QTest::newRow("EROFS") << EROFS << 5 << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    QTest::newRow("EFBIG") << EFBIG << 101 << "Disk full";
    // EIO is errno 5, the same number as "File access denied", yet a different fault.
    QTest::newRow("EIO") << EIO << EIO << QStringLiteral("I/O error %1").arg(EIO);
    // An errno without a text of its own passes through as the code and is shown by its number.
    QTest::newRow("EISDIR") << EISDIR << EISDIR << QStringLiteral("I/O error %1").arg(EISDIR);
}

void RecordFileTest::errnoTexts()
{
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    QFETCH(QString, message);
    const EInOutError error = ioErrorFromErrno(errnoValue);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
    // ioErrorMessage() knows only the code, and for 5 it answers "File access denied". For EIO the
    // right text is therefore found only in the error object built from the errno.
    if (errnoValue != EIO)
        QCOMPARE(ioErrorMessage(code), message);
}

void RecordFileTest::openFailuresAreUnchecked()
{
    RecordFile file;
    // A failed open throws nothing: it returns false and leaves the plain errno in lastError(),
    // unlike the other operations, which throw EInOutError.
    QVERIFY(!file.open(m_dir->filePath(QStringLiteral("missing"))));
    QCOMPARE(file.lastError(), ENOENT);
    QVERIFY(!file.open(m_dir->path()));
    QCOMPARE(file.lastError(), EISDIR);
    QVERIFY(!file.isOpen());

    // Only the file itself is created, not a missing directory above it.
    QVERIFY(!file.openOrCreate(m_dir->filePath(QStringLiteral("nowhere/sav"))));
    QCOMPARE(file.lastError(), ENOENT);
    QVERIFY(file.openOrCreate(path()));
    QCOMPARE(file.count(), 0);

    QVERIFY(writeRaw(path(), numberedRoster(1)));
    // An existing file is opened with its records kept, not emptied, even though the same object
    // already had the file open.
    QVERIFY(file.openOrCreate(path()));
    QCOMPARE(file.count(), 1);
    QCOMPARE(readRaw(path()), numberedRoster(1));
    QCOMPARE(file.lastError(), 0);
}

void RecordFileTest::readWriteSeekCount()
{
    RecordFile file;
    QVERIFY(file.openOrCreate(path()));
    QVERIFY(file.eof());
    for (int i = 0; i < 3; ++i)
        file.write(player(QStringLiteral("P%1").arg(i), i));
    QVERIFY(file.eof());
    QCOMPARE(file.count(), 3);
    // Read through a second handle while the file is still open: the writes are visible without
    // sync() or close().
    QCOMPARE(readRaw(path()), numberedRoster(3));

    // One shared position: a read and a write both move it on.
    RosterRecord record;
    // The read takes record 1 and moves to 2, so the write replaces P2 and ends at the end of the
    // file. Had the two kept positions of their own, the count or the names would differ.
    file.seek(1);
    QVERIFY(!file.eof());
    file.read(record);
    QCOMPARE(record.name(), "P1");
    file.write(player(QStringLiteral("New2"), 22));
    QVERIFY(file.eof());
    file.seek(2);
    file.read(record);
    QCOMPARE(listLine(record), "New2 22 $");

    file.close();
    QVERIFY(file.open(path()));
    // Opening again starts at record 0, wherever the position was before close().
    file.read(record);
    QCOMPARE(record.name(), "P0");
}

void RecordFileTest::readRun_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("trailing");

    QTest::newRow("two") << 2 << 0;
    // With blocks of 1489 records, 2200 end inside the second block, and the stray bytes follow
    // its last whole record.
    QTest::newRow("block and a half, stray bytes") << 2200 << 10;
    QTest::newRow("several blocks") << 5000 << 0;
}

void RecordFileTest::readRun()
{
    QFETCH(int, records);
    QFETCH(int, trailing);

    QVERIFY(writeRaw(path(), numberedRoster(records, trailing)));
    RecordFile file;
    QVERIFY(file.open(path()));
    RosterRecord record;
    for (int i = 0; i < records; ++i) {
        file.read(record);
        // Compared by hand so that a failure names the record at fault.
        if (record.balance() != i)
            QFAIL(qPrintable(QStringLiteral("record %1 read as %2").arg(i).arg(listLine(record))));
    }
    QCOMPARE(file.eof(), trailing == 0);
    QVERIFY_IO_ERROR(file.read(record), 100, "Read beyond end of file");
}

void RecordFileTest::readRunSeesChanges_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<QString>("afterwards"); // list line of the next read, or the error text

    const RosterRecord changed = player(QStringLiteral("Changed"), -1);
    // Each change comes after two reads, with the position at record 2.
    QTest::newRow("remove the last, then seek to it") << FileChange([](RecordFile &f, const QString &) {
        f.remove(9);
        f.seek(9);
    }) << "Read beyond end of file";
    // The write lands on record 2, where the two reads left the position, and moves on to 3; the
    // seek goes back to read what was just written.
    QTest::newRow("write, then seek back") << FileChange([changed](RecordFile &f, const QString &) {
        f.write(changed);
        f.seek(2);
    }) << "Changed -1 $";
    // P3 has moved down into place 2.
    QTest::newRow("remove, then seek") << FileChange([](RecordFile &f, const QString &) {
        f.remove(2);
        f.seek(2);
    }) << "P3 3 $";
    // A lone read after a seek comes from the file, even when another program changed it.
    QTest::newRow("another program wrote, then seek") << FileChange([changed](RecordFile &f, const QString &path) {
        QByteArray bytes = readRaw(path);
        // Record 5 is bytes 220 to 263. Replacing exactly 44 bytes keeps all other records in
        // place.
        bytes.replace(5 * 44, 44, recordBytes(changed));
        QVERIFY(writeRaw(path, bytes));
        f.seek(5);
    }) << "Changed -1 $";
}

void RecordFileTest::readRunSeesChanges()
{
    QFETCH(FileChange, change);
    QFETCH(QString, afterwards);

    QVERIFY(writeRaw(path(), numberedRoster(10)));
    RecordFile file;
    QVERIFY(file.open(path()));
    RosterRecord record;
    // Two reads in a row, so that the change comes in the middle of a run and anything kept from
    // before it would show.
    file.read(record);
    file.read(record);
    change(file, path());
    // Both outcomes are compared with the same column. A read that succeeds where an error is due,
    // or the reverse, gives a text that does not match and fails the row.
    try {
        file.read(record);
        QCOMPARE(listLine(record), afterwards);
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), afterwards);
    }
}

void RecordFileTest::writeBeyondEndLeavesAHole()
{
    QVERIFY(writeRaw(path(), numberedRoster(1)));
    RecordFile file;
    QVERIFY(file.open(path()));
    file.seek(3);
    file.write(player(QStringLiteral("Far"), 1));
    QCOMPARE(file.count(), 4);
    const QByteArray bytes = readRaw(path());
    // Records 1 and 2 were never written: bytes 44 to 131 read as zeros, yet count() includes
    // them.
    QCOMPARE(bytes.mid(44, 88), QByteArray(88, '\0'));
    QCOMPARE(bytes.mid(132), recordBytes(player(QStringLiteral("Far"), 1)));
}

void RecordFileTest::removeRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("removed");

    // Players start at record 1, since record 0 is the champion's and cannot be removed.
    QTest::newRow("first player of a few") << 5 << 1;
    QTest::newRow("a middle player") << 5 << 3;
    QTest::newRow("the last player") << 5 << 4;
    QTest::newRow("the only player") << 2 << 1;
    // Around the 1489-record block, so a block boundary cannot lose or repeat a record.
    QTest::newRow("one block exactly") << 1491 << 1;
    QTest::newRow("one record over a block") << 1492 << 1;
    QTest::newRow("several blocks") << 5000 << 1;
}

// Later records move down by one, the file is one record shorter, and bytes behind the last whole
// record go with the cut.
void RecordFileTest::removeRecord()
{
    QFETCH(int, records);
    QFETCH(int, removed);

    const QByteArray before = numberedRoster(records, 10);
    QVERIFY(writeRaw(path(), before));
    RecordFile file;
    QVERIFY(file.open(path()));
    file.remove(removed);

    // The ten stray bytes are left out here because the cut takes them too. For 5 records with
    // number 3 removed, 230 bytes become 220 and then 176.
    QByteArray expected = before.left(records * 44);
    expected.remove(removed * 44, 44);
    const QByteArray after = readRaw(path());
    QCOMPARE(after.size(), expected.size());
    // Record by record, so that a failure names the first wrong one instead of only reporting that
    // two long byte arrays differ.
    for (int i = 0; i < records - 1; ++i)
        QVERIFY2(after.mid(i * 44, 44) == expected.mid(i * 44, 44), qPrintable(QStringLiteral("record %1").arg(i)));
    // Removed on a thread of its own once the change is on disk, without waiting for the next one.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(RecordFile::journalPath(path())), 30000);
}

QTEST_GUILESS_MAIN(RecordFileTest)
#include "tst_recordfile.moc"
