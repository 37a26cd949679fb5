// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The environment every test runs in, set by the test itself before its main() creates the
// application, so a test started by hand (from its build folder or an editor) runs as under ctest:
// headless, with SDL's silent driver, and the source folder compiled in for the recordings.

#include <QByteArray>
#include <QtGlobal>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

/// Temporary folders in memory where the system has a roomy RAM file system, unless the caller chose
/// a TMPDIR. The tests check what reaches the roster file and in which order, its syncs counted and
/// cut short by stand-ins (tests/reliability), never how long a disk takes to sync, which on a busy
/// machine was most of their time. The game's own figures on a disk are the benchmarks'.
void temporaryFoldersInMemory()
{
    if (!qEnvironmentVariableIsEmpty("TMPDIR"))
        return;
#ifdef ZANDAVO_TEST_ON_DISK
    return; // a server of the test's own keeps its files there, as on the player's machine
#endif
    constexpr const char *Shm = "/dev/shm";
    struct statfs fs;
    if (statfs(Shm, &fs) != 0 || fs.f_type != TMPFS_MAGIC || access(Shm, W_OK | X_OK) != 0)
        return;
    // A container's few megabytes would fill up with the large rosters some tests write.
    if (quint64(fs.f_bavail) * quint64(fs.f_bsize) < (quint64(1) << 30))
        return;
    qputenv("TMPDIR", QByteArray(Shm));
}

[[maybe_unused]] const bool environmentSet = [] {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
    qputenv("ZANDAVO_SOURCE_DIR", QByteArray(ZANDAVO_SOURCE_DIR));
    temporaryFoldersInMemory();
    return true;
}();

} // namespace
