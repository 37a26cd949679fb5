// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening the roster at start-up and filling the player list, checked on the bytes of the file.

#include "roster/rosterfiles.h"
#include "roster/savinit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the start-up sequence, savInit and then fillList, on files prepared byte by byte, and
// compares what the game reports with what is on the disk afterwards. runStartUp joins the two
// calls and turns an EInOutError into plain fields, so rows that succeed and rows that fail can be
// compared the same way. The first record of a file is the champion and the records after it are
// the listed players. Each test row works on the name sav in a temporary folder of its own. Files
// that are missing or empty are filled with a default champion, while those that are too short,
// too large or not regular must stay as they were.
RosterRecord rawRecord(const QByteArray &bytes)
{
    RosterRecord::Bytes raw{};
    std::copy(bytes.begin(), bytes.begin() + RosterRecord::Size, raw.begin());
    return RosterRecord(raw);
}

// Start-up of a file that may be missing: returns the champion and the list, or the error.
struct StartUp {
    // Stays a default record when savInit throws, so it means something only while errorCode is 0.
    RosterRecord champion;
    QStringList lines;
    int errorCode = 0;
    QString errorMessage;
};

// The caller owns the file and gets it back still open after a success, to write more or to close
// it. Only EInOutError is caught; lines delivered before an error stay in the result.
StartUp runStartUp(RecordFile &file, const QString &path, std::int32_t rounds)
{
    StartUp result;
    try {
        result.champion = savInit(file, path, rounds);
        RosterRecord buffer;
        fillList(file, buffer, [&](const QString &line) { result.lines.append(line); });
    } catch (const EInOutError &e) {
        result.errorCode = e.code();
        result.errorMessage = e.message();
    }
    return result;
}

// Marks a file that is not created at all, which an empty array cannot do because it stands for a
// file of 0 bytes.
const QByteArray Absent = QByteArray("<absent>");

} // namespace

class SavInitTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void startUp_data();
    void startUp();
    void appendAfterTrailingBytes();
    void unopenableIsLeftAlone_data();
    void unopenableIsLeftAlone();
    void largestRosterIsKept();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function and every data row, so no file is left over from
// the row before; replacing the pointer deletes the previous folder.
void SavInitTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SavInitTest::startUp_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("rounds");
    // For a file that already holds a champion, and for one that is refused, this equals the bytes
    // before.
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("championLine");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("errorCode");

    const QByteArray champion = recordBytes(player(QStringLiteral("Champ"), 9000, 41, QStringLiteral("24.12.99")));
    const QByteArray two = champion + recordBytes(player(QStringLiteral("Ann"), 10))
        + recordBytes(player(QString::fromUtf8("Jürgen €"), -3));

    QByteArray withRounds = defaultChampionBytes();
    // Byte 28 is the low byte of the round count; the other three are zero, so the count becomes
    // 12.
    withRounds[28] = 12;

    RosterRecord longName = player(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 1234);
    RosterRecord stale = player(QStringLiteral("Alexander"), 5);
    // The second name leaves exander behind its length of 2; the list must show only Bo.
    stale.setName(QStringLiteral("Bo"));
    QByteArray foreign = recordBytes(player(QStringLiteral("abcdefghijklmnopqrst"), 77));
    // A length of 200 is capped to the 20 characters of the field.
    foreign[0] = char(200);
    foreign[21] = 'X'; // filler right behind the name area must not show

    QTest::newRow("no file") << Absent << 0 << defaultChampionBytes() << "xxx 333 $" << QStringList() << 0;
    // The rounds passed in go into a champion that is newly made; the row with only a champion
    // passes 5 and must keep its stored 41.
    QTest::newRow("no file, rounds kept") << Absent << 12 << withRounds << "xxx 333 $" << QStringList() << 0;
    QTest::newRow("empty file") << QByteArray() << 0 << defaultChampionBytes() << "xxx 333 $" << QStringList() << 0;
    // From 1 byte up to one short of a record there is no champion to read. Unlike the empty file,
    // these are not overwritten but reported with code 100.
    for (int size : {1, 20, 43})
        QTest::addRow("%d bytes", size) << QByteArray(size, 'z') << 0 << QByteArray(size, 'z') << QString()
                                        << QStringList() << 100;
    QTest::newRow("champion only") << champion << 5 << champion << "Champ 9000 $" << QStringList() << 0;
    // Ten bytes are too few for a record, so they are neither listed nor an error, and they stay
    // in the file.
    QTest::newRow("two players and a tail")
        << two + QByteArray(10, 'q') << 0 << two + QByteArray(10, 'q') << "Champ 9000 $"
        << QStringList{"Ann 10 $", QString::fromUtf8("Jürgen € -3 $")} << 0;
    QTest::newRow("20-character name") << champion + recordBytes(longName) << 0 << champion + recordBytes(longName)
                                       << "Champ 9000 $" << QStringList{"ABCDEFGHIJKLMNOPQRST 1234 $"} << 0;
    QTest::newRow("stale name tail") << champion + recordBytes(stale) << 0 << champion + recordBytes(stale)
                                     << "Champ 9000 $" << QStringList{"Bo 5 $"} << 0;
    QTest::newRow("name length 200") << champion + foreign << 0 << champion + foreign << "Champ 9000 $"
                                     << QStringList{"abcdefghijklmnopqrst 77 $"} << 0;
}

