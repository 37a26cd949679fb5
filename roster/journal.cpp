// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "roster/journal.h"

#include "roster/sysio.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <sys/stat.h>

using namespace sysio;

namespace journal {

namespace {

constexpr char Magic[8] = {'Z', 'N', 'D', 'V', 'J', 'N', 'L', '3'};
constexpr std::size_t CopyBlockBytes = 64 * 1024;

void put64(std::uint8_t *at, std::uint64_t value) { qToLittleEndian<quint64>(quint64(value), at); }
std::uint64_t get64(const std::uint8_t *at) { return std::uint64_t(qFromLittleEndian<quint64>(at)); }

[[noreturn]] void fail(int errnoValue) { throw ioErrorFromErrno(errnoValue); }
EInOutError readBeyondEnd() { return EInOutError(100, ioErrorMessage(100)); }

// What lies under a name, without opening it for reading or writing and without following a link.
// Returns the st_mode (0 when nothing is there), or throws for a name that cannot be looked at.
mode_t kindAt(const QByteArray &path)
{
    const fd::UniqueFd fd = owned(fd::openRetrying(path.constData(), O_PATH | O_NOFOLLOW, 0, sysOpen));
    if (!fd) {
        if (errno == ENOENT)
            return 0;
        fail(errno);
    }
    struct stat st;
    if (sys().fstat(fd.get(), &st) != 0)
        fail(errno);
    return st.st_mode;
}

QString nameOf(const QByteArray &path) { return QFileInfo(QFile::decodeName(path)).fileName(); }

} // namespace

void Checksum::add(const void *data, std::size_t size)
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

std::uint64_t Checksum::value() const
{
    Checksum copy = *this;
    if (copy.m_pendingBytes > 0)
        copy.step(copy.m_pending);
    copy.step(m_total);
    return copy.m_hash;
}

void Checksum::addByte(std::uint8_t byte)
{
    m_pending |= std::uint64_t(byte) << (8 * m_pendingBytes);
    if (++m_pendingBytes == 8) {
        step(m_pending);
        m_pending = 0;
        m_pendingBytes = 0;
    }
}

void Checksum::step(std::uint64_t word)
{
    m_hash = (m_hash ^ word) * 0x9e3779b97f4a7c15ULL;
    m_hash ^= m_hash >> 32;
}

bool isGameChange(std::int64_t sizeBefore, const Change &change)
{
    // Far below where any arithmetic here could overflow; a roster never gets near it.
    constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max() / 4;
    if (sizeBefore < 0 || sizeBefore > Largest || change.offset < 0 || change.offset > Largest
        || change.offset % RecordSize != 0)
        return false;
    const std::int64_t records = sizeBefore / RecordSize;
    const std::int64_t at = change.offset / RecordSize;
    if (change.cutTo < 0) {
        // A save, a rename or a champion over its record, or a first save appended. Record 0 is
        // the champion's place even in a file too short to hold it, so an append lands at 1 at least.
        return change.cutTo == -1 && change.length == RecordSize && at <= std::max<std::int64_t>(records, 1);
    }
    // A player taken out: never the champion, the records after it moved down, one record less.
    return at >= 1 && at < records && change.length == (records - at - 1) * RecordSize
           && change.cutTo == (records - 1) * RecordSize;
}

bool fitsFile(const Header &header, std::int64_t size)
{
    // A change cut short left the file at its old length, between that and the end of the bytes
    // written, or at the length it is cut to. Anything else is a file changed since.
    const Change &c = header.change;
    return (size >= header.sizeBefore && size <= std::max(header.sizeBefore, c.offset + c.length))
           || size == c.cutTo;
}

std::int64_t beforeLength(const Header &header)
{
    return std::clamp<std::int64_t>(header.sizeBefore - header.change.offset, 0, RecordSize);
}

QByteArray encodeHeader(const Header &header)
{
    std::uint8_t bytes[HeaderSize];
    std::copy_n(Magic, 8, bytes);
    put64(bytes + 8, header.fileId);
    put64(bytes + 16, std::uint64_t(header.sizeBefore));
    put64(bytes + 24, std::uint64_t(header.change.offset));
    put64(bytes + 32, std::uint64_t(header.change.length));
    put64(bytes + 40, std::uint64_t(header.change.cutTo));
    std::copy(header.before.begin(), header.before.end(), bytes + 48);
    return QByteArray(reinterpret_cast<const char *>(bytes), int(HeaderSize));
}

// Cut short, a journal is left as it is: the next start drops it, and the next change replaces it.
Writer::Writer(QByteArray path) : m_path(std::move(path)), m_fd(owned(-1)) {}

bool Writer::begin(const Header &header)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK;
    m_fd = owned(fd::openRetrying(m_path.constData(), flags, 0666, sysOpen));
    if (!m_fd && errno == EEXIST) {
        // A journal whose removal failed after its change was made: it describes that change, done
        // already, so it goes. Anything else under the name is not ours to remove or write into.
        const mode_t kind = kindAt(m_path);
        if (S_ISDIR(kind))
            fail(EISDIR);
        if (S_ISLNK(kind))
            fail(ELOOP);
        if (kind != 0 && !S_ISREG(kind))
            fail(EEXIST);
        if (kind != 0 && sys().unlink(m_path.constData()) != 0)
            fail(errno);
        m_fd = owned(fd::openRetrying(m_path.constData(), flags, 0666, sysOpen));
    }
    if (!m_fd) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return false;
        fail(errno);
    }
    m_created = true;
    m_expected = header.change.length;
    const QByteArray bytes = encodeHeader(header);
    append(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

void Writer::append(const void *data, std::size_t size)
{
    // A large change's sum is taken piece by piece while the disk writes the pieces before.
    writeOut(m_fd.get(), static_cast<const char *>(data), size, off_t(m_written),
             [this](const char *piece, std::size_t bytes) { m_checksum.add(piece, bytes); });
    m_written += std::int64_t(size);
}

void Writer::finish()
{
    if (m_written != std::int64_t(HeaderSize) + m_expected)
        throw readBeyondEnd(); // the file shrank under us while its bytes were copied
    std::uint8_t sum[ChecksumSize];
    put64(sum, m_checksum.value());
    writeFully(m_fd.get(), sum, sizeof sum, off_t(m_written));
    if (const int error = syncFd(m_fd.get()))
        fail(error);
    if (m_fd.close() != 0 && errno != EINTR)
        fail(errno);
    // The journal's name too must be on disk before the roster file is touched.
    syncFolderOf(m_path);
    m_created = false; // whole: from now on it is the roster's to remove
}

void Writer::abandon()
{
    m_fd.reset();
    // Only what this writer made: whatever else was under the name stays.
    if (m_created)
        sys().unlink(m_path.constData());
    m_created = false;
}

void syncFolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const fd::UniqueFd fd = owned(fd::openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY, 0, sysOpen));
    // A folder that cannot be opened for reading cannot be synced either; its file system still
    // writes the entry out in its own time.
    if (!fd)
        return;
    const int error = syncFd(fd.get());
    // Some file systems have no way to sync a folder and say so; that is no failure of the change.
    if (error != 0 && error != EINVAL && error != EROFS)
        fail(error);
}

