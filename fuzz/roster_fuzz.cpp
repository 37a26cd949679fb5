// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a roster file: start-up must open it, list it or report an I/O error, and never
// read out of bounds or crash. Then the player operations run over whatever was read, and the list
// model shows every line the listing gave, before and after a removal.

#include "core/errors.h"
#include "roster/roster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString workFile()
{
    // A memory-backed file system keeps a million runs quick.
    static const QString path = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                + QStringLiteral("/zandavo-fuzz-%1.sav").arg(QCoreApplication::applicationPid());
    return path;
}

/// Stops the run (a finding) unless the model shows exactly lines.
void expectModel(Roster &roster, const QStringList &lines)
{
    QAbstractItemModel *model = roster.players();
    if (model->rowCount() != lines.size())
        std::abort();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() != lines.at(row))
            std::abort();
    }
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
        expectModel(roster, lines);
        if (!lines.isEmpty()) {
            (void)roster.nameTaken(QStringLiteral("xxx"));
            const int removed = int(size % std::size_t(lines.size()));
            roster.remove(removed);
            lines.removeAt(removed);
            expectModel(roster, lines);
        }
        roster.close();
    } catch (const GameError &) {
    }
    return 0;
}
