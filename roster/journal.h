// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The roster file's journal, "<path>.journal": what one change is about to do to the file, written
// and synced before the file is touched, so that the next start can finish a change cut short.
//
// Its format, all little-endian, its exact length telling a journal cut short:
//    0 "ZNDVJNL3"   8 inode of the roster file   16 file size before the change
//   24 offset of the new bytes   32 their length   40 length the file is cut to, -1 for no cut
//   48 the 44 bytes the file held at that offset before the change (zero past its end)
//   92 the new bytes, then a 64-bit checksum of everything before it.
//
// A journal only ever describes what the game does to a roster file of 44-byte records: one record
// written over the champion or a player, or appended; or one player taken out, the records after it
// moved down and the file cut by one record. Recovery applies nothing else, nor a journal about
// another file (another inode, or a size the change cannot have left), so a journal made by anyone
// but the game can at worst make one of those changes. Nor does it apply a journal older than the
// file's last change: every byte the change covers must still hold its old value or its new one (a
// change cut short leaves nothing else), which a later change made through another name of the same
// file (a hard link, where the journal beside that name was never seen) does not leave.
//
// Opening is safe against whatever may lie under the journal's name: it is created exclusively and
// never through a symbolic link, and read only when it is a regular file, never blocking on a FIFO.

#include "core/errors.h"
#include "core/fd.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace journal {

inline constexpr std::int64_t RecordSize = 44;
inline constexpr std::size_t HeaderSize = 92;
inline constexpr std::size_t ChecksumSize = 8;

/// What a change does to the file: its bytes go at offset, then the file is cut to cutTo (-1: no cut).
struct Change {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t cutTo = -1;
};

struct Header {
    std::uint64_t fileId = 0; ///< the roster file's inode: survives a crash, differs for another file
    std::int64_t sizeBefore = 0;
    Change change;
    /// The record at change.offset before the change, as far as the file held it; zero beyond.
    std::array<std::uint8_t, RecordSize> before{};
};

/// Whether change is one the game makes on a roster file of sizeBefore bytes: a whole record
/// written at a record boundary up to the append position, or the removal of player record n >= 1
/// (the records after it as the bytes, written at record n, the file cut to one record less).
bool isGameChange(std::int64_t sizeBefore, const Change &change);
/// Whether a file now size bytes long can be that file part way through the change or after it.
bool fitsFile(const Header &header, std::int64_t size);
/// How many bytes of Header::before the file held: those before sizeBefore.
std::int64_t beforeLength(const Header &header);

/// The journal's checksum, over a byte stream taken in pieces of any size. Every step is
/// one-to-one in the running value, so any one changed word changes the result.
class Checksum {
public:
    void add(const void *data, std::size_t size);
    std::uint64_t value() const;

private:
    void addByte(std::uint8_t byte);
    void step(std::uint64_t word);

    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
    std::uint64_t m_pending = 0;
    int m_pendingBytes = 0;
    std::uint64_t m_total = 0;
};
/// The header as stored.
QByteArray encodeHeader(const Header &header);

/// Writes one journal: begin(), the change's bytes in pieces, finish(). Throws EInOutError; what it
/// created is removed by abandon().
class Writer {
public:
    explicit Writer(QByteArray path);
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    /// Creates the journal afresh. A journal left over (its removal failed) is removed first;
    /// anything else under the name is left alone and refuses the change. Returns false, with
    /// nothing created, when the folder does not let the game create a file there.
    bool begin(const Header &header);
    void append(const void *data, std::size_t size);
    /// Writes the checksum, then syncs the journal and its folder: after this the journal is on
    /// disk, whatever happens to the machine. On failure abandon() removes it.
    void finish();
    /// Removes a journal that did not get written whole.
    void abandon();

private:
    QByteArray m_path;
    fd::UniqueFd m_fd; // left as it is when the writer goes: cut short, the next start drops it
    bool m_created = false;
    std::int64_t m_written = 0;
    std::int64_t m_expected = 0;
    Checksum m_checksum;
};

/// What recovery found.
enum class Recovery {
    None,      ///< no journal (or something under its name that is none of ours, left alone)
    Finished,  ///< a whole journal: the change it holds was made (again)
    Discarded, ///< a journal cut short, damaged, not about this file or out of date: removed, file untouched
};

struct Outcome {
    Recovery recovery = Recovery::None;
    /// What the player is told, once; empty for a journal merely cut short by a crash.
    QString notice;
};

/// Finishes or drops the change a journal at journalPath describes for the roster file open as
/// savFd. Throws EInOutError when a journal cannot be read or its change cannot be made; it then
/// stays for the next start.
Outcome recover(int savFd, const QByteArray &journalPath);

/// Whether a regular file lies under path (not followed through a link). False when nothing is
/// there or the name cannot be looked at.
bool isRegularFile(const QByteArray &path);
/// Removes the journal at path when it is a regular file; anything else there is left alone.
void discard(const QByteArray &path);

/// Syncs the folder holding path, so that a file made or removed in it stays so after a power cut.
void syncFolderOf(const QByteArray &path);

} // namespace journal
