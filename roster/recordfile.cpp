#include "roster/recordfile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t RecordSize = RosterRecord::Size;
// Blocks of whole records close to 64 KiB: few system calls, little memory.
constexpr std::int64_t ShiftBlockRecords = (64 * 1024) / RecordSize;
constexpr std::int64_t ReadAheadRecords = (64 * 1024) / RecordSize;
constexpr std::size_t CopyBlockBytes = 64 * 1024;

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
RecordFile::Sys &sys() { return currentSys ? *currentSys : realSys(); }

// Reads until count bytes arrived, the file ended or a call failed (-1, errno set).
ssize_t readFully(int fd, void *buffer, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = sys().pread(fd, static_cast<char *>(buffer) + done, count - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

// Writes all of buffer or throws; a write that stops short is a full disk.
void writeFully(int fd, const void *buffer, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = sys().pwrite(fd, static_cast<const char *>(buffer) + done, count - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioErrorFromErrno(errno);
        }
        if (n == 0)
            throw ioError(DiskFull);
        done += std::size_t(n);
    }
}

int openRetrying(const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = sys().open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            sys().close(fd);
    }
};

// The journal: a 40-byte header, the bytes of the change, then a checksum of all that, all
// little-endian. Its exact length tells a journal cut short.
//   0 "ZNDVJNL1"  8 file size before the change  16 offset of the bytes  24 their length
//  32 length the file is cut to afterwards, -1 for no cut
constexpr char JournalMagic[8] = {'Z', 'N', 'D', 'V', 'J', 'N', 'L', '1'};
constexpr std::size_t JournalHeaderSize = 40;
constexpr std::size_t JournalChecksumSize = 8;

void put64(std::uint8_t *at, std::int64_t value) { qToLittleEndian<quint64>(quint64(value), at); }
std::int64_t get64(const std::uint8_t *at) { return std::int64_t(qFromLittleEndian<quint64>(at)); }

// A checksum over a byte stream taken in pieces of any size, eight bytes at a time. Every step is
// one-to-one in the running value, so any one changed word changes the result.
class Checksum {
public:
    void add(const void *data, std::size_t size)
    {
        auto p = static_cast<const std::uint8_t *>(data);
        m_total += size;
        while (size > 0 && m_pendingBytes > 0) {
            addByte(*p++);
            --size;
        }
        for (; size >= 8; p += 8, size -= 8)
            step(qFromLittleEndian<quint64>(p));
        while (size-- > 0)
            addByte(*p++);
    }
    std::uint64_t value() const
    {
        Checksum copy = *this;
        if (copy.m_pendingBytes > 0)
            copy.step(copy.m_pending);
        copy.step(m_total);
        return copy.m_hash;
    }

private:
    void addByte(std::uint8_t byte)
    {
        m_pending |= std::uint64_t(byte) << (8 * m_pendingBytes);
        if (++m_pendingBytes == 8) {
            step(m_pending);
            m_pending = 0;
            m_pendingBytes = 0;
        }
    }
    void step(std::uint64_t word)
    {
        m_hash = (m_hash ^ word) * 0x9e3779b97f4a7c15ULL;
        m_hash ^= m_hash >> 32;
    }

    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
    std::uint64_t m_pending = 0;
    int m_pendingBytes = 0;
    std::uint64_t m_total = 0;
};

} // namespace

struct RecordFile::Change {
    off_t offset = 0;        // where its bytes go
    std::int64_t length = 0; // how many bytes
    off_t cutTo = -1;        // the file's length afterwards, -1 when it is not cut
};

// Writes one journal: begin(), the change's bytes in any pieces, finish().
class RecordFile::JournalWriter {
public:
    explicit JournalWriter(const QByteArray &path) : m_path(path) {}
    ~JournalWriter()
    {
        if (m_fd >= 0)
            sys().close(m_fd);
    }

