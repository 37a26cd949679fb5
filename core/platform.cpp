// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/platform.h"

#include <QDateTime>
#include <QLocale>

qint64 SystemClock::msecsSinceMidnightUtc() const
{
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

QString SystemClock::shortDateText() const
{
    return dateTextOfTen(QLocale::system(), QDate::currentDate());
}

namespace {

/// The locale's short date format made numeric with the full year, or empty when it names a month
/// or a day, or holds text of its own.
QString numericFullYearFormat(const QString &format)
{
    QString numeric;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('y'))
            numeric += QStringLiteral("yyyy");
        else if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && run <= 2)
            numeric += QString(run, c);
        else if (c.isLetter() || c == QLatin1Char('\''))
            return {};
        else
            numeric += QString(run, c);
        i += run;
    }
    return numeric;
}

} // namespace

QString dateTextOfTen(const QLocale &locale, QDate date)
{
    const QString format = numericFullYearFormat(locale.dateFormat(QLocale::ShortFormat));
    if (!format.isEmpty()) {
        const QString text = locale.toString(date, format);
        if (text.size() <= 10)
            return text;
    }
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}
