// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/recordfile.h"

#include "roster/sysio.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sysio;

namespace {

constexpr std::int64_t RecordSize = RosterRecord::Size;
constexpr std::int64_t ReadAheadRecords = (64 * 1024) / RecordSize;

constexpr int FileNotFound = 2;
constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int NotOpen = 103;

EInOutError ioError(int code) { return EInOutError(code, ioErrorMessage(code)); }

RecordFile::Sys &realSys()
{
    static RecordFile::Sys real;
    return real;
}
RecordFile::Sys *currentSys = nullptr;

} // namespace

QString ioErrorMessage(int code)
{
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    case ReadBeyondEnd: return QStringLiteral("Read beyond end of file");
    case DiskFull: return QStringLiteral("Disk full");
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

EInOutError ioErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT: return ioError(2);
    case ENOTDIR:
    case ENAMETOOLONG: return ioError(3);
    case EMFILE:
    case ENFILE: return ioError(4);
    case EACCES:
    case EPERM:
    case EROFS: return ioError(5);
    case ENOSPC:
    case EFBIG: return ioError(DiskFull);
    default:
        // Spelled out rather than looked up: errno 5 (EIO) is not "File access denied".
        return EInOutError(errnoValue, QStringLiteral("I/O error %1").arg(errnoValue));
    }
}

int RecordFile::Sys::open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int RecordFile::Sys::close(int fd) { return ::close(fd); }
ssize_t RecordFile::Sys::pread(int fd, void *buffer, std::size_t count, off_t offset)
{
    return ::pread(fd, buffer, count, offset);
}
ssize_t RecordFile::Sys::pwrite(int fd, const void *buffer, std::size_t count, off_t offset)
{
    return ::pwrite(fd, buffer, count, offset);
}
int RecordFile::Sys::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int RecordFile::Sys::fstat(int fd, struct stat *st) { return ::fstat(fd, st); }
int RecordFile::Sys::fsync(int fd) { return ::fsync(fd); }
int RecordFile::Sys::startWriteback(int fd, off_t offset, off_t length)
{
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}
int RecordFile::Sys::unlink(const char *path) { return ::unlink(path); }
std::future<void> RecordFile::Sys::aside(std::function<void()> work)
{
    return std::async(std::launch::async, std::move(work));
}

RecordFile::Sys &RecordFile::system() { return currentSys ? *currentSys : realSys(); }

RecordFile::Sys *RecordFile::replaceSys(Sys *replacement)
{
    Sys *previous = currentSys;
    currentSys = replacement;
    return previous;
}

RecordFile::~RecordFile()
{
    try {
        awaitJournalRemoval();
    } catch (...) {
        // Only a test's stand-in "dies" in there; the real removal reports nothing.
    }
    if (m_fd >= 0)
        sys().close(m_fd);
}

void RecordFile::dropReadAhead()
{
    m_aheadCount = 0;
    m_reading = false;
}

QString RecordFile::journalPath(const QString &path) { return path + QStringLiteral(".journal"); }

