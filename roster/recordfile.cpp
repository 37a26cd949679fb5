#include "roster/recordfile.h"

#include <QFile>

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

constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int NotOpen = 103;

EInOutError ioError(int code) { return EInOutError(code, ioErrorMessage(code)); }

// Reads until count bytes arrived, the file ended or a call failed (-1, errno set).
ssize_t readFully(int fd, void *buffer, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, static_cast<char *>(buffer) + done, count - done, offset + off_t(done));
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
        const ssize_t n = ::pwrite(fd, static_cast<const char *>(buffer) + done, count - done, offset + off_t(done));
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

RecordFile::~RecordFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RecordFile::dropReadAhead()
{
    m_aheadCount = 0;
    m_reading = false;
}

bool RecordFile::openWith(const QString &path, int flags)
{
    dropReadAhead();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    const QByteArray encoded = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(encoded.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    m_lastErrno = fd < 0 ? errno : 0;
    m_fd = fd;
    m_position = 0;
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
    if (::fstat(m_fd, &st) != 0)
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
    if (::close(fd) != 0 && errno != EINTR)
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

void RecordFile::write(const RosterRecord &record)
{
    check();
    dropReadAhead();
    writeFully(m_fd, record.bytes().data(), record.bytes().size(), off_t(m_position * RecordSize));
    ++m_position;
}

void RecordFile::truncate()
{
    check();
    dropReadAhead();
    int rc;
    do {
        rc = ::ftruncate(m_fd, off_t(m_position * RecordSize));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail(errno);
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

void RecordFile::sync()
{
    check();
    int rc;
    do {
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail(errno);
}
