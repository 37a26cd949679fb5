// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One 44-byte record of the roster file "sav", little-endian:
//   0 name length (0..20), 1..20 name bytes, 21..23 filler, 24 balance (int32), 28 rounds (int32),
//   32 date length (0..10), 33..42 date bytes, 43 filler.
// Setters change only the bytes of their own field, so whatever the buffer held elsewhere carries over
// (a shorter name leaves the tail of a longer one behind its length).

#include <QString>
#include <array>
#include <cstdint>

class RosterRecord {
public:
    static constexpr int Size = 44;
    static constexpr int NameCapacity = 20;
    static constexpr int DateCapacity = 10;

    using Bytes = std::array<std::uint8_t, Size>;

    RosterRecord() { m_bytes.fill(0); }
    explicit RosterRecord(const Bytes &bytes) : m_bytes(bytes) {}

    /// The champion of a new roster file: "xxx", 333 dollars, the given rounds, dated "1.1.00".
    static RosterRecord defaultChampion(std::int32_t rounds = 0);

    /// The name as its length byte says; a length above 20 from a foreign file reads 20 characters.
    QString name() const;
    /// Stores at most 20 Windows-1252 bytes of name; bytes behind the new length stay as they were.
    void setName(const QString &name);
    std::int32_t balance() const;
    void setBalance(std::int32_t balance);
    std::int32_t rounds() const;
    void setRounds(std::int32_t rounds);
    /// The date as its length byte says; a length above 10 reads 10 characters.
    QString date() const;
    /// Stores at most 10 Windows-1252 bytes of date; bytes behind the new length stay as they were.
    void setDate(const QString &date);

    const Bytes &bytes() const { return m_bytes; }
    Bytes &bytes() { return m_bytes; }

    bool operator==(const RosterRecord &) const = default;

private:
    Bytes m_bytes;
};

/// The player list's line: name, a space, the balance text, " $".
QString listLine(const QString &name, const QString &balanceText);
/// The list line of a stored record.
QString listLine(const RosterRecord &record);
