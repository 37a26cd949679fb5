// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers for roster tests: raw files and records built byte by byte.

#include "roster/rosterrecord.h"
#include "support/storedplayers.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The default champion exactly as a new roster file holds it, rounds 0.
inline QByteArray defaultChampionBytes()
{
    return QByteArray::fromHex("03787878" "0000000000000000000000000000000000000000"
                               "4d010000" "00000000" "06312e312e3030" "0000000000");
}
