#pragma once
// The roster file as a file of 44-byte records with one shared position, open for the whole run.
// Every operation but open() and create() is checked: a failure throws EInOutError with the code
// and message the player sees:
//   103 "I/O error 103"            the file is not open
//   100 "Read beyond end of file"  a read got less than a whole record
//   101 "Disk full"                a write stored less than a whole record (also ENOSPC, EFBIG)
//     2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied"
//     any other system error      "I/O error <errno>"
// Whatever an operation wrote before it failed stays written.

#include "app/errors.h"
#include "roster/rosterrecord.h"

#include <QString>

#include <vector>

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    /// Opens an existing file for reading and writing at record 0. Unchecked: returns false and
    /// leaves the file closed on failure; lastError() tells the system's errno.
    bool open(const QString &path);
    /// Creates a new empty file and opens it as open() does. Unchecked, as open().
    bool create(const QString &path);
    /// As create(), but a file that is already there is opened as it is, never emptied.
    bool openOrCreate(const QString &path);
    int lastError() const { return m_lastErrno; }
    bool isOpen() const { return m_fd >= 0; }

    /// Closes the file; 103 when it is not open.
    void close();
    /// Whole records in the file: its size divided by 44, rounded down.
    std::int64_t count();
    /// Moves the shared position to record n (beyond the end is allowed, as on disk).
    void seek(std::int64_t n);
    /// True when the position is at or beyond the file's size in bytes.
    bool eof();
    /// Reads the record at the position into record and moves on by one record.
    void read(RosterRecord &record);
    /// Writes record at the position and moves on by one; at count() this appends.
    void write(const RosterRecord &record);
    /// Cuts the file at the position.
    void truncate();
    /// Moves records first..count()-1 down by one record each, in ascending order and in large
    /// blocks; records moved before a failure stay moved. The last record is left where it was
    /// (the caller truncates). The position afterwards is undefined until the next seek.
    void shiftDown(std::int64_t first);
    /// Makes everything written so far durable (fsync).
    void sync();

private:
    bool openWith(const QString &path, int flags);
    [[noreturn]] static void fail(int errnoValue);
    void check() const;
    std::int64_t sizeInBytes() const;

    void dropReadAhead();

    int m_fd = -1;
    std::int64_t m_position = 0; // in records
    int m_lastErrno = 0;

    // Records read ahead for a run of reads with no other operation between them (listing the
    // players, checking a name), which would otherwise cost a system call per record. Whatever
    // moves the position or changes the file drops them, so a lone read after a seek always comes
    // from the file.
    std::vector<std::uint8_t> m_ahead;
    std::int64_t m_aheadFirst = 0; // record number of m_ahead's first record
    std::int64_t m_aheadCount = 0;
    bool m_reading = false; // the last operation was a read that left the position where it is
};

/// The player's view of an I/O error code.
QString ioErrorMessage(int code);
/// The error a failed system call reports, by its errno (ENOSPC and EFBIG are a full disk).
EInOutError ioErrorFromErrno(int errnoValue);
