// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A stand-in for the roster file's system calls: chosen calls fail, stop short, or end the program
// half way through a change, as a kill would. Installed for its lifetime, for every RecordFile.

#include "roster/recordfile.h"

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace faults {

enum class Call { Open, Close, Pread, Pwrite, Ftruncate, Fstat, Fsync, Unlink };
/// Which file a call works on: the roster itself, its journal, or the folder holding them.
enum class Target { Any, Sav, Journal, Dir };

struct Fault {
    Call call = Call::Pwrite;
    Target target = Target::Any;
    int skip = 0;            ///< matching calls that still go through first
    int error = EIO;         ///< errno of the failing calls; 0: reads and writes get nothing (return 0)
    std::size_t partial = 0; ///< the first failing read or write moves this many bytes for real
};

/// Where the program "dies": thrown out of the call, so nothing after it runs.
struct Crash {};

class FaultySys final : public RecordFile::Sys {
public:
    FaultySys() : m_previous(RecordFile::replaceSys(this)) {}
    ~FaultySys() override { RecordFile::replaceSys(m_previous); }
    FaultySys(const FaultySys &) = delete;
    FaultySys &operator=(const FaultySys &) = delete;

    /// From now on, calls matching fault fail (all of them, once the skipped ones went through).
    void arm(const Fault &fault)
    {
        m_fault = fault;
        m_armed = true;
        m_matched = 0;
        m_failed = false;
    }
    void disarm() { m_armed = false; }
    bool failed() const { return m_failed; }

    /// The n-th call from now that changes a file (pwrite, ftruncate, unlink; on target) dies: before it does
    /// anything, or, when torn, after a write moved part of its bytes: up to the next 4 KiB page
    /// boundary it crosses, else half of them.
    void crashAt(int n, bool torn, Target target = Target::Any)
    {
        m_crashAt = n;
        m_torn = torn;
        m_crashTarget = target;
        m_changes = 0;
        m_crashed = false;
    }
    void noCrash() { m_crashAt = 0; }
    bool crashed() const { return m_crashed; }
    /// Calls that changed a file since crashAt().
    int changes() const { return m_changes; }

    /// When the journal of a change made goes: at once, as the change's last call (the earliest the
    /// game's own thread can get to it), or only when the file next waits for it, at the next change,
    /// reopening or close (the latest). Either way on the test's thread, so calls keep one order.
    bool removeLater = false;
    /// Whether a journal was created or the roster file written or cut while the journal of the
    /// change before was still to be removed (only seen with removeLater).
    bool overlapped() const { return m_overlapped; }

    /// Runs before each call of the given kind, e.g. to delete the file under the open descriptor.
    std::function<void(Call)> before;
    /// How many fsyncs reached each file since this stand-in was installed.
    int syncs(Target target) const
    {
        const auto it = m_syncs.find(target);
        return it == m_syncs.end() ? 0 : it->second;
    }

    int open(const char *path, int flags, mode_t mode) override
    {
        const Target target = (flags & O_DIRECTORY) ? Target::Dir
                              : QByteArray(path).endsWith(".journal") ? Target::Journal
                                                                      : Target::Sav;
        if ((flags & O_CREAT) && target == Target::Journal)
            m_overlapped |= m_asidePending;
        if (hook(Call::Open, target))
            return -1;
        const int fd = ::open(path, flags, mode);
        if (fd >= 0)
            m_targets[fd] = target;
        return fd;
    }
    int close(int fd) override
    {
        const Target target = targetOf(fd);
        m_targets.erase(fd);
        if (hook(Call::Close, target)) {
            ::close(fd); // Linux frees the descriptor whatever close reports
            return -1;
        }
        return ::close(fd);
    }
    ssize_t pread(int fd, void *buffer, std::size_t count, off_t offset) override
    {
        if (hook(Call::Pread, targetOf(fd)))
            return shortened(partialOf(count) ? ::pread(fd, buffer, partialOf(count), offset) : 0);
        return ::pread(fd, buffer, count, offset);
    }
    ssize_t pwrite(int fd, const void *buffer, std::size_t count, off_t offset) override
    {
        m_overlapped |= m_asidePending && targetOf(fd) == Target::Sav;
        if (change(targetOf(fd))) {
            if (m_torn && count > 1) {
                const off_t pageEnd = (offset / 4096 + 1) * 4096;
                const std::size_t part = offset + off_t(count) > pageEnd ? std::size_t(pageEnd - offset) : count / 2;
                ::pwrite(fd, buffer, part, offset);
            }
            throw Crash{};
        }
        if (hook(Call::Pwrite, targetOf(fd)))
            return shortened(partialOf(count) ? ::pwrite(fd, buffer, partialOf(count), offset) : 0);
        return ::pwrite(fd, buffer, count, offset);
    }
    int ftruncate(int fd, off_t length) override
    {
        m_overlapped |= m_asidePending;
        if (change(targetOf(fd)))
            throw Crash{};
        if (hook(Call::Ftruncate, targetOf(fd)))
            return -1;
        return ::ftruncate(fd, length);
    }
    int fstat(int fd, struct stat *st) override
    {
        if (hook(Call::Fstat, targetOf(fd)))
            return -1;
        return ::fstat(fd, st);
    }
    int fsync(int fd) override
    {
        if (hook(Call::Fsync, targetOf(fd)))
            return -1;
        return ::fsync(fd);
    }
    int unlink(const char *path) override
    {
        if (change(Target::Journal))
            throw Crash{};
        if (hook(Call::Unlink, Target::Journal))
            return -1;
        return ::unlink(path);
    }

    std::future<void> aside(std::function<void()> work) override
    {
        if (removeLater) {
            m_asidePending = true;
            return std::async(std::launch::deferred, [this, work = std::move(work)] {
                m_asidePending = false;
                work();
            });
        }
        work(); // a Crash in there leaves the change as the real thread's death would
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }

private:
    Target targetOf(int fd) const
    {
        const auto it = m_targets.find(fd);
        return it == m_targets.end() ? Target::Sav : it->second;
    }

    // True when this call is to fail; errno is then set. The first failing read or write may still
    // move m_fault.partial bytes (see partialOf / shortened).
    bool hook(Call call, Target target)
    {
        if (before)
            before(call);
        if (call == Call::Fsync)
            ++m_syncs[target];
        if (!m_armed || call != m_fault.call || (m_fault.target != Target::Any && target != m_fault.target))
            return false;
        if (m_matched++ < m_fault.skip)
            return false;
        m_partialNow = !m_failed && m_fault.partial > 0;
        m_failed = true;
        errno = m_fault.error;
        return true;
    }
    std::size_t partialOf(std::size_t count) const { return m_partialNow ? qMin(count, m_fault.partial) : 0; }
    ssize_t shortened(ssize_t moved)
    {
        if (m_partialNow && moved > 0)
            return moved;
        errno = m_fault.error;
        return m_fault.error ? -1 : 0;
    }

    bool change(Target target)
    {
        if (m_crashAt <= 0 || (m_crashTarget != Target::Any && target != m_crashTarget))
            return false;
        if (++m_changes < m_crashAt)
            return false;
        m_crashAt = 0;
        m_crashed = true;
        return true;
    }

    RecordFile::Sys *m_previous;
    std::map<int, Target> m_targets;
    std::map<Target, int> m_syncs;
    Fault m_fault;
    bool m_armed = false;
    int m_matched = 0;
    bool m_failed = false;
    bool m_partialNow = false;
    int m_crashAt = 0;
    bool m_torn = false;
    Target m_crashTarget = Target::Any;
    int m_changes = 0;
    bool m_crashed = false;
    bool m_asidePending = false;
    bool m_overlapped = false;
};

} // namespace faults

Q_DECLARE_METATYPE(faults::Fault)
Q_DECLARE_METATYPE(faults::Target)
