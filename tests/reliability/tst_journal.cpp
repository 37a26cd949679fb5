// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The journal as an attacker or an unlucky user meets it: journals made by hand that describe
// something the game never does, a journal of another roster file, things that are no file under
// the journal's name (at start-up or planted while the game runs), and a folder the game cannot write.
// And the syncs each change of the game makes: the journal, its folder, the file, and no more.

#include "reliability/faultysys.h"
#include "reliability/savfoldertest.h"
#include "roster/players.h"
#include "roster/roster.h"
#include "roster/rosterfiles.h"
#include "roster/savinit.h"
#include "support/ioerror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace faults;

namespace {

constexpr int R = RosterRecord::Size;
constexpr std::int64_t TiB = std::int64_t(1) << 40;

QByteArray numberedRoster(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i));
    return bytes;
}

std::uint64_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

/// A journal as the game would write it, checksum and all, for whatever header it is given.
QByteArray journalBytes(const journal::Header &header, const QByteArray &bytes)
{
    QByteArray all = journal::encodeHeader(header) + bytes;
    journal::Checksum sum;
    sum.add(all.constData(), std::size_t(all.size()));
    const std::uint64_t value = sum.value();
    for (int i = 0; i < 8; ++i)
        all += char((value >> (8 * i)) & 0xff);
    return all;
}

enum class Thing { Fifo, DanglingLink, LinkToAFile, Folder, Socket };

using RosterChange = std::function<void(Roster &)>;
using RecordFileChange = std::function<void(RecordFile &)>;

} // namespace

Q_DECLARE_METATYPE(journal::Header)
Q_DECLARE_METATYPE(Thing)
Q_DECLARE_METATYPE(RosterChange)
Q_DECLARE_METATYPE(RecordFileChange)

class JournalTest : public SavFolderTest {
    Q_OBJECT
private slots:
    void init();
    void craftedJournal_data();
    void craftedJournal();
    void journalOfAnotherRoster();
    void removalJournalBackAfterAChange_data();
    void removalJournalBackAfterAChange();
    void twoFoldersOneFile_data();
    void twoFoldersOneFile();
    void thingUnderTheName_data();
    void thingUnderTheName();
    void readOnlyFolder();
    void readOnlyFolderKeepsAStaleJournal();
    void readOnlyFolderForReal();
    void threeSyncsAChange_data();
    void threeSyncsAChange();
    void recoveryClosesWhatItOpens_data();
    void recoveryClosesWhatItOpens();

};

void JournalTest::init()
{
    QVERIFY(freshFolder());
}

