// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/datetext.h"

#include "roster/cp1252.h"

#include <QLocale>

namespace {

/// Whether a date format writes only numbers (day, month, year) and separators: no day or month
/// names, no text of its own.
bool isNumericFormat(const QString &format)
{
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const bool number = c == QLatin1Char('y') || ((c == QLatin1Char('d') || c == QLatin1Char('M')) && run <= 2);
        if (!number && (c.isLetter() || c == QLatin1Char('\'')))
            return false;
        i += run;
    }
    return true;
}

/// Whether the roster file's single-byte field holds the text as it is shown.
bool fitsTheField(const QString &text)
{
    return text.size() <= 10 && fromCp1252(toCp1252(text)) == text;
}

} // namespace

QString dateTextOfTen(const QLocale &locale, QDate date)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (isNumericFormat(format)) {
        const QString text = locale.toString(date, format);
        if (fitsTheField(text))
            return text;
    }
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}