bool isRegularFile(const QByteArray &path)
{
    try {
        return S_ISREG(kindAt(path));
    } catch (const EInOutError &) {
        return false;
    }
}

void discard(const QByteArray &path)
{
    if (isRegularFile(path))
        sys().unlink(path.constData());
}

namespace {

// What a journal found at start-up says, before anything is done about it.
enum class Finding {
    Whole,     // whole, of this file, and current: its change is made (again)
    CutShort,  // cut short or torn by a crash while it was written: the change never began
    Foreign,   // damaged, or not about this file: dropped, and the player told
    Outdated,  // older than the file's last change: dropped, and the player told
};

// What lies under the journal's name, opened for reading without following a link and without
// waiting on a FIFO.
struct JournalFile {
    enum class Kind { Absent, NotOurs, Regular } kind = Kind::Absent;
    fd::UniqueFd fd;
    std::int64_t size = 0;
};

JournalFile openJournal(const QByteArray &path)
{
    JournalFile journal;
    journal.fd = owned(fd::openRetrying(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, sysOpen));
    if (!journal.fd) {
        if (errno == ENOENT)
            return journal;
        // A symbolic link (ELOOP), a socket (ENXIO): never followed, never removed.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
            journal.kind = JournalFile::Kind::NotOurs;
            return journal;
        }
        fail(errno);
    }
    struct stat st;
    if (sys().fstat(journal.fd.get(), &st) != 0)
        fail(errno);
    // A FIFO, a device, a folder: opened without waiting, never read.
    journal.kind = S_ISREG(st.st_mode) ? JournalFile::Kind::Regular : JournalFile::Kind::NotOurs;
    journal.size = st.st_size;
    return journal;
}

