// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A roster file of any size, written straight from records: the champion, then players 1..N.

#include "roster/rosterrecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

inline void writeRoster(const QString &path, int players)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(players + 1) * RosterRecord::Size);
    auto append = [&](const RosterRecord &r) {
        bytes.append(reinterpret_cast<const char *>(r.bytes().data()), RosterRecord::Size);
    };
    append(RosterRecord::defaultChampion());
    RosterRecord record;
    for (int i = 1; i <= players; ++i) {
        record.setName(QStringLiteral("Player %1").arg(i));
        record.setBalance(i % 5000);
        record.setRounds(i % 97);
        record.setDate(QStringLiteral("1.2.03"));
        append(record);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace bench