void JournalTest::craftedJournal_data()
{
    QTest::addColumn<journal::Header>("header"); // fileId 0: the roster file's own inode and bytes
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("applied");

    const std::int64_t size = 5 * R;
    const QByteArray record = recordBytes(player(QStringLiteral("Mallory"), 1000000));
    const auto h = [size](std::int64_t offset, std::int64_t length, std::int64_t cutTo, std::int64_t before = -1) {
        return journal::Header{0, before < 0 ? size : before, {offset, length, cutTo}};
    };
    // What the game itself could have written: applied. It shows the crafting is right.
    QTest::newRow("a save, as the game writes it") << h(2 * R, R, -1) << record << true;
    QTest::newRow("a removal, as the game writes it") << h(R, 3 * R, 4 * R) << numberedRoster(5).mid(2 * R) << true;

    // Made by the game, but the file changed since (through another name of it, whose journal this
    // one never saw): the change would undo a later one.
    journal::Header stale = h(2 * R, R, -1);
    stale.fileId = 1; // own inode, stale bytes
    const QByteArray older = recordBytes(player(QStringLiteral("P2"), 1));
    std::copy(older.begin(), older.end(), stale.before.begin());
    QTest::newRow("a save, the record changed since") << stale << record << false;
    journal::Header staleRemoval = h(R, 3 * R, 4 * R);
    staleRemoval.fileId = 1;
    std::copy(older.begin(), older.end(), staleRemoval.before.begin());
    QTest::newRow("a removal, the record changed since") << staleRemoval << numberedRoster(5).mid(2 * R) << false;

    QTest::newRow("44 bytes at 1 TiB") << h(TiB, R, -1) << record << false;
    QTest::newRow("a cut to 1 TiB") << h(0, 0, TiB) << QByteArray() << false;
    QTest::newRow("a cut to nothing") << h(0, 0, 0) << QByteArray() << false;
    QTest::newRow("a cut to the champion alone") << h(R, 0, R) << QByteArray() << false;
    QTest::newRow("a cut inside a record") << h(R, 3 * R, 4 * R + 7) << numberedRoster(5).mid(2 * R) << false;
    QTest::newRow("a write inside a record") << h(R + 3, R, -1) << record << false;
    QTest::newRow("two records at once") << h(R, 2 * R, -1) << record + record << false;
    QTest::newRow("a write past the append place") << h(7 * R, R, -1) << record << false;
    QTest::newRow("the champion removed") << h(0, 4 * R, 4 * R) << numberedRoster(5).mid(R) << false;
    QTest::newRow("two players removed") << h(R, 2 * R, 3 * R) << numberedRoster(5).mid(3 * R) << false;
    QTest::newRow("a file said to be 1 TiB") << h(R, R, -1, TiB) << record << false;
    QTest::newRow("a file said to be shorter") << h(R, R, -1, 2 * R) << record << false;
    QTest::newRow("a negative length") << h(R, -R, -1) << QByteArray() << false;
}

// Only a change the game makes is applied. Anything else leaves sav as it was, the journal goes,
// the player is told once and start-up goes on.
void JournalTest::craftedJournal()
{
    QFETCH(journal::Header, header);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, applied);

    const QByteArray before = numberedRoster(5);
    QVERIFY(writeRaw(path(), before));
    const bool staleRow = header.fileId == 1;
    if (header.fileId <= 1)
        header.fileId = inodeOf(path());
    if (!staleRow) {
        const QByteArray held = before.mid(int(header.change.offset), int(journal::beforeLength(header)));
        header.before.fill(0);
        std::copy(held.begin(), held.end(), header.before.begin());
    }
    QVERIFY(writeRaw(journal(), journalBytes(header, bytes)));

    RecordFile file;
    QCOMPARE(savInit(file, path(), 0).name(), QStringLiteral("P0"));
    QStringList lines;
    RosterRecord buffer;
    fillList(file, buffer, [&](const QString &line) { lines << line; });
    file.close();
    QVERIFY(!QFile::exists(journal()));
    const QByteArray after = readRaw(path());
    if (applied) {
        QVERIFY(after != before);
        QCOMPARE(file.notices(), QStringList());
        return;
    }
    QCOMPARE(after, before);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(file.notices().size(), 1);
    const QString notice = staleRow ? QStringLiteral("sav.journal is older than the last change to the roster file")
                                    : QStringLiteral("sav.journal was damaged or not about this roster");
    QVERIFY2(file.notices().first().startsWith(notice), qPrintable(file.notices().first()));
}

// A whole, real journal copied from another roster file of the same size is not applied here.
void JournalTest::journalOfAnotherRoster()
{
    QTemporaryDir other;
    const QString otherPath = other.filePath(QStringLiteral("sav"));
    const QByteArray before = numberedRoster(20);
    QVERIFY(writeRaw(otherPath, before));
    {
        FaultySys sys;
        RecordFile file;
        QVERIFY(file.open(otherPath));
        sys.crashAt(1, false, Target::Sav);
        try {
            players::remove(file, 3);
            QFAIL("did not die");
        } catch (const Crash &) {
        }
    }
    QVERIFY(QFile::copy(RecordFile::journalPath(otherPath), journal()));
    QVERIFY(writeRaw(path(), before));
    RecordFile file;
    QVERIFY(file.open(path()));
    QCOMPARE(file.recover(), RecordFile::Recovery::Discarded);
    QCOMPARE(file.notices().size(), 1);
    QCOMPARE(readRaw(path()), before);
    // In its own folder the same journal finishes the removal.
    RecordFile own;
    QVERIFY(own.open(otherPath));
    QCOMPARE(own.recover(), RecordFile::Recovery::Finished);
}