bool RecordFile::openWith(const QString &path, int flags)
{
    // Reopened on the same file, recover() must not find the last change's journal still there.
    awaitJournalRemoval();
    dropReadAhead();
    if (m_fd >= 0) {
        sys().close(m_fd);
        m_fd = -1;
    }
    m_position = 0;
    m_refusal.clear();
    m_journaled = true;
    m_unsynced = false;
    const QByteArray encoded = QFile::encodeName(path);
    m_journalPath = QFile::encodeName(journalPath(path));
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](int errnoValue, const QString &why) {
        m_lastErrno = errnoValue;
        m_refusal = why;
        return false;
    };
    const QString notAFile =
        QStringLiteral("The roster file %1 is not a regular file (a device, FIFO or socket); it was left alone")
            .arg(name);
    // Looked at before it is opened: opening a device or a FIFO can itself do something. A folder
    // cannot be opened for writing anyway and fails as it always did.
    struct stat st;
    if (::stat(encoded.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            m_lastErrno = EISDIR;
            return false;
        }
        return refuse(ENODEV, notAFile);
    }
    // Without waiting, should a FIFO have taken the file's place since; no effect on a regular file.
    fd::UniqueFd fd = owned(fd::openRetrying(encoded.constData(), flags | O_NONBLOCK | O_NOCTTY, 0666, sysOpen));
    m_lastErrno = fd ? 0 : errno;
    if (!fd)
        return false;
    if (sys().fstat(fd.get(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return refuse(ENODEV, notAFile);
        if (st.st_size > MaxRecords * RecordSize + (RecordSize - 1)) {
            return refuse(EFBIG, QStringLiteral("The roster file %1 is too large to be a roster (%2 bytes; a roster "
                                                "holds at most %3 players); it was left alone")
                                     .arg(name)
                                     .arg(qint64(st.st_size))
                                     .arg(MaxRecords - 1));
        }
    }
    m_fd = fd.release();
    // Beside the file itself, links resolved: one file, one journal, whichever name led to it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_journalPath = QFile::encodeName(journalPath(canonical));
    return true;
}

bool RecordFile::open(const QString &path) { return openWith(path, O_RDWR); }
bool RecordFile::openOrCreate(const QString &path) { return openWith(path, O_RDWR | O_CREAT); }

void RecordFile::fail(int errnoValue) { throw ioErrorFromErrno(errnoValue); }

void RecordFile::check() const
{
    if (m_fd < 0)
        throw ioError(NotOpen);
}

std::int64_t RecordFile::sizeInBytes() const
{
    struct stat st;
    if (sys().fstat(m_fd, &st) != 0)
        fail(errno);
    return st.st_size;
}

void RecordFile::close()
{
    check();
    awaitJournalRemoval();
    dropReadAhead();
    const int fd = m_fd;
    m_fd = -1;
    // Linux frees the descriptor even when close reports an error, so it is never retried.
    if (sys().close(fd) != 0 && errno != EINTR)
        fail(errno);
}

std::int64_t RecordFile::count()
{
    check();
    return sizeInBytes() / RecordSize;
}

void RecordFile::seek(std::int64_t n)
{
    check();
    dropReadAhead();
    if (n < 0 || n > std::numeric_limits<off_t>::max() / RecordSize)
        fail(EINVAL);
    m_position = n;
}

bool RecordFile::eof()
{
    check();
    return m_position * RecordSize >= sizeInBytes();
}

void RecordFile::read(RosterRecord &record)
{
    check();
    RosterRecord::Bytes bytes;
    if (m_position >= m_aheadFirst && m_position < m_aheadFirst + m_aheadCount) {
        std::copy_n(m_ahead.begin() + (m_position - m_aheadFirst) * RecordSize, RecordSize, bytes.begin());
        record.bytes() = bytes;
        ++m_position;
        return;
    }
    // The second read in a row fetches a block. Should the block fail, the single read below
    // tells whether this record itself can be read, so the error lands on the right record.
    if (m_reading) {
        m_ahead.resize(std::size_t(ReadAheadRecords * RecordSize));
        const ssize_t n = readFully(m_fd, m_ahead.data(), m_ahead.size(), off_t(m_position * RecordSize));
        if (n >= RecordSize) {
            m_aheadFirst = m_position;
            m_aheadCount = n / RecordSize;
            std::copy_n(m_ahead.begin(), RecordSize, bytes.begin());
            record.bytes() = bytes;
            ++m_position;
            return;
        }
    }
    dropReadAhead();
    // Into a copy, so a failed read leaves the caller's record as it was.
    const ssize_t n = readFully(m_fd, bytes.data(), bytes.size(), off_t(m_position * RecordSize));
    if (n < 0)
        fail(errno);
    if (n < RecordSize)
        throw ioError(ReadBeyondEnd);
    record.bytes() = bytes;
    ++m_position;
    m_reading = true;
}

void RecordFile::notice(const QString &text)
{
    m_notices << text;
    if (m_noticeHandler)
        m_noticeHandler(text);
}

void RecordFile::commit(const journal::Change &change, const std::function<void(journal::Writer &)> &produce,
                        const std::function<void()> &apply, bool deferSyncError)
{
    // The last change's journal is gone before anything of this one is written: otherwise its
    // creation would find that journal under its name, and a change made in place could meet it
    // at the next start.
    awaitJournalRemoval();
    bool journaled = false;
    if (m_journaled) {
        struct stat st;
        if (sys().fstat(m_fd, &st) != 0)
            fail(errno);
        // Deleted or replaced while open: whatever is written now goes when the file is closed, and
        // the journal would land beside some other file.
        if (st.st_nlink == 0)
            throw ioError(FileNotFound);
        // Only what the journal can describe goes through it: everything the game does.
        if (journal::isGameChange(st.st_size, change)) {
            journal::Header header{std::uint64_t(st.st_ino), st.st_size, change, {}};
            // The record there now, so the next start can tell this change from a later one.
            if (const std::int64_t had = journal::beforeLength(header)) {
                const ssize_t n = readFully(m_fd, header.before.data(), std::size_t(had), off_t(change.offset));
                if (n < 0)
                    fail(errno);
                if (n < had)
                    throw ioError(ReadBeyondEnd);
            }
            journal::Writer journal(m_journalPath);
            try {
                journaled = journal.begin(header);
                if (journaled) {
                    produce(journal);
                    journal.finish();
                }
            } catch (const EInOutError &) {
                journal.abandon();
                throw;
            }
            if (!journaled && !m_toldInPlace) {
                m_toldInPlace = true;
                notice(QStringLiteral("The folder of %1 cannot be written: changes to it are saved without their "
                                      "journal")
                           .arg(QFileInfo(QFile::decodeName(m_journalPath.chopped(8))).fileName()));
            }
        }
    }
    try {
        m_unsynced = true;
        apply();
        // On disk before the journal goes: a power cut now finds the change made, or the journal.
        if (m_journaled) {
            if (const int error = syncFd(m_fd)) {
                if (!deferSyncError)
                    fail(error);
                // Written, as far as reading goes: the caller's sync() reports it, as it always did.
                m_syncError = error;
            } else {
                m_unsynced = false;
            }
        }
    } catch (const EInOutError &) {
        // What was written stays, as without a journal; the next start must not finish it later.
        if (journaled)
            discardJournal();
        throw;
    }
    // Should removing fail, the journal left holds exactly the change just made: finishing it again at
    // the next start changes nothing, and the next change removes it before writing its own.
    if (journaled)
        removeJournalAside();
}

void RecordFile::removeJournalAside()
{
    // Looked at here, removed there: the thread touches nothing but the name it is given and the
    // calls in use now, whatever a test puts in place meanwhile.
    if (!journal::isRegularFile(m_journalPath))
        return;
    Sys &calls = sys();
    try {
        m_journalRemoval = calls.aside([&calls, path = m_journalPath] { calls.unlink(path.constData()); });
    } catch (const std::system_error &) {
        calls.unlink(m_journalPath.constData()); // no thread to be had: at once, as the change's last step
    }
}

void RecordFile::awaitJournalRemoval()
{
    if (m_journalRemoval.valid())
        std::exchange(m_journalRemoval, {}).get();
}

void RecordFile::write(const RosterRecord &record)
{
    check();
    dropReadAhead();
    if (m_position >= MaxRecords)
        fail(EFBIG);
    const off_t at = off_t(m_position * RecordSize);
    const RosterRecord::Bytes &bytes = record.bytes();
    commit({at, RecordSize, -1}, [&](journal::Writer &journal) { journal.append(bytes.data(), bytes.size()); },
           [&] { writeFully(m_fd, bytes.data(), bytes.size(), at); }, true);
    ++m_position;
}

void RecordFile::cutAt(off_t length)
{
    int rc;
    do {
        rc = sys().ftruncate(m_fd, length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail(errno);
}

void RecordFile::remove(std::int64_t n)
{
    check();
    dropReadAhead();
    const std::int64_t total = count();
    if (n < 1 || n >= total)
        fail(EINVAL);
    // The records after n, read once: the journal holds them and they are the file's new bytes at
    // record n, so the file is read once and written in one piece instead of block by block twice.
    const std::size_t bytes = std::size_t((total - n - 1) * RecordSize);
    const auto tail = std::make_unique_for_overwrite<char[]>(bytes);
    const ssize_t got = readFully(m_fd, tail.get(), bytes, off_t((n + 1) * RecordSize));
    if (got < 0)
        fail(errno);
    if (std::size_t(got) < bytes)
        throw ioError(ReadBeyondEnd);
    commit({off_t(n * RecordSize), std::int64_t(bytes), off_t((total - 1) * RecordSize)},
           [&](journal::Writer &journal) { journal.append(tail.get(), bytes); },
           [&] {
               writeOut(m_fd, tail.get(), bytes, off_t(n * RecordSize));
               cutAt(off_t((total - 1) * RecordSize));
           });
}

void RecordFile::sync()
{
    check();
    // The system tells a failed write-back once; a write that saw it keeps it for this call.
    const int pending = std::exchange(m_syncError, 0);
    // A change has three syncs, and they are all it needs: the journal's bytes (a torn journal is
    // dropped, never applied), its folder (the name that leads the next start to it), and the file
    // itself before the journal goes (the change made, or still journaled, whatever instant the power
    // fails). The journal's removal is left to the file system: should it come back, it describes
    // the change just made, and finishing it again changes nothing. So after a change whose own sync
    // went through, nothing is left for this one to write; only bytes whose sync failed, or a change
    // an error cut short, are synced here.
    if (m_unsynced) {
        if (const int error = syncFd(m_fd))
            fail(error);
        m_unsynced = false;
    }
    if (pending)
        fail(pending);
}

void RecordFile::discardJournal()
{
    awaitJournalRemoval();
    journal::discard(m_journalPath);
}

RecordFile::Recovery RecordFile::recover()
{
    check();
    if (!m_journaled)
        return Recovery::None;
    awaitJournalRemoval();
    dropReadAhead();
    const journal::Outcome outcome = journal::recover(m_fd, m_journalPath);
    if (!outcome.notice.isEmpty())
        notice(outcome.notice);
    return outcome.recovery;
}
