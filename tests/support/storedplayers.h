// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Roster files written before the window starts. A test that needs a balance or a round count
// stores a player with them and loads it the way a player does, instead of writing the window's
// state. Records are built through RosterRecord's setters; tests of the record layout itself build
// their bytes by hand.

#include "roster/rosterrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

inline QByteArray recordBytes(const RosterRecord &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.bytes().data()), RosterRecord::Size);
}

inline RosterRecord player(const QString &name, std::int32_t balance, std::int32_t rounds = 0,
                           const QString &date = QStringLiteral("3.4.05"))
{
    RosterRecord record;
    record.setName(name);
    record.setBalance(balance);
    record.setRounds(rounds);
    record.setDate(date);
    return record;
}

/// A roster file: the champion, then the players in list order.
inline QByteArray rosterFileOf(const QList<RosterRecord> &players,
                               const RosterRecord &champion = RosterRecord::defaultChampion())
{
    QByteArray bytes = recordBytes(champion);
    for (const RosterRecord &p : players)
        bytes += recordBytes(p);
    return bytes;
}