void JournalTest::twoFoldersOneFile_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("folder A holds a symbolic link to B's sav") << true;
    QTest::newRow("folders A and B hold hard links to one sav") << false;
}

// One roster file reached from two folders. A game in A dies in the middle of a save; a game in B
// then renames that same player; the next game in A must not undo the rename.
void JournalTest::twoFoldersOneFile()
{
    QFETCH(bool, symbolic);
    QTemporaryDir a;
    const QString viaA = a.filePath(QStringLiteral("sav"));
    const QString viaB = path();
    QVERIFY(writeRaw(viaB, numberedRoster(5)));
    if (symbolic)
        QVERIFY(QFile::link(viaB, viaA));
    else
        QCOMPARE(::link(QFile::encodeName(viaB).constData(), QFile::encodeName(viaA).constData()), 0);

    const RosterRecord saved = player(QStringLiteral("Saved in A"), 600);
    {
        FaultySys sys;
        RecordFile file;
        QVERIFY(file.open(viaA));
        file.seek(2);
        sys.crashAt(1, false, Target::Sav); // the journal is whole, sav not yet touched
        try {
            file.write(saved);
            QFAIL("did not die");
        } catch (const Crash &) {
        }
    }
    // A symbolic link leads to B's own journal: one file, one journal.
    QCOMPARE(QFile::exists(RecordFile::journalPath(viaB)), symbolic);
    QCOMPARE(QFile::exists(RecordFile::journalPath(viaA)), !symbolic);

    const RosterRecord renamed = player(QStringLiteral("Renamed in B"), 2);
    {
        RecordFile file;
        savInit(file, viaB, 0); // finishes A's save when it sees its journal
        file.seek(2);
        file.write(renamed);
        file.close();
    }
    RecordFile file;
    savInit(file, viaA, 0);
    file.close();
    QByteArray expected = numberedRoster(5);
    expected.replace(2 * R, R, recordBytes(renamed));
    QCOMPARE(readRaw(viaB), expected);
    QVERIFY(!QFile::exists(RecordFile::journalPath(viaA)));
    QVERIFY(!QFile::exists(RecordFile::journalPath(viaB)));
    if (!symbolic) {
        QCOMPARE(file.notices().size(), 1);
        QVERIFY(file.notices().first().startsWith(QStringLiteral("sav.journal is older than the last change")));
    }
}

void JournalTest::thingUnderTheName_data()
{
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<bool>("atStartUp"); // else planted while the game runs
    QTest::addColumn<QString>("refusal");

    const struct {
        const char *name;
        Thing thing;
        const char *refusal;
    } things[] = {
        {"FIFO", Thing::Fifo, "I/O error 17"},
        {"dangling link", Thing::DanglingLink, "I/O error 40"},
        {"link to a file", Thing::LinkToAFile, "I/O error 40"},
        {"folder", Thing::Folder, "I/O error 21"},
        {"socket", Thing::Socket, "I/O error 17"},
    };
    for (const auto &t : things) {
        QTest::addRow("%s at start-up", t.name) << t.thing << true << QString::fromLatin1(t.refusal);
        QTest::addRow("%s planted while running", t.name) << t.thing << false << QString::fromLatin1(t.refusal);
    }
}

