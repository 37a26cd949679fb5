// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The roster file layer's own helpers over its system calls (RecordFile::Sys), shared by the file
// and its journal. Descriptors are opened and owned by the core's one helper (core/fd.h), through
// these system calls.

#include "core/fd.h"
#include "roster/recordfile.h"

#include <cerrno>

#include <fcntl.h>

namespace sysio {

inline RecordFile::Sys &sys() { return RecordFile::system(); }

/// Reads until count bytes arrived, the file ended or a call failed (-1, errno set).
inline ssize_t readFully(int fd, void *buffer, std::size_t count, off_t offset)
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

/// Writes all of buffer or throws; a write that stops short is a full disk.
inline void writeFully(int fd, const void *buffer, std::size_t count, off_t offset)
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
            throw ioErrorFromErrno(ENOSPC);
        done += std::size_t(n);
    }
}

/// Writes all of buffer as writeFully does, in pieces that are each handed to the disk as soon as
/// they are written (a hint, without waiting): the disk is busy with the first while the next are
/// copied, so a sync after a large write has less left to wait for. after(piece, size) runs on
/// each piece once it is written.
template<typename After>
void writeOut(int fd, const char *buffer, std::size_t count, off_t offset, After after)
{
    constexpr std::size_t Piece = 512 * 1024;
    while (count > 0) {
        const std::size_t piece = count < Piece ? count : Piece;
        writeFully(fd, buffer, piece, offset);
        if (piece == Piece)
            sys().startWriteback(fd, offset, off_t(piece)); // its failure changes nothing
        after(buffer, piece);
        buffer += piece;
        count -= piece;
        offset += off_t(piece);
    }
}
inline void writeOut(int fd, const char *buffer, std::size_t count, off_t offset)
{
    writeOut(fd, buffer, count, offset, [](const char *, std::size_t) {});
}

/// The roster's open and close, for fd::openRetrying and fd::UniqueFd.
inline int sysOpen(const char *path, int flags, mode_t mode) { return sys().open(path, flags, mode); }
inline int sysClose(int fd) { return sys().close(fd); }

/// Owns fd, closing it through the roster's system calls.
inline fd::UniqueFd owned(int fd) { return fd::UniqueFd(fd, sysClose); }

/// fsync, retried when interrupted; 0 or errno.
inline int syncFd(int fd)
{
    int rc;
    do {
        rc = sys().fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace sysio
