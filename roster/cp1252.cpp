// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/cp1252.h"

#include <array>

namespace {

// Bytes 0x80..0x9F; everything else in 0x00..0xFF is Latin-1. The five bytes Windows leaves
// unassigned (81 8D 8F 90 9D) stand for the C1 control with the same number.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

/// The byte for c, or -1 when Windows-1252 has none.
int byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t i = 0; i < HighTable.size(); ++i) {
        if (HighTable[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

char encode(char32_t c)
{
    const int byte = byteOf(c);
    return byte < 0 ? '?' : char(byte);
}

} // namespace

bool inCp1252(char32_t c)
{
    return byteOf(c) >= 0;
}

QByteArray toCp1252(const QString &text)
{
    // By code point, so a character outside the BMP becomes one '?', not two.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
        } else {
            bytes.append(encode(c.unicode()));
        }
    }
    return bytes;
}

QString fromCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    fromCp1252(bytes, text.data());
    return text;
}

QChar *fromCp1252(QByteArrayView bytes, QChar *out)
{
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = (u >= 0x80 && u < 0xA0) ? QChar(HighTable[u - 0x80]) : QChar(u);
    }
    return out;
}