    void begin(std::int64_t sizeBefore, const Change &change)
    {
        m_fd = openRetrying(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (m_fd < 0)
            fail(errno);
        std::uint8_t header[JournalHeaderSize];
        std::copy_n(JournalMagic, 8, header);
        put64(header + 8, sizeBefore);
        put64(header + 16, change.offset);
        put64(header + 24, change.length);
        put64(header + 32, change.cutTo);
        m_expected = change.length;
        append(header, sizeof header);
    }
    void append(const void *data, std::size_t size)
    {
        writeFully(m_fd, data, size, m_written);
        m_checksum.add(data, size);
        m_written += off_t(size);
    }
    void finish()
    {
        if (m_written != off_t(JournalHeaderSize) + m_expected)
            throw ioError(ReadBeyondEnd); // the file shrank under us while its bytes were copied
        std::uint8_t sum[JournalChecksumSize];
        put64(sum, std::int64_t(m_checksum.value()));
        writeFully(m_fd, sum, sizeof sum, m_written);
        const int fd = m_fd;
        m_fd = -1;
        if (sys().close(fd) != 0 && errno != EINTR)
            fail(errno);
    }
    /// Closes and removes a journal that did not get written whole.
    void abandon()
    {
        if (m_fd >= 0) {
            sys().close(m_fd);
            m_fd = -1;
        }
        sys().unlink(m_path.constData());
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    off_t m_written = 0;
    std::int64_t m_expected = 0;
    Checksum m_checksum;
};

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
int RecordFile::Sys::unlink(const char *path) { return ::unlink(path); }

RecordFile::Sys *RecordFile::replaceSys(Sys *replacement)
{
    Sys *previous = currentSys;
    currentSys = replacement;
    return previous;
}

RecordFile::~RecordFile()
{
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
    dropReadAhead();
    if (m_fd >= 0) {
        sys().close(m_fd);
        m_fd = -1;
    }
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = openRetrying(encoded.constData(), flags, 0666);
    m_lastErrno = fd < 0 ? errno : 0;
    m_fd = fd;
    m_position = 0;
    m_journalPath = QFile::encodeName(journalPath(path));
    // A device has no place for a journal beside it and nothing to finish after a crash.
    struct stat st;
    m_journaled = !(fd >= 0 && sys().fstat(fd, &st) == 0 && !S_ISREG(st.st_mode));
    return fd >= 0;
}

bool RecordFile::open(const QString &path) { return openWith(path, O_RDWR); }
bool RecordFile::create(const QString &path) { return openWith(path, O_RDWR | O_CREAT | O_TRUNC); }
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

void RecordFile::commit(const Change &change, const std::function<void(JournalWriter &)> &produce,
                        const std::function<void()> &apply)
{
    if (m_journaled) {
        struct stat st;
        if (sys().fstat(m_fd, &st) != 0)
            fail(errno);
        // Deleted or replaced while open: whatever is written now goes when the file is closed, and
        // the journal would land beside some other file.
        if (st.st_nlink == 0)
            throw ioError(FileNotFound);
        JournalWriter journal(m_journalPath);
        try {
            journal.begin(st.st_size, change);
            produce(journal);
            journal.finish();
        } catch (const EInOutError &) {
            journal.abandon();
            throw;
        }
    }
    try {
        apply();
    } catch (const EInOutError &) {
        // What was written stays, as without a journal; the next start must not finish it later.
        if (m_journaled)
            discardJournal();
        throw;
    }
    // Should removing fail, the journal left holds exactly the change just made: finishing it again at
    // the next start changes nothing, and the next change writes a new one first.
    if (m_journaled)
        discardJournal();
}

void RecordFile::write(const RosterRecord &record)
{
    check();
    dropReadAhead();
    const off_t at = off_t(m_position * RecordSize);
    const RosterRecord::Bytes &bytes = record.bytes();
    commit({at, RecordSize, -1}, [&](JournalWriter &journal) { journal.append(bytes.data(), bytes.size()); },
           [&] { writeFully(m_fd, bytes.data(), bytes.size(), at); });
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

void RecordFile::truncate()
{
    check();
    dropReadAhead();
    const off_t at = off_t(m_position * RecordSize);
    commit({at, 0, at}, [](JournalWriter &) {}, [&] { cutAt(at); });
}

// The journal's bytes for moving records first..total-1 down by one: those records as they are now.
void RecordFile::copyTail(std::int64_t first, std::int64_t total, JournalWriter &journal) const
{
    std::vector<char> block(std::size_t(std::min(ShiftBlockRecords, total - first) * RecordSize));
    for (std::int64_t from = first; from < total; from += ShiftBlockRecords) {
        const std::size_t bytes = std::size_t(std::min(ShiftBlockRecords, total - from) * RecordSize);
        const ssize_t n = readFully(m_fd, block.data(), bytes, off_t(from * RecordSize));
        if (n < 0)
            fail(errno);
        if (std::size_t(n) < bytes)
            throw ioError(ReadBeyondEnd);
        journal.append(block.data(), bytes);
    }
}

void RecordFile::moveDown(std::int64_t first, std::int64_t total)
{
    if (first >= total)
        return;
    // Ascending: each block lands on bytes whose records have already moved.
    std::vector<char> block(std::size_t(std::min(ShiftBlockRecords, total - first) * RecordSize));
    for (std::int64_t from = first; from < total; from += ShiftBlockRecords) {
        const std::int64_t records = std::min(ShiftBlockRecords, total - from);
        const std::size_t bytes = std::size_t(records * RecordSize);
        const ssize_t n = readFully(m_fd, block.data(), bytes, off_t(from * RecordSize));
        if (n < 0)
            fail(errno);
        if (std::size_t(n) < bytes)
            throw ioError(ReadBeyondEnd);
        writeFully(m_fd, block.data(), bytes, off_t((from - 1) * RecordSize));
    }
}

void RecordFile::shiftDown(std::int64_t first)
{
    check();
    dropReadAhead();
    if (first < 1)
        fail(EINVAL);
    const std::int64_t total = count();
    if (first >= total)
        return;
    commit({off_t((first - 1) * RecordSize), (total - first) * RecordSize, -1},
           [&](JournalWriter &journal) { copyTail(first, total, journal); }, [&] { moveDown(first, total); });
}

void RecordFile::remove(std::int64_t n)
{
    check();
    dropReadAhead();
    const std::int64_t total = count();
    if (n < 0 || n >= total)
        fail(EINVAL);
    commit({off_t(n * RecordSize), (total - n - 1) * RecordSize, off_t((total - 1) * RecordSize)},
           [&](JournalWriter &journal) { copyTail(n + 1, total, journal); },
           [&] {
               moveDown(n + 1, total);
               cutAt(off_t((total - 1) * RecordSize));
           });
}

void RecordFile::sync()
{
    check();
    int rc;
    do {
        rc = sys().fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail(errno);
}

void RecordFile::discardJournal() { sys().unlink(m_journalPath.constData()); }

RecordFile::Recovery RecordFile::recover()
{
    check();
    if (!m_journaled)
        return Recovery::None;
    dropReadAhead();
    const int jfd = openRetrying(m_journalPath.constData(), O_RDONLY, 0);
    if (jfd < 0) {
        if (errno == ENOENT)
            return Recovery::None;
        fail(errno);
    }
    FdCloser closer{jfd};
    struct stat jst;
    if (sys().fstat(jfd, &jst) != 0)
        fail(errno);
    if (!S_ISREG(jst.st_mode))
        return Recovery::None; // never one of ours

    const auto discard = [&] {
        discardJournal();
        return Recovery::Discarded;
    };
    const std::int64_t journalSize = jst.st_size;
    if (journalSize < std::int64_t(JournalHeaderSize + JournalChecksumSize))
        return discard();
    std::uint8_t header[JournalHeaderSize];
    const ssize_t got = readFully(jfd, header, sizeof header, 0);
    if (got < 0)
        fail(errno);
    if (got < ssize_t(sizeof header) || !std::equal(header, header + 8, JournalMagic))
        return discard();
    const std::int64_t sizeBefore = get64(header + 8);
    const std::int64_t offset = get64(header + 16);
    const std::int64_t length = get64(header + 24);
    const std::int64_t cutTo = get64(header + 32);
    constexpr std::int64_t Largest = std::numeric_limits<off_t>::max() / 2;
    if (sizeBefore < 0 || sizeBefore > Largest || offset < 0 || offset > Largest || length < 0 || length > Largest
        || cutTo < -1 || cutTo > Largest
        || journalSize != std::int64_t(JournalHeaderSize) + length + std::int64_t(JournalChecksumSize))
        return discard();

    // The whole journal must be as written before a byte of it goes into the file.
    Checksum checksum;
    checksum.add(header, sizeof header);
    std::vector<std::uint8_t> block(std::size_t(std::min<std::int64_t>(std::max<std::int64_t>(length, 8), CopyBlockBytes)));
    const auto readJournal = [&](std::int64_t at, std::size_t bytes) {
        const ssize_t n = readFully(jfd, block.data(), bytes, off_t(at));
        if (n < 0)
            fail(errno);
        return std::size_t(n) == bytes;
    };
    for (std::int64_t done = 0; done < length;) {
        const std::size_t bytes = std::size_t(std::min<std::int64_t>(length - done, std::int64_t(block.size())));
        if (!readJournal(std::int64_t(JournalHeaderSize) + done, bytes))
            return discard();
        checksum.add(block.data(), bytes);
        done += std::int64_t(bytes);
    }
    if (!readJournal(std::int64_t(JournalHeaderSize) + length, JournalChecksumSize)
        || std::uint64_t(get64(block.data())) != checksum.value())
        return discard();

    // A change cut short left the file at its old length, between that and the end of the bytes
    // written, or at the length it is cut to. Anything else is a file changed since, by hand or by
    // another program: the journal is not about it.
    const std::int64_t size = sizeInBytes();
    if (!((size >= sizeBefore && size <= std::max(sizeBefore, offset + length)) || size == cutTo))
        return discard();

    for (std::int64_t done = 0; done < length;) {
        const std::size_t bytes = std::size_t(std::min<std::int64_t>(length - done, std::int64_t(block.size())));
        if (!readJournal(std::int64_t(JournalHeaderSize) + done, bytes))
            throw ioError(ReadBeyondEnd);
        writeFully(m_fd, block.data(), bytes, off_t(offset + done));
        done += std::int64_t(bytes);
    }
    if (cutTo >= 0)
        cutAt(off_t(cutTo));
    // On disk before the journal goes, so not even a power cut loses the finished change.
    sync();
    discardJournal();
    return Recovery::Finished;
}
