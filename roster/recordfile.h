// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The roster file as a file of 44-byte records with one shared position, open for the whole run.
// Every operation but open() and openOrCreate() is checked: a failure throws EInOutError with the code
// and message the player sees:
//   103 "I/O error 103"            the file is not open
//   100 "Read beyond end of file"  a read got less than a whole record
//   101 "Disk full"                a write stored less than a whole record (also ENOSPC, EFBIG)
//     2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied"
//     any other system error      "I/O error <errno>"
// Whatever an operation wrote before it failed stays written.
//
// Every change (write, remove) first goes into a journal beside the file, "<path>.journal"
// (roster/journal.h): where it writes, the bytes, the length it cuts to and a checksum, synced with
// its folder entry. Then the file is changed and synced, and the journal removed: on a thread of its
// own, since freeing a large journal's blocks takes the file system milliseconds and the change is
// already safe without it (a whole journal of a change made only makes it again, which changes
// nothing). The next change, a reopening and close() wait for that removal first. Should the program
// die or the power fail half way, recover() finds the journal at the next start and finishes the
// change, or drops a journal that was itself cut short; either way every byte of the file is as
// before the change or as after it. A journal that cannot be written refuses the change with its
// error and leaves the file as it was. Where the folder does not let the game create its journal
// (a folder the player cannot write), the change is made in place and synced, and the player told
// once. The journal lies beside the file itself, links resolved, so however many names lead to the
// file it has one journal.
//
// Only a regular file is opened at all, and only one no larger than a roster can be (MaxRecords):
// a device, a FIFO or a socket under the name, or a file far too large, is left alone untouched and
// unread, and refusal() says why. (A folder fails to open, as it always did.)

#include "core/errors.h"
#include "roster/journal.h"
#include "roster/rosterrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <vector>

#include <sys/types.h>

struct stat;

class RecordFile {
public:
    /// The most records a roster file may hold: the champion and a million players. Far more than
    /// anyone plays, few enough that listing them all fits in memory and in a 32-bit entry number.
    static constexpr std::int64_t MaxRecords = 1'000'001;

    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    /// Opens an existing file for reading and writing at record 0. Unchecked: returns false and
    /// leaves the file closed on failure; lastError() tells the system's errno.
    bool open(const QString &path);
    /// As open(), but a missing file is created empty; one that is there is never emptied.
    bool openOrCreate(const QString &path);
    int lastError() const { return m_lastErrno; }
    /// Why the last open() left the file alone though the system would have opened it: it is no
    /// regular file, or too large to be a roster. Empty otherwise.
    const QString &refusal() const { return m_refusal; }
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
    /// Writes record at the position and moves on by one; at count() this appends. A record beyond
    /// MaxRecords is refused with "Disk full", so the game never makes a file it would refuse. Synced before its
    /// journal goes; should that sync fail, the next sync() reports it. A write beyond count()
    /// (leaving a hole; the game never makes one) goes in place, without a journal.
    void write(const RosterRecord &record);
    /// Takes player record n out: later records move down by one, read once and written in one piece, and the file is
    /// cut by one record, with bytes behind the last whole record dropped too. All or nothing should
    /// the program die on the way; an I/O error leaves what was moved before it. n must lie in
    /// 1..count()-1: the champion's record is never removed. The position afterwards is undefined
    /// until the next seek.
    void remove(std::int64_t n);
    /// Makes everything written so far durable, and reports a write's failed sync. Each change is
    /// synced before it returns, so this syncs (fsync) only what such a failure or an error half way
    /// through a change left unsynced.
    void sync();

    using Recovery = journal::Recovery;
    /// Finishes or drops a change that an earlier run left half done (see above). Checked; a journal
    /// that cannot be read or applied stays for the next try. A journal that was damaged or not
    /// about this file, or something else under the journal's name, is reported as a notice.
    Recovery recover();
    /// Removes a journal without looking at it, for a file that has just been made anew. Only a
    /// regular file is removed; anything else under the name is left alone.
    void discardJournal();

    /// Receives what the player is to be told once though nothing failed: a journal dropped at
    /// start-up, a change made without its journal. Notices before one is set are kept in notices().
    void setNoticeHandler(std::function<void(const QString &)> handler) { m_noticeHandler = std::move(handler); }
    const QStringList &notices() const { return m_notices; }
    /// The journal's path for a file at path.
    static QString journalPath(const QString &path);

    /// The system calls every RecordFile goes through. The game uses the real ones; tests put in
    /// their own to make a call fail or stop half way.
    class Sys {
    public:
        virtual ~Sys() = default;
        virtual int open(const char *path, int flags, mode_t mode);
        virtual int close(int fd);
        virtual ssize_t pread(int fd, void *buffer, std::size_t count, off_t offset);
        virtual ssize_t pwrite(int fd, const void *buffer, std::size_t count, off_t offset);
        virtual int ftruncate(int fd, off_t length);
        virtual int fstat(int fd, struct stat *st);
        virtual int fsync(int fd);
        /// Asks the system to start writing the range to disk now, without waiting: a later fsync
        /// then has less left to wait for. Only a hint; it makes nothing durable.
        virtual int startWriteback(int fd, off_t offset, off_t length);
        virtual int unlink(const char *path);
        /// Runs work on a thread of its own and returns at once; the file waits for it (get()) before
        /// it is next changed, opened again or closed. Throws std::system_error when no thread can
        /// be had. A stand-in may run work at once, or only once it is waited for.
        virtual std::future<void> aside(std::function<void()> work);
    };
    /// Puts sys in place of the system calls (nullptr: the real ones again); returns the one replaced.
    static Sys *replaceSys(Sys *sys);
    /// The system calls in use.
    static Sys &system();

private:

    bool openWith(const QString &path, int flags);
    [[noreturn]] static void fail(int errnoValue);
    void check() const;
    std::int64_t sizeInBytes() const;

    void dropReadAhead();

    // Makes change: journal first (its bytes from produce), then apply and sync, then the journal goes.
    // With deferSyncError, a failed sync of the file is kept for the next sync() instead of thrown.
    void commit(const journal::Change &change, const std::function<void(journal::Writer &)> &produce,
                const std::function<void()> &apply, bool deferSyncError = false);
    void notice(const QString &text);
    void cutAt(off_t length);
    // The journal of a change made and synced goes aside (see above); the next change waits for it.
    void removeJournalAside();
    void awaitJournalRemoval();

    int m_fd = -1;
    bool m_journaled = false; // a regular file: changes go through the journal
    QByteArray m_journalPath;
    std::int64_t m_position = 0; // in records
    int m_lastErrno = 0;
    QString m_refusal;
    bool m_toldInPlace = false;
    int m_syncError = 0; // a write's failed sync, for the next sync() to report
    bool m_unsynced = false; // bytes written since the file's last sync that went through
    std::future<void> m_journalRemoval; // the last change's journal being removed, when valid
    std::function<void(const QString &)> m_noticeHandler;
    QStringList m_notices;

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
