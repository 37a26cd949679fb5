// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a roster file: start-up must open it, list it or report an I/O error, and never
// read out of bounds or crash. Then the player operations run over whatever was read.

#include "core/errors.h"
#include "roster/roster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

QString workFile()
{
    // A memory-backed file system keeps a million runs quick.
    static const QString path = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                + QStringLiteral("/zandavo-fuzz-%1.sav").arg(QCoreApplication::applicationPid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = workFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Roster roster;
    try {
        roster.open(path, 0);
        (void)roster.champion().name();
        (void)roster.champion().date();
        QStringList lines;
        roster.list([&](const QString &line) { lines << line; });
        if (!lines.isEmpty()) {
            (void)roster.nameTaken(QStringLiteral("xxx"));
            roster.remove(int(size % std::size_t(lines.size())));
        }
        roster.close();
    } catch (const GameError &) {
    }
    return 0;
}
