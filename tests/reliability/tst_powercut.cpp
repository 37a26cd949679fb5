// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The power fails at every step of every change to the roster file. The file system is modelled as
// a page cache: what was written but not yet synced may be lost, file by file and in any measure
// (for the roster file, any first part of its unsynced page writes; for the journal, all or none), and a
// file made or removed stays so only once its folder was synced. The next start must find every
// record as before the change or as after it.

#include "reliability/savfoldertest.h"
#include "roster/players.h"
#include "roster/rosterfiles.h"
#include "roster/savinit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int R = RosterRecord::Size;

QByteArray numberedRoster(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i, i % 7));
    return bytes;
}

/// Where the power fails: thrown out of the call, so nothing after it runs.
struct PowerCut {};

/// One file as the disk holds it and the writes still only in memory.
struct CachedFile {
    struct Write {
        std::int64_t offset;
        QByteArray bytes; // empty with cut >= 0: a cut
        std::int64_t cut = -1;
    };
    QByteArray durable;
    std::vector<Write> unsynced;

    static void apply(QByteArray &content, const Write &w)
    {
        if (w.cut >= 0) {
            content.resize(w.cut, '\0');
            return;
        }
        if (content.size() < w.offset + w.bytes.size())
            content.resize(w.offset + w.bytes.size(), '\0');
        content.replace(w.offset, w.bytes.size(), w.bytes);
    }
    /// The content after a power cut that kept the first `kept` unsynced writes.
    QByteArray afterCut(std::size_t kept) const
    {
        QByteArray content = durable;
        for (std::size_t i = 0; i < kept && i < unsynced.size(); ++i)
            apply(content, unsynced[i]);
        return content;
    }
    void sync()
    {
        durable = afterCut(unsynced.size());
        unsynced.clear();
    }
};

class PageCacheSys final : public RecordFile::Sys {
public:
    PageCacheSys(const QByteArray &savPath, const QByteArray &before)
        : m_savPath(savPath), m_previous(RecordFile::replaceSys(this))
    {
        m_sav = std::make_shared<CachedFile>();
        m_sav->durable = before;
    }
    ~PageCacheSys() override { RecordFile::replaceSys(m_previous); }

    /// The power fails before the n-th step (a write, cut, sync, removal or creation of a file).
    int cutAt = 0;
    int steps = 0;
    bool cut = false;

    std::shared_ptr<CachedFile> sav() const { return m_sav; }
    /// The journal the disk holds after a power cut, or null.
    std::shared_ptr<CachedFile> durableJournal() const { return m_durableJournal; }

    int open(const char *path, int flags, mode_t mode) override
    {
        const bool isJournal = QByteArray(path).endsWith(".journal");
        if ((flags & O_CREAT) && isJournal)
            step();
        const int fd = ::open(path, flags, mode);
        if (fd < 0)
            return fd;
        if (flags & O_DIRECTORY)
            m_files[fd] = nullptr;
        else if (isJournal) {
            if ((flags & O_CREAT) && !m_journal)
                m_journal = std::make_shared<CachedFile>();
            m_files[fd] = m_journal;
        } else if (QByteArray(path) == m_savPath)
            m_files[fd] = m_sav;
        return fd;
    }
    int close(int fd) override
    {
        m_files.erase(fd);
        return ::close(fd);
    }
    ssize_t pwrite(int fd, const void *buffer, std::size_t count, off_t offset) override
    {
        step();
        const ssize_t n = ::pwrite(fd, buffer, count, offset);
        // The page is what the cache writes back: a write across a page boundary may half reach the disk.
        if (auto file = fileOf(fd)) {
            for (off_t at = offset; at < offset + off_t(std::max<ssize_t>(n, 0));) {
                const off_t end = std::min<off_t>((at / 4096 + 1) * 4096, offset + n);
                file->unsynced.push_back({at, QByteArray(static_cast<const char *>(buffer) + (at - offset), end - at)});
                at = end;
            }
        }
        return n;
    }
    int ftruncate(int fd, off_t length) override
    {
        step();
        const int rc = ::ftruncate(fd, length);
        if (rc == 0) {
            if (auto file = fileOf(fd))
                file->unsynced.push_back({0, QByteArray(), length});
        }
        return rc;
    }
    int fsync(int fd) override
    {
        step();
        const auto it = m_files.find(fd);
        if (it != m_files.end() && !it->second)
            m_durableJournal = m_journal; // the folder: its entries as they are now
        else if (it != m_files.end())
            it->second->sync();
        return ::fsync(fd);
    }
    // The journal of a change made goes at the latest moment the game allows: when the file next
    // waits for it. On the test's thread, so the steps keep one order.
    std::future<void> aside(std::function<void()> work) override
    {
        return std::async(std::launch::deferred, std::move(work));
    }
    int unlink(const char *path) override
    {
        step();
        const int rc = ::unlink(path);
        if (rc == 0 && QByteArray(path).endsWith(".journal"))
            m_journal = nullptr;
        return rc;
    }

private:
    void step()
    {
        if (cut)
            return;
        ++steps;
        if (cutAt > 0 && steps >= cutAt) {
            cut = true;
            throw PowerCut{};
        }
    }
    std::shared_ptr<CachedFile> fileOf(int fd) const
    {
        const auto it = m_files.find(fd);
        return it == m_files.end() ? nullptr : it->second;
    }