// Something that is no journal under the journal's name never hangs start-up, is never followed,
// written, or removed: start-up says so and goes on, a change is refused, and no file outside the
// folder is created or changed.
void JournalTest::thingUnderTheName()
{
    QFETCH(Thing, thing);
    QFETCH(bool, atStartUp);
    QFETCH(QString, refusal);

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    const QByteArray victim = "a file of the player's that the game must never touch";
    const QByteArray before = numberedRoster(5);
    QVERIFY(writeRaw(path(), before));
    int listening = -1;
    const auto plant = [&] {
        const QByteArray name = QFile::encodeName(journal());
        switch (thing) {
        case Thing::Fifo:
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
            break;
        case Thing::DanglingLink:
            QVERIFY(QFile::link(target, journal()));
            break;
        case Thing::LinkToAFile:
            QVERIFY(writeRaw(target, victim));
            QVERIFY(QFile::link(target, journal()));
            break;
        case Thing::Folder:
            QVERIFY(QDir().mkdir(journal()));
            break;
        case Thing::Socket: {
            listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            QVERIFY(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
            QVERIFY(::listen(listening, 1) == 0);
            break;
        }
        }
    };
    struct stat planted {};
    RecordFile file;
    if (atStartUp) {
        plant();
        QVERIFY(::lstat(QFile::encodeName(journal()).constData(), &planted) == 0);
        QCOMPARE(savInit(file, path(), 0).name(), QStringLiteral("P0"));
        QCOMPARE(file.notices(), QStringList{QStringLiteral("sav.journal is not a journal of the game; it was left alone")});
    } else {
        QCOMPARE(savInit(file, path(), 0).name(), QStringLiteral("P0"));
        plant();
        QVERIFY(::lstat(QFile::encodeName(journal()).constData(), &planted) == 0);
    }
    file.seek(2);
    QVERIFY_IO_ERROR(file.write(player(QStringLiteral("Saved"), 1)), refusal);
    QVERIFY_IO_ERROR(players::remove(file, 0), refusal);
    file.close();
    if (listening >= 0)
        ::close(listening);

    QCOMPARE(readRaw(path()), before);
    struct stat now {};
    QVERIFY(::lstat(QFile::encodeName(journal()).constData(), &now) == 0);
    QCOMPARE(now.st_ino, planted.st_ino);
    QCOMPARE(now.st_mode, planted.st_mode);
    if (thing == Thing::LinkToAFile)
        QCOMPARE(readRaw(target), victim);
    else
        QVERIFY(!QFileInfo::exists(target));
}

void JournalTest::removalJournalBackAfterAChange_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<RecordFileChange>("change");
    QTest::addColumn<bool>("finished"); // finished again, changing nothing; else dropped with a notice

    const auto save = [](int record, const QString &name) {
        return RecordFileChange([record, name](RecordFile &f) {
            f.seek(record < 0 ? f.count() : record);
            f.write(player(name, 4711));
        });
    };
    QTest::newRow("save of a player the removal moved") << 5 << save(10, QStringLiteral("Second")) << false;
    QTest::newRow("save of a player before it") << 10 << save(3, QStringLiteral("Second")) << true;
    QTest::newRow("new champion") << 5 << save(0, QStringLiteral("Champ")) << true;
    QTest::newRow("first save: append") << 5 << save(-1, QStringLiteral("New")) << false;
    QTest::newRow("a second removal")
        << 5 << RecordFileChange([](RecordFile &f) { players::remove(f, 5); }) << false;
}

