// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared steps of the champion, withdrawal and cheque tests: a started game with a new player, and
// roster records built byte by byte so that the expected file contents do not come from the game's
// own record code.

#include "support/controls.h"
#include "support/gamefixture.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>

namespace cheque_test {

/// Creates a new, never saved player as the selection panel does, then gives it a balance and a
/// round counter.
inline void newPlayer(TGlForm &form, const QString &name, const QString &balance, qint32 rounds = 0)
{
    ui::InitnewBtn(form)->click();
    ui::InitEdit(form)->setText(name);
    ui::InitOkBtn(form)->click();
    form.setBalance(balance.toInt());
    form.machine().setRounds(rounds);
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