    QByteArray m_savPath;
    RecordFile::Sys *m_previous;
    std::shared_ptr<CachedFile> m_sav;
    std::shared_ptr<CachedFile> m_journal;        // under the journal's name now
    std::shared_ptr<CachedFile> m_durableJournal; // under its name on disk
    std::map<int, std::shared_ptr<CachedFile>> m_files;
};

using Operation = std::function<void(RecordFile &, const QString &path)>;

Operation writeAt(int record, const QString &name)
{
    return [record, name](RecordFile &f, const QString &) {
        f.seek(record < 0 ? f.count() : record);
        f.write(player(name, 4711, 3, QStringLiteral("1.2.03")));
        f.sync();
    };
}

Operation removeEntry(int entry)
{
    return [entry](RecordFile &f, const QString &) { players::remove(f, entry); };
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class PowerCutTest : public SavFolderTest {
    Q_OBJECT
private slots:
    void init();
    void powerCutAnywhere_data();
    void powerCutAnywhere();

};

void PowerCutTest::init()
{
    QVERIFY(freshFolder());
}

void PowerCutTest::powerCutAnywhere_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("changes"); // 1: a removal of the first player alone may also be what is found

    const QByteArray roster = numberedRoster(200);
    // Two changes: the second's journal makes the removal of the first's lasting, so the first must
    // have reached the disk by then.
    QTest::newRow("a removal, then a save") << roster << Operation([](RecordFile &f, const QString &path) {
        removeEntry(0)(f, path);
        writeAt(10, QStringLiteral("Second"))(f, path);
    }) << 1;
    QTest::newRow("save across a page boundary") << roster << writeAt(93, QStringLiteral("Saved")) << 0;
    QTest::newRow("first save: append") << roster << writeAt(-1, QStringLiteral("New")) << 0;
    QTest::newRow("new champion") << roster << writeAt(0, QStringLiteral("Champ")) << 0;
    QTest::newRow("default champion of an empty file")
        << QByteArray() << Operation([](RecordFile &f, const QString &path) { savInit(f, path, 0); }) << 0;
    QTest::newRow("remove the first of 5000") << numberedRoster(5000) << removeEntry(0) << 0;
    QTest::newRow("remove the last player") << roster << removeEntry(198) << 0;
}

void PowerCutTest::powerCutAnywhere()
{
    QFETCH(QByteArray, before);
    QFETCH(Operation, operation);
    QFETCH(int, changes);

    QVERIFY(writeRaw(path(), before));
    {
        RecordFile file;
        file.open(path());
        operation(file, path());
    }
    const QByteArray after = readRaw(path());
    QByteArray middle = after;
    if (changes > 0) {
        QVERIFY(writeRaw(path(), before));
        RecordFile file;
        file.open(path());
        removeEntry(0)(file, path());
        file.close();
        middle = readRaw(path());
    }
    QVERIFY(after != before);

    int outcomes[2] = {0, 0};
    int cases = 0;
    for (int n = 1;; ++n) {
        QVERIFY(writeRaw(path(), before));
        QFile::remove(journal());
        std::shared_ptr<CachedFile> sav, journalLeft;
        bool powerFailed = false;
        {
            PageCacheSys sys(QFile::encodeName(path()), before);
            sys.cutAt = n;
            try {
                RecordFile file;
                file.open(path());
                operation(file, path());
                file.close(); // where the last journal's removal is waited for, if not before
            } catch (const PowerCut &) {
            }
            powerFailed = sys.cut;
            sav = sys.sav();
            journalLeft = sys.durableJournal();
        }
        if (!powerFailed)
            break;
        // Every measure of the roster file's unsynced writes kept, with the journal's kept or lost.
        for (std::size_t kept = 0; kept <= sav->unsynced.size(); ++kept) {
            for (bool journalKept : {false, true}) {
                QVERIFY(writeRaw(path(), sav->afterCut(kept)));
                QFile::remove(journal());
                if (journalLeft)
                    QVERIFY(writeRaw(journal(), journalLeft->afterCut(journalKept ? journalLeft->unsynced.size() : 0)));
                RecordFile file;
                savInit(file, path(), 0);
                file.close();
                const QByteArray got = readRaw(path());
                const QString where = QStringLiteral("power cut at step %1, %2 of %3 writes to sav kept, journal %4")
                                          .arg(n)
                                          .arg(kept)
                                          .arg(sav->unsynced.size())
                                          .arg(journalKept ? "kept" : "lost");
                QVERIFY2(got == before || got == after || got == middle,
                         qPrintable(where + QStringLiteral(": neither before nor after")));
                ++outcomes[got == after];
                ++cases;
            }
        }
    }
    // Both happen, but for an empty file, which start-up gives its champion either way.
    QVERIFY(outcomes[0] > 0 || before.isEmpty());
    QVERIFY(outcomes[1] > 0);
    qInfo("%d power cuts: before %d, after %d", cases, outcomes[0], outcomes[1]);
}

QTEST_GUILESS_MAIN(PowerCutTest)
#include "tst_powercut.moc"
