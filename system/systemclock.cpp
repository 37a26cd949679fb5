// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/systemclock.h"

#include "roster/datetext.h"

#include <QDateTime>
#include <QLocale>

// Reads the system time afresh on each call; the count restarts at UTC midnight, so 01:00 UTC
// gives 3600000.
qint64 SystemClock::msecsSinceMidnightUtc() const
{
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

QString SystemClock::shortDateText() const
{
    // The local date, which near midnight can differ from the UTC day counted above.
    return dateTextOfTen(QLocale::system(), QDate::currentDate());
}