Header decodeHeader(const std::uint8_t *raw)
{
    Header header;
    header.fileId = get64(raw + 8);
    header.sizeBefore = std::int64_t(get64(raw + 16));
    header.change.offset = std::int64_t(get64(raw + 24));
    header.change.length = std::int64_t(get64(raw + 32));
    header.change.cutTo = std::int64_t(get64(raw + 40));
    std::copy_n(raw + 48, RecordSize, header.before.begin());
    return header;
}

// The header, and whether the journal's length and header describe a change the game makes.
Finding readHeader(const JournalFile &journal, Header &header)
{
    if (journal.size < std::int64_t(HeaderSize + ChecksumSize))
        return Finding::CutShort;
    std::uint8_t raw[HeaderSize];
    const ssize_t got = readFully(journal.fd.get(), raw, sizeof raw, 0);
    if (got < 0)
        fail(errno);
    if (got < ssize_t(sizeof raw))
        return Finding::CutShort;
    if (!std::equal(raw, raw + 8, Magic))
        return Finding::Foreign;
    header = decodeHeader(raw);
    if (!isGameChange(header.sizeBefore, header.change))
        return Finding::Foreign;
    // isGameChange bounds length by sizeBefore, so this sum cannot overflow.
    const std::int64_t expectedSize = std::int64_t(HeaderSize) + header.change.length + std::int64_t(ChecksumSize);
    if (journal.size < expectedSize)
        return Finding::CutShort;
    if (journal.size > expectedSize)
        return Finding::Foreign;
    return Finding::Whole;
}

// Whether the roster file is the one the journal is about, at a size the change can have left.
Finding checkFile(int savFd, const Header &header, std::int64_t &fileSize)
{
    struct stat st;
    if (sys().fstat(savFd, &st) != 0)
        fail(errno);
    fileSize = st.st_size;
    if (std::uint64_t(st.st_ino) != header.fileId || !fitsFile(header, st.st_size))
        return Finding::Foreign;
    return Finding::Whole;
}

// Reads the journal's bytes once. The whole journal must be as written before a byte of it goes into
// the file: a checksum that does not match is a journal torn by a crash of the machine while it was
// being written. On the way, every byte the change covers is compared with the file: a change cut
// short left each one as it was or as the journal has it. Anything else is a later change to the file.
Finding checkBytes(int jfd, int savFd, const Header &header, std::int64_t fileSize)
{
    Checksum checksum;
    const QByteArray stored = encodeHeader(header); // the header's bytes as read: the magic and every field
    checksum.add(stored.constData(), std::size_t(stored.size()));
    const std::int64_t length = header.change.length;
    const std::int64_t offset = header.change.offset;
    const std::int64_t oldEnd = offset + beforeLength(header); // where the bytes with an old value end
    std::vector<std::uint8_t> block(std::size_t(std::clamp<std::int64_t>(length, RecordSize, CopyBlockBytes)));
    std::vector<std::uint8_t> onDisk(block.size());
    // The file's old bytes from the change's offset on: the record there, then (for a removal, which
    // moves every later record down by one) the new bytes one record further on. tail holds the 44
    // of them at the start of the next block.
    std::array<std::uint8_t, RecordSize> tail = header.before;
    bool current = true;
    const auto readJournal = [&](std::int64_t at, std::size_t bytes) {
        const ssize_t n = readFully(jfd, block.data(), bytes, off_t(at));
        if (n < 0)
            fail(errno);
        return std::size_t(n) == bytes;
    };
    const auto readFile = [&](std::int64_t at, std::size_t bytes) {
        if (at >= fileSize)
            return std::size_t(0);
        const ssize_t n = readFully(savFd, onDisk.data(), std::size_t(std::min<std::int64_t>(bytes, fileSize - at)),
                                    off_t(at));
        if (n < 0)
            fail(errno);
        return std::size_t(n);
    };
    for (std::int64_t done = 0; done < length;) {
        const std::size_t bytes = std::size_t(std::min<std::int64_t>(length - done, std::int64_t(block.size())));
        if (!readJournal(std::int64_t(HeaderSize) + done, bytes))
            return Finding::CutShort;
        checksum.add(block.data(), bytes);
        const std::size_t there = readFile(offset + done, bytes);
        for (std::size_t j = 0; j < there && current; ++j) {
            const std::uint8_t was = j < std::size_t(RecordSize) ? tail[j] : block[j - RecordSize];
            const bool hadOld = offset + done + std::int64_t(j) < oldEnd || header.change.cutTo >= 0;
            current = onDisk[j] == block[j] || (hadOld && onDisk[j] == was);
        }
        if (bytes >= std::size_t(RecordSize))
            std::copy_n(block.begin() + std::ptrdiff_t(bytes) - RecordSize, RecordSize, tail.begin());
        done += std::int64_t(bytes);
    }
    // A removal not yet cut still has its last record where it was: the moves never reach it.
    if (header.change.cutTo >= 0 && current) {
        const std::size_t there = readFile(offset + length, std::size_t(RecordSize));
        current = std::equal(onDisk.begin(), onDisk.begin() + std::ptrdiff_t(there), tail.begin());
    }
    if (!readJournal(std::int64_t(HeaderSize) + length, ChecksumSize) || get64(block.data()) != checksum.value())
        return Finding::CutShort;
    return current ? Finding::Whole : Finding::Outdated;
}

