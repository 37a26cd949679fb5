// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The effect files and the pick of one of the two evaluation sounds.

#include <QString>
#include <cstdint>

namespace effects {

inline const QString ReelTick = QStringLiteral("data\\Wechsel.wav");
inline const QString PlayAgain = QStringLiteral("data\\OhYeah.wav");
inline const QString Goodbye = QStringLiteral("data\\tschue.wav");
inline const QString StakeAccepted = QStringLiteral("data\\Anfang.wav");
inline const QString GameOverQuit = QStringLiteral("data\\Hauab.wav");
inline const QString Evaluation1 = QStringLiteral("data\\Auswert1.wav");
inline const QString Evaluation2 = QStringLiteral("data\\Auswert2.wav");
inline const QString Champion = QStringLiteral("data\\Rekord2.wav");

/// One of the two evaluation sounds with equal chance, from a generator seeded afresh with seed
/// (the milliseconds since midnight): a draw of 1 picks the first file, 0 the second.
QString evaluationSound(std::int64_t seed);

} // namespace effects