// A removal's journal is removed after the removal, at the latest when the next change begins, and
// the next change's folder sync makes that lasting. Should it come back all the same (a file system
// that lost it), the next start must not undo that change with it: it finishes the removal again
// where that changes nothing, and drops it where the file has changed since.
void JournalTest::removalJournalBackAfterAChange()
{
    QFETCH(int, removed);
    QFETCH(RecordFileChange, change);
    QFETCH(bool, finished);

    QVERIFY(writeRaw(path(), numberedRoster(20)));
    QByteArray left;
    {
        FaultySys sys;
        sys.removeLater = true;
        RecordFile file;
        QVERIFY(file.open(path()));
        players::remove(file, removed);
        left = readRaw(journal()); // the removal made and synced, its journal not yet gone
        QVERIFY(!left.isEmpty());
        change(file);
        QVERIFY(readRaw(journal()) != left); // the change's own: the removal's went before it began
        file.close();
        QVERIFY(!sys.overlapped());
        QVERIFY(!QFile::exists(journal()));
    }
    const QByteArray after = readRaw(path());
    QVERIFY(writeRaw(journal(), left));
    RecordFile file;
    QVERIFY(file.open(path()));
    QCOMPARE(file.recover(), finished ? RecordFile::Recovery::Finished : RecordFile::Recovery::Discarded);
    QCOMPARE(file.notices().size(), finished ? 0 : 1);
    file.close();
    QCOMPARE(readRaw(path()), after);
    QVERIFY(!QFile::exists(journal()));
}

// A folder that does not let the game create its journal (the player cannot write it, sav they
// can): changes are made in place and synced, and the player is told once.
void JournalTest::readOnlyFolder()
{
    const QByteArray before = numberedRoster(200);
    QVERIFY(writeRaw(path(), before));
    RecordFile file;
    savInit(file, path(), 0);
    FaultySys sys;
    sys.arm({Call::Open, Target::Journal, 0, EACCES});
    int syncs = 0;
    sys.before = [&](Call call) { syncs += call == Call::Fsync; };
    file.seek(93);
    const RosterRecord saved = player(QStringLiteral("Saved"), 9);
    file.write(saved);
    QCOMPARE(syncs, 1);
    file.seek(file.count());
    const RosterRecord added = player(QStringLiteral("Added"), 250);
    file.write(added);
    players::remove(file, 0);
    QVERIFY(sys.failed());
    QByteArray expected = before;
    expected.replace(93 * R, R, recordBytes(saved));
    expected += recordBytes(added);
    expected.remove(R, R);
    QCOMPARE(readRaw(path()), expected);
    QCOMPARE(file.notices(), QStringList{QStringLiteral(
                                 "The folder of sav cannot be written: changes to it are saved without their journal")});
    QVERIFY(!QFile::exists(journal()));
}

// A journal left in such a folder cannot be removed, and a change made beside it could be undone by
// the next start finishing the old one: the change is refused instead.
void JournalTest::readOnlyFolderKeepsAStaleJournal()
{
    const QByteArray before = numberedRoster(20);
    QVERIFY(writeRaw(path(), before));
    RecordFile file;
    savInit(file, path(), 0);
    QVERIFY(writeRaw(journal(), "left over"));
    FaultySys sys;
    sys.arm({Call::Unlink, Target::Journal, 0, EACCES});
    file.seek(3);
    QVERIFY_IO_ERROR(file.write(player(QStringLiteral("Saved"), 9)), "File access denied");
    QCOMPARE(readRaw(path()), before);
    QCOMPARE(readRaw(journal()), QByteArray("left over"));
}

// The same with the folder's rights really taken away (root keeps its rights: skipped then).
void JournalTest::readOnlyFolderForReal()
{
    if (::geteuid() == 0)
        QSKIP("root can write any folder");
    const QByteArray before = numberedRoster(20);
    QVERIFY(writeRaw(path(), before));
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    RecordFile file;
    savInit(file, path(), 0);
    file.seek(4);
    file.write(player(QStringLiteral("Saved"), 9));
    players::remove(file, 1);
    file.close();
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QByteArray expected = before;
    expected.replace(4 * R, R, recordBytes(player(QStringLiteral("Saved"), 9)));
    expected.remove(2 * R, R);
    QCOMPARE(readRaw(path()), expected);
    QCOMPARE(file.notices().size(), 1);
}