void SavInitTest::startUp()
{
    QFETCH(QByteArray, before);
    QFETCH(int, rounds);
    QFETCH(QByteArray, after);
    QFETCH(QString, championLine);
    QFETCH(QStringList, lines);
    QFETCH(int, errorCode);

    const QString path = m_dir->filePath(QStringLiteral("sav"));
    if (before != Absent)
        QVERIFY(writeRaw(path, before));

    RecordFile file;
    const StartUp result = runStartUp(file, path, rounds);
    QCOMPARE(result.errorCode, errorCode);
    if (errorCode == 100)
        QCOMPARE(result.errorMessage, "Read beyond end of file");
    else
        QCOMPARE(listLine(result.champion), championLine);
    QCOMPARE(result.lines, lines);
    // The champion handed back must match the first 44 bytes of the file in full, not just in its
    // list line.
    if (errorCode == 0)
        QCOMPARE(result.champion, rawRecord(after));
    // Closed first, so the comparison sees the file as the game leaves it.
    file.close();
    QCOMPARE(readRaw(path), after);
}

void SavInitTest::appendAfterTrailingBytes()
{
    const QString path = m_dir->filePath(QStringLiteral("sav"));
    const QByteArray roster = recordBytes(player(QStringLiteral("Champ"), 1)) + recordBytes(player(QStringLiteral("A"), 2))
        + recordBytes(player(QStringLiteral("B"), 3));
    QVERIFY(writeRaw(path, roster + QByteArray(10, 'q')));

    RecordFile file;
    const StartUp result = runStartUp(file, path, 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(result.lines, (QStringList{"A 2 $", "B 3 $"}));

    // A new player goes to the first whole record after the list, over the stray bytes.
    const RosterRecord newcomer = player(QStringLiteral("C"), 4);
    // The file has 142 bytes, which is 3 whole records and 10 stray bytes. Record 3 starts at byte
    // 132, so the write covers the stray bytes and the file ends at 176.
    file.seek(file.count());
    file.write(newcomer);
    file.close();
    QCOMPARE(readRaw(path), roster + recordBytes(newcomer));
}

void SavInitTest::unopenableIsLeftAlone_data()
{
    QTest::addColumn<QString>("setUp"); // what stands in the way
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("message");

    const QString notAFile = QStringLiteral(
        "The roster file sav is not a regular file (a device, FIFO or socket); it was left alone");
    // A champion and 1000000 players make 1000001 records, or 44000044 bytes; the smallest size
    // refused below is one record more, 44000088.
    const auto tooLarge = [](qint64 bytes) {
        return QStringLiteral("The roster file sav is too large to be a roster (%1 bytes; a roster holds at most "
                              "1000000 players); it was left alone")
            .arg(bytes);
    };
    QTest::newRow("directory named sav") << "dir" << "sav" << "I/O error 103";
    QTest::newRow("FIFO named sav") << "fifo" << "sav" << notAFile;
    QTest::newRow("socket named sav") << "socket" << "sav" << notAFile;
    QTest::newRow("link to a character device") << "chardev" << "sav" << notAFile;
    QTest::newRow("block device named sav") << "blockdev" << "sav" << notAFile;
    QTest::newRow("sav below a file") << "file" << "plain/sav" << "I/O error 103";
    QTest::newRow("folder missing") << "" << "nowhere/sav" << "I/O error 103";
    // Sparse files: no room on the disk, all the size the game would see.
    QTest::newRow("one record past the largest roster") << "size:44000088" << "sav" << tooLarge(44000088);
    // One more than the largest signed 32-bit number, so a size held in 32 bits would turn
    // negative.
    QTest::newRow("2 GiB") << "size:2147483648" << "sav" << tooLarge(2147483648);
    // This is 2 to the power of 40, about 25 billion records; a count cut to 32 bits could look
    // like a small roster.
    QTest::newRow("more records than 32 bits count") << "size:1099511627776" << "sav" << tooLarge(1099511627776);
}

// Whatever is not a roster file the game can hold is left as it was: not read, not written, not
// replaced, and the player told why.
void SavInitTest::unopenableIsLeftAlone()
{
    QFETCH(QString, setUp);
    QFETCH(QString, relativePath);
    QFETCH(QString, message);

    QDir dir(m_dir->path());
    const QString sav = dir.filePath(QStringLiteral("sav"));
    // The system calls below need the path as encoded bytes; the named variable keeps them alive
    // for every constData call.
    const QByteArray encoded = QFile::encodeName(sav);
    if (setUp == "dir") {
        QVERIFY(dir.mkdir(QStringLiteral("sav")));
        // The file inside would be gone if the folder were removed and made anew.
        QVERIFY(writeRaw(dir.filePath(QStringLiteral("sav/inside")), "keep"));
    } else if (setUp == "file") {
        QVERIFY(writeRaw(dir.filePath(QStringLiteral("plain")), "keep"));
    } else if (setUp == "fifo") {
        // Opening a FIFO for reading normally waits for a writer, so a game that did not check the
        // kind first could hang here.
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (setUp == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed, and filled to one byte less than its size, so the path always ends in a zero
        // byte. The bind call creates the socket's node, which remains after the descriptor is
        // closed.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, encoded.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (setUp == "chardev") {
        // The game has to judge what the link points to, while the checks below look at the link
        // itself.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), sav));
    } else if (setUp == "blockdev") {
        // A node of a loop device's kind; nothing behind it needs to exist for the game to refuse it.
        if (::mknod(encoded.constData(), S_IFBLK | 0600, makedev(7, 200)) != 0)
            QSKIP("making a block device node needs root");
    } else if (setUp.startsWith(QStringLiteral("size:"))) {
        // One real record comes first, so damage to the start can be seen; the rest is a hole made
        // by resize. The file is closed at the end of this block, before the game opens it.
        QFile file(sav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(recordBytes(player(QStringLiteral("Champ"), 1))) == RosterRecord::Size);
        if (!file.resize(setUp.mid(5).toLongLong()))
            QSKIP("this file system holds no file that large");
    }
    // QDir::System is needed for FIFOs, sockets and device nodes to be listed at all.
    const QStringList entriesBefore = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    struct stat before {};
    // False in the rows where no sav exists, below a plain file or in a missing folder; those have
    // no state to compare. Using lstat keeps a link from being followed.
    const bool there = ::lstat(encoded.constData(), &before) == 0;

    RecordFile file;
    const StartUp result = runStartUp(file, dir.filePath(relativePath), 0);
    QCOMPARE(result.errorCode, 103);
    // Every row gives code 103, so only the message shows which reason was found.
    QCOMPARE(result.errorMessage, message);
    QVERIFY(!file.isOpen());

    // Also catches files newly created beside sav, or the missing folder being made.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entriesBefore);
    if (there) {
        struct stat after {};
        QCOMPARE(::lstat(encoded.constData(), &after), 0);
        // The same inode number means the file was not swapped for a copy; size and modification
        // time then rule out a write in place.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    if (setUp == "dir") {
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sav"))).isDir());
        QCOMPARE(readRaw(dir.filePath(QStringLiteral("sav/inside"))), QByteArray("keep"));
    } else if (setUp == "file") {
        QCOMPARE(readRaw(dir.filePath(QStringLiteral("plain"))), QByteArray("keep"));
    } else if (setUp.startsWith(QStringLiteral("size:"))) {
        // Reads just the first record, as the rest of the file may be a hole of up to a tebibyte.
        QFile left(sav);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.read(RosterRecord::Size), recordBytes(player(QStringLiteral("Champ"), 1)));
    }
    QVERIFY(!QFile::exists(RecordFile::journalPath(sav)));
}

// The largest roster the game opens is one it can also write up to, and no further.
void SavInitTest::largestRosterIsKept()
{
    const QString path = m_dir->filePath(QStringLiteral("sav"));
    QFile sparse(path);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.write(recordBytes(player(QStringLiteral("Champ"), 1))) == RosterRecord::Size);
    // Leaves room for exactly one more record below the limit.
    QVERIFY(sparse.resize(RecordFile::MaxRecords * RosterRecord::Size - RosterRecord::Size));
    sparse.close();

    RecordFile file;
    QCOMPARE(savInit(file, path, 0).name(), QStringLiteral("Champ"));
    QCOMPARE(file.count(), RecordFile::MaxRecords - 1);
    file.seek(file.count());
    file.write(player(QStringLiteral("Last"), 5));
    try {
        // Follows straight on from the record before without a seek, so it aims at the first
        // position past the limit.
        file.write(player(QStringLiteral("Beyond"), 6));
        QFAIL("a record beyond the largest roster was written");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), QStringLiteral("Disk full"));
    }
    file.close();
    // The refused write must not have left even part of a record behind.
    QCOMPARE(QFileInfo(path).size(), RecordFile::MaxRecords * RosterRecord::Size);
    // The limit is inclusive: a completely full roster still has to open.
    RecordFile again;
    QCOMPARE(savInit(again, path, 0).name(), QStringLiteral("Champ"));
}

QTEST_GUILESS_MAIN(SavInitTest)
#include "tst_savinit.moc"