// Makes the journal's change: its bytes into the file, the cut, and the file synced, so that not even a
// power cut loses the finished change once the journal goes.
void apply(int jfd, int savFd, const Header &header)
{
    const std::int64_t length = header.change.length;
    std::vector<std::uint8_t> block(std::size_t(std::clamp<std::int64_t>(length, RecordSize, CopyBlockBytes)));
    for (std::int64_t done = 0; done < length;) {
        const std::size_t bytes = std::size_t(std::min<std::int64_t>(length - done, std::int64_t(block.size())));
        const ssize_t n = readFully(jfd, block.data(), bytes, off_t(std::int64_t(HeaderSize) + done));
        if (n < 0)
            fail(errno);
        if (std::size_t(n) != bytes)
            throw readBeyondEnd();
        writeFully(savFd, block.data(), bytes, off_t(header.change.offset + done));
        done += std::int64_t(bytes);
    }
    if (header.change.cutTo >= 0) {
        int rc;
        do {
            rc = sys().ftruncate(savFd, off_t(header.change.cutTo));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0)
            fail(errno);
    }
    if (const int error = syncFd(savFd))
        fail(error);
}

// What the player is told about a journal dealt with.
Outcome outcomeOf(Finding finding, const QString &name)
{
    switch (finding) {
    case Finding::Whole:
        return {Recovery::Finished, QString()};
    case Finding::CutShort:
        return {Recovery::Discarded, QString()};
    case Finding::Foreign:
        return {Recovery::Discarded,
                QStringLiteral("%1 was damaged or not about this roster file; it was removed and the roster left as it was")
                    .arg(name)};
    case Finding::Outdated:
        return {Recovery::Discarded, QStringLiteral("%1 is older than the last change to the roster file; it was "
                                                    "removed and the roster left as it was")
                                         .arg(name)};
    }
    return {};
}

} // namespace

Outcome recover(int savFd, const QByteArray &journalPath)
{
    const QString name = nameOf(journalPath);
    const JournalFile journal = openJournal(journalPath);
    if (journal.kind == JournalFile::Kind::Absent)
        return {};
    if (journal.kind == JournalFile::Kind::NotOurs)
        return {Recovery::None, QStringLiteral("%1 is not a journal of the game; it was left alone").arg(name)};

    // Each check runs only on a journal the ones before found whole.
    Header header;
    std::int64_t fileSize = 0;
    Finding finding = readHeader(journal, header);
    if (finding == Finding::Whole)
        finding = checkFile(savFd, header, fileSize);
    if (finding == Finding::Whole)
        finding = checkBytes(journal.fd.get(), savFd, header, fileSize);
    if (finding == Finding::Whole)
        apply(journal.fd.get(), savFd, header);
    // A change made, or none to make: either way the journal has done its work.
    discard(journalPath);
    return outcomeOf(finding, name);
}

} // namespace journal