namespace {

// The descriptors this process holds now.
int openDescriptors()
{
    int count = 0;
    for (QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
         it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

void JournalTest::recoveryClosesWhatItOpens_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throws");
    QTest::newRow("none") << "none" << false;
    QTest::newRow("a FIFO under the name") << "fifo" << false;
    QTest::newRow("cut short") << "short" << false;
    QTest::newRow("damaged") << "damaged" << false;
    QTest::newRow("older than the file") << "older" << false;
    QTest::newRow("whole, applied") << "whole" << false;
    QTest::newRow("whole, unreadable") << "unreadable" << true;
}

// Whichever way recovery ends, found nothing, dropped, applied or failed, it leaves no descriptor
// open behind it.
void JournalTest::recoveryClosesWhatItOpens()
{
    QFETCH(QString, kind);
    QFETCH(bool, throws);
    QVERIFY(writeRaw(path(), numberedRoster(5)));
    journal::Header header{inodeOf(path()), 5 * R, {2 * R, R, -1}};
    const QByteArray was = numberedRoster(5).mid(2 * R, R);
    std::copy(was.begin(), was.end(), header.before.begin());
    if (kind == "older") {
        const QByteArray older = recordBytes(player(QStringLiteral("P2"), 1));
        std::copy(older.begin(), older.end(), header.before.begin());
    }
    const QByteArray whole = journalBytes(header, recordBytes(player(QStringLiteral("Mallory"), 7)));
    const QByteArray name = QFile::encodeName(journal());
    if (kind == "fifo")
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    else if (kind == "short")
        QVERIFY(writeRaw(journal(), whole.left(journal::HeaderSize + 3)));
    else if (kind == "damaged")
        QVERIFY(writeRaw(journal(), QByteArray(whole.size(), 'x')));
    else if (kind != "none")
        QVERIFY(writeRaw(journal(), whole));

    FaultySys sys;
    if (kind == "unreadable")
        sys.arm({Call::Pread, Target::Journal});
    const int savFd = ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(savFd >= 0);
    const int before = openDescriptors();
    bool threw = false;
    try {
        journal::recover(savFd, name);
    } catch (const EInOutError &) {
        threw = true;
    }
    const int after = openDescriptors();
    ::close(savFd);
    QCOMPARE(threw, throws);
    QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(JournalTest)
void JournalTest::threeSyncsAChange_data()
{
    QTest::addColumn<RosterChange>("change");
    QTest::newRow("save over a player") << RosterChange([](Roster &r) { QVERIFY(r.load(5)); r.save(77, 3); });
    QTest::newRow("first save") << RosterChange([](Roster &r) { r.startNewPlayer(QStringLiteral("Nora")); r.save(250, 0); });
    QTest::newRow("rename") << RosterChange([](Roster &r) { r.beginRename(2); r.rename(2, QStringLiteral("Zed")); });
    QTest::newRow("champion") << RosterChange([](Roster &r) { QVERIFY(r.load(1)); r.recordChampion(9000, 8, QStringLiteral("4.5.26")); });
    QTest::newRow("removal") << RosterChange([](Roster &r) { QVERIFY(r.remove(0)); });
}

// The journal's sync makes it whole before the file is touched, the folder's makes the next start
// find it, the file's makes the change durable before the journal goes: a fourth, once the change
// returns, would have nothing left to write.
void JournalTest::threeSyncsAChange()
{
    QFETCH(RosterChange, change);
    QVERIFY(writeRaw(path(), numberedRoster(40)));
    Roster roster;
    roster.open(path(), 0);
    roster.list();
    FaultySys sys;
    change(roster);
    QCOMPARE(sys.syncs(Target::Journal), 1);
    QCOMPARE(sys.syncs(Target::Dir), 1);
    QCOMPARE(sys.syncs(Target::Sav), 1);
    QVERIFY(!QFileInfo::exists(journal()));
}

#include "tst_journal.moc"
