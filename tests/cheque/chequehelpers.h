// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared steps of the champion, withdrawal and cheque tests: a started game with a new player, and
// roster records built byte by byte so that the expected file contents do not come from the game's
// own record code.

#include "support/controls.h"
#include "round/roundhelpers.h"
#include "support/gamefixture.h"
#include "support/storedplayers.h"

#include <QByteArray>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtEndian>

namespace cheque_test {

/// The record of a stored player with balance and rounds, to follow the champion in a roster file
/// written before the game starts: tests reach a balance and a round count by loading it.
inline QByteArray storedPlayer(const QString &name, qint32 balance, qint32 rounds = 0)
{
    return recordBytes(player(name, balance, rounds));
}

/// Loads the last player of the list, as a player picks it.
inline bool loadLastPlayer(TGlForm &form)
{
    return round_test::loadPlayer(form, listbox::count(form.ui().InitBox) - 1);
}

/// Sets the length bytes and the characters of name and date, the balance and the rounds of one
/// roster record; every other byte of record stays as it is.
inline QByteArray patched(QByteArray record, const QByteArray &name, qint32 balance, qint32 rounds,
                          const QByteArray &date)
{
    record[0] = char(name.size());
    record.replace(1, name.size(), name);
    qToLittleEndian(balance, record.data() + 24);
    qToLittleEndian(rounds, record.data() + 28);
    record[32] = char(date.size());
    record.replace(33, date.size(), date);
    return record;
}

/// Record 0 of a fresh roster file: "xxx", 333, 0 rounds, "1.1.00", all else zero.
inline QByteArray defaultChampion()
{
    return QByteArray::fromHex("03787878"
                               "0000000000000000000000000000000000000000"
                               "4d010000"
                               "00000000"
                               "06312e312e3030"
                               "0000000000");
}

/// A player record with non-zero filler bytes, to see that nothing but record 0 is touched.
inline QByteArray somePlayer()
{
    QByteArray record(44, '\x5a');
    return patched(record, "Carla", 90, 3, "");
}

} // namespace cheque_test
