// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/savinit.h"

#include <cerrno>

RosterRecord savInit(RecordFile &file, const QString &path, std::int32_t rounds)
{
    // Only a missing file is created. Any other failure leaves the path alone, because creating
    // over it would empty a player's roster; the checked seek below then reports the closed file.
    // Should the file appear in the meantime, it is opened rather than emptied.
    if (!file.open(path) && file.lastError() == ENOENT) {
        // A journal left beside a file that is gone belongs to nothing.
        if (file.openOrCreate(path))
            file.discardJournal();
    } else if (file.isOpen()) {
        // A change the last run did not get to finish is finished now, or dropped when its journal
        // was itself cut short.
        file.recover();
    }
    // No regular file, or far too large: left alone, and the player told why rather than "I/O error 103".
    if (!file.refusal().isEmpty())
        throw EInOutError(103, file.refusal());
    file.seek(0);
    if (file.eof()) {
        file.write(RosterRecord::defaultChampion(rounds));
        file.seek(0);
    }
    RosterRecord champion;
    file.read(champion);
    return champion;
}

void fillRecords(RecordFile &file, RosterRecord &buffer, const std::function<void(const RosterRecord &)> &take)
{
    file.seek(1);
    const std::int64_t players = file.count() - 1;
    for (std::int64_t i = 0; i < players; ++i) {
        file.read(buffer);
        take(buffer);
    }
}

void fillList(RecordFile &file, RosterRecord &buffer, const std::function<void(const QString &)> &appendLine)
{
    fillRecords(file, buffer, [&](const RosterRecord &record) { appendLine(listLine(record)); });
}
