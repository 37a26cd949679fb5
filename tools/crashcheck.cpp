// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crashcheck.h"

#include "roster/rosterrecord.h"

#include <QList>

namespace crashcheck {

namespace {
constexpr int R = RosterRecord::Size;
}

QByteArray logLine(const Intent &intent)
{
    if (intent.kind == Intent::Remove)
        return "D " + QByteArray::number(qint64(intent.record)) + '\n';
    return "W " + QByteArray::number(qint64(intent.record)) + ' ' + intent.bytes.toHex() + '\n';
}

bool parseLog(const QByteArray &log, std::vector<Intent> *intents, QString *problem)
{
    intents->clear();
    // Without any newline lastIndexOf gives -1, so complete is 0 and no intent is read. "D 3\nD 4"
    // gives 4, which keeps only "D 3\n".
    const qsizetype complete = log.lastIndexOf('\n') + 1;
    const QList<QByteArray> lines = log.left(complete).split('\n');
    // The text ends in a newline, so split leaves an empty last piece, which the bound skips.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        Intent intent;
        bool number = false;
        if (fields.size() >= 2)
            intent.record = fields[1].toLongLong(&number);
        if (number && fields.size() == 2 && fields[0] == "D") {
            intent.kind = Intent::Remove;
        } else if (number && fields.size() == 3 && fields[0] == "W" && fields[2].size() == 2 * R) {
            intent.kind = Intent::Write;
            intent.bytes = QByteArray::fromHex(fields[2]);
        } else {
            *problem = QStringLiteral("log line %1 unreadable: %2").arg(i + 1).arg(QString::fromLatin1(lines[i]));
            return false;
        }
        intents->push_back(intent);
    }
    return true;
}

// Works on its own copy of the roster, so check() can derive the state after the last intent and
// still keep the one before it.
QByteArray apply(QByteArray roster, const Intent &intent)
{
    const qsizetype at = qsizetype(intent.record) * R;
    if (intent.kind == Intent::Remove) {
        // The file is cut to whole records, one fewer.
        const qsizetype records = roster.size() / R;
        roster.remove(at, R);
        // Also drops a partial record at the end: 142 bytes are three records of 44 and 10 bytes
        // over; taking one out leaves 98, cut here to 88.
        roster.truncate((records - 1) * R);
        return roster;
    }
    // A write past the end grows the file, with zeros in any gap. Writing the record just after
    // the last one appends.
    if (roster.size() < at + R)
        roster.resize(at + R, '\0');
    roster.replace(at, R, intent.bytes);
    return roster;
}

Verdict check(const QByteArray &model, const std::vector<Intent> &intents, const QByteArray &found)
{
    QByteArray before = model;
    // Stops short of the last intent. Written as i + 1 because size() - 1 would wrap round on an
    // empty list.
    for (std::size_t i = 0; i + 1 < intents.size(); ++i)
        before = apply(before, intents[i]);
    const QByteArray after = intents.empty() ? before : apply(before, intents.back());

    Verdict verdict;
    if (found == after || found == before) {
        verdict.ok = true;
        // If the last change altered no bytes, both states are equal and this counts as changed.
        verdict.changed = !intents.empty() && found == after;
        return verdict;
    }
    QStringList wrong;
    // One more than the whole records, to reach a partial one at the end: 100 bytes give 2 + 1,
    // and the third covers bytes 88 to 99.
    const qsizetype records = qMax(found.size(), qMax(before.size(), after.size())) / R + 1;
    for (qsizetype n = 0; n < records && wrong.size() < 12; ++n) {
        const QByteArray got = found.mid(n * R, R);
        if (got != before.mid(n * R, R) && got != after.mid(n * R, R))
            wrong << QString::number(n);
    }
    // Each record can match while the file does not: removing B from A B C D should leave A C D,
    // but A C C D has only old or new records in their places and is neither state.
    verdict.problem = QStringLiteral("file of %1 bytes is neither before (%2 bytes) nor after (%3 bytes) the last change;"
                                     " records neither old nor new: %4")
                          .arg(found.size())
                          .arg(before.size())
                          .arg(after.size())
                          .arg(wrong.isEmpty() ? QStringLiteral("none, but the two differ as a whole") : wrong.join(u' '));
    return verdict;
}

} // namespace crashcheck
