// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/errors.h"

QString withFullStop(const QString &message)
{
    // A closing '!' or ')' sorts before '.', so it stays bare; a letter, a digit or '?' gets the
    // stop.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

qint32 strToInt(const QString &text)
{
    // Leading blanks, an optional sign, then decimal digits and nothing else; the value must fit 32 bits.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    const qsizetype firstDigit = i;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Stopping just past 2^32 keeps value far from 64-bit overflow; i still points at the
        // digit just read, so the end-of-text test below rejects the number.
        if (value > qint64(1) << 32)
            break;
    }
    // Negating in 64 bits lets "-2147483648" through while "2147483648" is refused.
    const qint64 signedValue = negative ? -value : value;
    if (i == firstDigit || i != text.size() || signedValue > INT32_MAX || signedValue < INT32_MIN)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return qint32(signedValue);
}
