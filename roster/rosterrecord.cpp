// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/rosterrecord.h"

#include "roster/cp1252.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Turns the raw bytes of a record into text and numbers and back, and builds the player list's
// line. The accessors hand a field's offset and capacity to the four helpers here, which work
// straight on the record's array, so a getter sees whatever was last set or read into it. The line
// of a record takes its name bytes from the array by the same offsets and gives the text that the
// other listLine gives for the same name and balance.
constexpr int NameLengthAt = 0;
constexpr int BalanceAt = 24;
constexpr int RoundsAt = 28;
constexpr int DateLengthAt = 32;

// A length byte from a foreign file may exceed the field; never read past the field's area.
QString readText(const RosterRecord::Bytes &bytes, int lengthAt, int capacity)
{
    const int length = std::min<int>(bytes[lengthAt], capacity);
    return fromCp1252(QByteArrayView(bytes.data() + lengthAt + 1, length));
}

void writeText(RosterRecord::Bytes &bytes, int lengthAt, int capacity, const QString &text)
{
    // The cut comes after encoding, so the capacity counts stored bytes: 25 encoded bytes keep the
    // first 20, and neither the length byte nor the copy goes beyond the field.
    const QByteArray encoded = toCp1252(text).left(capacity);
    bytes[lengthAt] = std::uint8_t(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + lengthAt + 1);
}

std::int32_t readInt32(const RosterRecord::Bytes &bytes, int at)
{
    // Put together by shifts, so the result does not depend on the machine's byte order: 4D 01 00
    // 00 gives 77 + 256 = 333.
    const std::uint32_t u = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
        | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    return std::int32_t(u);
}

void writeInt32(RosterRecord::Bytes &bytes, int at, std::int32_t value)
{
    const auto u = std::uint32_t(value);
    // Lowest byte first, as readInt32 expects; -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(u >> (8 * i));
}

} // namespace

RosterRecord RosterRecord::defaultChampion(std::int32_t rounds)
{
    RosterRecord champion;
    champion.setName(QStringLiteral("xxx"));
    champion.setBalance(333);
    champion.setRounds(rounds);
    champion.setDate(QStringLiteral("1.1.00"));
    return champion;
}

QString RosterRecord::name() const { return readText(m_bytes, NameLengthAt, NameCapacity); }
void RosterRecord::setName(const QString &name) { writeText(m_bytes, NameLengthAt, NameCapacity, name); }
std::int32_t RosterRecord::balance() const { return readInt32(m_bytes, BalanceAt); }
void RosterRecord::setBalance(std::int32_t balance) { writeInt32(m_bytes, BalanceAt, balance); }
std::int32_t RosterRecord::rounds() const { return readInt32(m_bytes, RoundsAt); }
void RosterRecord::setRounds(std::int32_t rounds) { writeInt32(m_bytes, RoundsAt, rounds); }
QString RosterRecord::date() const { return readText(m_bytes, DateLengthAt, DateCapacity); }
void RosterRecord::setDate(const QString &date) { writeText(m_bytes, DateLengthAt, DateCapacity, date); }

QString listLine(const QString &name, const QString &balanceText)
{
    return name + QLatin1Char(' ') + balanceText + QStringLiteral(" $");
}

QString listLine(const RosterRecord &record)
{
    // Built in one piece: a view of a long roster asks for many lines, e.g. to find the widest.
    const RosterRecord::Bytes &bytes = record.bytes();
    const int nameLength = std::min<int>(bytes[NameLengthAt], RosterRecord::NameCapacity);
    char digits[16];
    const auto [digitsEnd, error] = std::to_chars(std::begin(digits), std::end(digits), record.balance());
    Q_UNUSED(error); // an int32 always fits
    const qsizetype digitCount = digitsEnd - digits;
    // The text starts uninitialized and is not trimmed later, so the writes below must fill
    // exactly this length: "xxx 333 $" takes 3 + 1 + 3 + 2 = 9.
    QString line(nameLength + 1 + digitCount + 2, Qt::Uninitialized);
    QChar *out = fromCp1252(QByteArrayView(bytes.data() + NameLengthAt + 1, nameLength), line.data());
    *out++ = QLatin1Char(' ');
    for (const char *d = digits; d != digitsEnd; ++d)
        *out++ = QLatin1Char(*d);
    *out++ = QLatin1Char(' ');
    *out = QLatin1Char('$');
    return line;
}
