// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system's file descriptors: one way to open one, retried when a signal interrupts the call, and
// one owner that closes it. The roster file goes through stand-ins for the system calls that its
// tests replace (RecordFile::Sys), so both take the call to use; the system's own by default.

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fd {

using OpenCall = int (*)(const char *path, int flags, mode_t mode);
using CloseCall = int (*)(int fd);

inline int systemOpen(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
inline int systemClose(int fd) { return ::close(fd); }

/// Opens path close-on-exec (no program the game starts inherits it), again whenever a signal
/// interrupts the call. The descriptor, or -1 with errno set.
inline int openRetrying(const char *path, int flags, mode_t mode = 0, OpenCall open = systemOpen)
{
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

/// Owns one descriptor (or none, -1) and closes it when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd, CloseCall close = systemClose) noexcept : m_fd(fd), m_close(close) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()), m_close(other.m_close) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            reset(other.release());
            m_close = other.m_close;
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }
    /// Gives the descriptor up unclosed.
    int release() noexcept { return std::exchange(m_fd, -1); }
    /// Closes the descriptor held, its failure unheard and errno kept as it was (a caller may be about
    /// to report it), and holds fd instead.
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0) {
            const int saved = errno;
            m_close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }
    /// Closes now and says how that went: 0, or -1 with errno set; 0 when none is held. Never
    /// retried: Linux frees the descriptor whatever close reports.
    int close()
    {
        const int fd = release();
        return fd < 0 ? 0 : m_close(fd);
    }

private:
    int m_fd = -1;
    CloseCall m_close = systemClose;
};

} // namespace fd
