// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a roster file and the journal beside it: start-up must finish a change the game
// makes, drop anything else, or report an I/O error; it must never read out of bounds, crash, run
// without end, or grow or cut the file beyond one record's change. Then a save and a removal write
// journals of their own over whatever was read.
//
// Input: a flags byte, the roster file's length (two bytes, little-endian), the roster file, then
// the journal. Flag 1 stamps the journal with the roster file's inode and a right checksum, so the
// fuzzer gets past the checks a journal made by hand would otherwise fail at once.

#include "core/errors.h"
#include "roster/journal.h"
#include "roster/players.h"
#include "roster/savinit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

namespace {

QString workFile()
{
    // A memory-backed file system keeps a million runs quick.
    static const QString path = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                + QStringLiteral("/zandavo-journal-fuzz-%1.sav").arg(QCoreApplication::applicationPid());
    return path;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

qint64 sizeOf(const QString &path) { return QFileInfo(path).size(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    const std::size_t savLength = std::min<std::size_t>(qFromLittleEndian<quint16>(data + 1), size - 3);
    const QByteArray sav(reinterpret_cast<const char *>(data + 3), qsizetype(savLength));
    QByteArray journalBytes(reinterpret_cast<const char *>(data + 3 + savLength), qsizetype(size - 3 - savLength));

    const QString path = workFile();
    const QString journalPath = RecordFile::journalPath(path);
    QFile::remove(journalPath);
    if (!writeFile(path, sav))
        return 0;
    if ((flags & 1) && journalBytes.size() >= qsizetype(journal::HeaderSize + journal::ChecksumSize)) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        qToLittleEndian<quint64>(quint64(st.st_ino), journalBytes.data() + 8);
        journal::Checksum sum;
        sum.add(journalBytes.constData(), std::size_t(journalBytes.size()) - journal::ChecksumSize);
        qToLittleEndian<quint64>(sum.value(), journalBytes.data() + journalBytes.size() - journal::ChecksumSize);
    }
    if (!journalBytes.isEmpty() && !writeFile(journalPath, journalBytes))
        return 0;

    const qint64 before = qint64(sav.size());
    RecordFile file;
    try {
        const RosterRecord champion = savInit(file, path, 0);
        (void)champion.name();
        // Whatever the journal said, at most one record was written or one player taken out.
        const qint64 after = sizeOf(path);
        if (after > std::max<qint64>(before, 44) + 2 * 44 || (before >= 2 * 44 && after < 44))
            std::abort();
        RosterRecord buffer;
        QStringList lines;
        fillList(file, buffer, [&](const QString &line) { lines << line; });
        file.seek(std::max<std::int64_t>(file.count(), 1));
        file.write(buffer);
        if (!lines.isEmpty())
            players::remove(file, int(size % lines.size()));
        file.close();
    } catch (const EInOutError &) {
    }
    if (QFile::exists(journalPath) && QFileInfo(journalPath).size() > qint64(journal::HeaderSize) + before + 3 * 44)
        std::abort();
    return 0;
}
