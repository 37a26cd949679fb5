// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A typed player name as the roster takes it. The file holds a name as Windows-1252 bytes, one a
// character; a name is taken in its composed form (NFC: an "e" followed by a combining acute is the
// one character "é"), and a name the file cannot hold is refused as a whole, before it is compared or
// stored, rather than kept with "?" in place of what the file lacks.

#include <QString>

namespace playername {

/// The typed text as it is checked, compared and stored: composed (NFC).
QString normalised(const QString &typed);

/// The characters of the typed name that the roster cannot hold: those Windows-1252 lacks, and
/// control characters, which no name means. Each as the player sees it (with the marks that belong
/// to it) and once, in the order typed, separated by spaces; an invisible one as "U+200D". Empty
/// when the roster holds the whole name.
QString unholdable(const QString &typed);

/// The message that refuses the typed name for the characters unholdable() names.
QString cannotHoldText(const QString &typed);

} // namespace playername
