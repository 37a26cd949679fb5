// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Names and dates are Windows-1252 on disk and Unicode on screen.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// Whether Windows-1252 has a byte for the code point c.
bool inCp1252(char32_t c);
/// Each character becomes one byte; a character that Windows-1252 cannot hold becomes '?'.
QByteArray toCp1252(const QString &text);
/// Each byte becomes one character (the five unassigned bytes map to the same code points, as Windows does).
QString fromCp1252(QByteArrayView bytes);
/// The same into out, which has room for bytes.size() characters; returns the end of what it wrote.
QChar *fromCp1252(QByteArrayView bytes, QChar *out);
